// The personal and family minimums (the state amounts and their Balearic
// variants of data/tax_parameters.hpp), applied to the person (and the spouse of
// a joint return), then to each child and relative at the return's share, the
// descendants ranked by age.
#include "app/calc/minimums.hpp"

#include <algorithm>
#include <vector>

#include "app/calc/amounts.hpp"
#include "app/data/result_slots.hpp"
#include "app/data/tax_parameters.hpp"

namespace app::calc {

using namespace xb::literals;
using xb::Decimal;
using namespace tax_year;  // the year's figures (data/tax_parameters.hpp)

namespace {

constexpr int kBalears = 4;
constexpr int kMadrid = 12;

using Amount = tax_year::MinimumAmount;
// The regional amount: that of Illes Balears there, the state's elsewhere.
Decimal regional(const Amount& a, int community) { return community == kBalears ? a.balears : a.state; }

// The descendant minimums by rank (oldest first); from the third, Balears and Madrid differ.
Decimal ranked_state(std::size_t rank) {
  return kDescendantMinimums[std::min<std::size_t>(rank, 3)];
}
Decimal ranked_regional(std::size_t rank, int community) {
  if (rank >= 2 && (community == kBalears || community == kMadrid))
    return rank == 2 ? kThirdDescendantRegional : kFourthDescendantRegional;
  return ranked_state(rank);
}

bool disabled(const std::string& d) { return d == "1" || d == "2" || d == "3"; }
bool shared_kind(const std::string& k) { return k == "3" || k == "4" || k == "6" || k == "7"; }

// Steps 2 and 3 of a person: age and disability into [40]/[43] and [45]/[202].
void age_and_disability(Slots& L, int community, const xb::Date& born, const std::string& disability) {
  if (born.year() <= kYear - 65) {
    L[slot::kPersonalMinimumState] += kOver65Minimum.state;
    L[slot::kPersonalMinimumRegional] += regional(kOver65Minimum, community);
  }
  if (born.year() <= kYear - 75) {
    L[slot::kPersonalMinimumState] += kOver75Minimum.state;
    L[slot::kPersonalMinimumRegional] += regional(kOver75Minimum, community);
  }
  if (disability == "1" || disability == "2") {
    L[slot::kDisabilityMinimumState] += kDisabilityMinimum.state;
    L[slot::kDisabilityMinimumRegional] += regional(kDisabilityMinimum, community);
  } else if (disability == "3") {
    L[slot::kDisabilityMinimumState] += kGraveDisabilityMinimum.state;
    L[slot::kDisabilityMinimumRegional] += regional(kGraveDisabilityMinimum, community);
  }
  if (disability == "2" || disability == "3") {
    L[slot::kDisabilityMinimumState] += kAssistanceMinimum.state;
    L[slot::kDisabilityMinimumRegional] += regional(kAssistanceMinimum, community);
  }
}

// The disability minimum of a relative, at share r.
void relative_disability(Slots& L, int community, const std::string& disability, const Decimal& r) {
  const auto add = [&](const Amount& a) {
    L[slot::kDisabilityMinimumState] += (r * a.state).round(2);
    L[slot::kDisabilityMinimumRegional] += (r * regional(a, community)).round(2);
  };
  if (disability == "1" || disability == "2") add(kDisabilityMinimum);
  if (disability == "3") add(kGraveDisabilityMinimum);
  if (disability == "2" || disability == "3") add(kAssistanceMinimum);
}

// Both scales' descendant slots.
void descendant(Slots& L, const Decimal& amount) {
  L[slot::kDescendantsMinimumState] += amount;
  L[slot::kDescendantsMinimumRegional] += amount;
}

struct Ranked {
  int year;
  Decimal share;
};

// A descendant at share r: when `of_age` (young enough, or disabled), ranked by
// age while alive or 2,400.00 when deceased in the year; 2,800.00 more when
// born, adopted or fostered within the last three years.
void young_descendant(Slots& L, std::vector<Ranked>& ranked, const Relative& d, const Decimal& r, bool of_age) {
  if (of_age) {
    if (d.died.empty()) {
      ranked.push_back({d.born.year(), r});
    } else {
      descendant(L, (kDeceasedDescendantMinimum * r).round(2));
    }
  }
  if (d.born.year() > kYear - 3 || (!d.adopted.empty() && d.adopted.year() > kYear - 3))
    descendant(L, (r * kUnderThreeMinimum).round(2));
}

// Every minimum slot and the joint reduction to 0.
void clear_minimums(Slots& L) {
  for (int cleared :
       {slot::kPersonalMinimumState, slot::kDescendantsMinimumState, slot::kJointReduction,
        slot::kPersonalMinimumRegional, slot::kAscendantsMinimumState, slot::kDisabilityMinimumState,
        slot::kDescendantsMinimumRegional, slot::kAscendantsMinimumRegional, slot::kDisabilityMinimumRegional})
    L[cleared] = 0;
}

// The person (or the declarant) and, in a joint return, the spouse.
void person_minimums(Slots& L, const MinimumFacts& f, int community) {
  L[slot::kPersonalMinimumState] = kPersonalMinimum.state;
  L[slot::kPersonalMinimumRegional] = regional(kPersonalMinimum, community);
  age_and_disability(L, community, f.born, f.disability);
  if (f.joint && f.spouse == " ") L[slot::kJointReduction] = kJointReductionSingleParent;
  if (f.joint && f.spouse == "+") {
    L[slot::kJointReduction] = kJointReductionCouple;
    age_and_disability(L, community, f.spouse_born, f.spouse_disability);
  }
}

// Whether a relative belongs to the return: to either in a joint return, else
// to the person or to both.
bool belongs(const MinimumFacts& f, const Relative& r) {
  return (f.joint && r.whose != "-") || r.whose == f.person || r.whose == "0";
}

// The share of a child's minimums the return takes; `part` is the return's own share.
Decimal child_share(const MinimumFacts& f, const Relative& child, const Decimal& base, const Decimal& part) {
  if (shared_kind(child.kind)) {
    return f.joint && base > kSharedCustodyBase ? Decimal(1)
           : (f.joint || child.whose == f.person) ? "0.50"_dec
                                                  : Decimal();
  }
  return (f.joint && child.whose != "-") || child.whose == f.person ? Decimal(1) : part;
}

// The children: a child of unmarried parents ends the single parent's
// reduction; those of the return that count take their descendant and
// disability minimums at their share.
void children_minimums(Slots& L, std::vector<Ranked>& ranked, const MinimumFacts& f, const Decimal& part,
                       int community) {
  for (const Relative& child : f.children) {
    if (!child.listed) continue;
    const bool files = child.files_own == "+";
    const Decimal base = files ? child.own_base : Decimal();
    const std::string obligation = files ? child.own_obligation : " ";
    if ((child.kind == "3" || child.kind == "4") && L[slot::kJointReduction] == kJointReductionSingleParent)
      L[slot::kJointReduction] = 0;
    if (!belongs(f, child)) continue;
    const Decimal r = child_share(f, child, base, part);
    const bool counts = base <= kDescendantIncomeLimit && (obligation != "+" || f.joint) &&
                        (child.born.year() > kYear - 25 || disabled(child.disability)) && r > 0;
    if (!counts) continue;
    young_descendant(L, ranked, child, r, true);
    relative_disability(L, community, child.disability, r);
  }
}

// The share of another relative's minimums the return takes, divided among
// the others entitled to them.
Decimal other_share(const MinimumFacts& f, const Relative& other, const Decimal& part) {
  const Decimal q = Decimal(1) / (Decimal(1) + std::max(other.others_entitled, Decimal()));
  if ((f.joint && other.whose != "-") || (other.whose == f.person && !shared_kind(other.kind))) return q;
  if (other.whose == f.person) return "0.50"_dec;
  return part * q;
}

// An ascendant at share r: aged 65 or disabled, and aged 75.
void ascendant(Slots& L, const Relative& a, const Decimal& r) {
  if (a.born.year() <= kYear - 65 || disabled(a.disability)) {
    L[slot::kAscendantsMinimumState] += (r * kAscendantMinimum).round(2);
    L[slot::kAscendantsMinimumRegional] += (r * kAscendantMinimum).round(2);
  }
  if (a.born.year() <= kYear - 75) {
    L[slot::kAscendantsMinimumState] += (r * kAscendantOver75Minimum).round(2);
    L[slot::kAscendantsMinimumRegional] += (r * kAscendantOver75Minimum).round(2);
  }
}

// The other relatives of the return: descendants or ascendants, and their
// disability, at their share.
void other_relatives_minimums(Slots& L, std::vector<Ranked>& ranked, const MinimumFacts& f, const Decimal& part,
                              int community) {
  for (const Relative& other : f.others) {
    if (!other.listed || !belongs(f, other)) continue;
    const Decimal r = other_share(f, other, part);
    if (other.kind != "5") {
      young_descendant(L, ranked, other, r, other.born.year() > kYear - 25 || disabled(other.disability));
    } else {
      ascendant(L, other, r);
    }
    relative_disability(L, community, other.disability, r);
  }
}

// The living descendants by age, oldest first; those born in one year all take
// the share of the first of them listed.
void ranked_descendants(Slots& L, const std::vector<Ranked>& ranked, int community) {
  std::vector<int> years;
  for (const Ranked& d : ranked) years.push_back(d.year);
  std::sort(years.begin(), years.end());
  for (std::size_t rank = 0; rank < years.size(); ++rank) {
    const auto first =
        std::find_if(ranked.begin(), ranked.end(), [&](const Ranked& d) { return d.year == years[rank]; });
    L[slot::kDescendantsMinimumState] += (ranked_state(rank) * first->share).round(2);
    L[slot::kDescendantsMinimumRegional] += (ranked_regional(rank, community) * first->share).round(2);
  }
}

// The stored results of the first finishing.
void stored_results(Slots& L, const MinimumFacts& f) {
  L[slot::kSavingsTaxableBase] = f.stored_savings_base;
  L[slot::kWithholdings] = f.stored_withholdings;
  L[slot::kChildAnnuities] = std::max(f.stored_annuities, Decimal());
}

}  // namespace

void minimums(Session& s, const MinimumFacts& f) {
  Slots L{s.A_LIQUI};
  const int community = static_cast<int>(s.MCOMUNIDAD.to_int());
  clear_minimums(L);
  person_minimums(L, f, community);
  s.MPART = f.joint ? Decimal(1) : "0.50"_dec;
  // Descendants and other relatives: a joint return, or person 1 or 2.
  std::vector<Ranked> ranked;
  if (f.joint || f.person == "1" || f.person == "2") {
    children_minimums(L, ranked, f, s.MPART, community);
    other_relatives_minimums(L, ranked, f, s.MPART, community);
  }
  ranked_descendants(L, ranked, community);
  stored_results(L, f);
}

}  // namespace app::calc

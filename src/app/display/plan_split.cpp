// The split of each plan reduction between the first two contributing members:
// the reduction applied kind by kind in the function's order, shared between
// the two in proportion to their contributions (within each member's limit)
// where it cannot cover both; the Session adapters sum each member's arrays.
#include "app/display/plan_split.hpp"

#include <algorithm>
#include <initializer_list>

#include "app/data/result_slots.hpp"

namespace app::display {

using xb::Decimal;

namespace {

// Clamps a negative amount to the default Decimal, which the rest of the file also uses as the
// zero amount.
Decimal positive(const Decimal& d) { return std::max(d, Decimal()); }

Decimal least(std::initializer_list<Decimal> values) { return std::min(values); }

// The first two members whose contributions of the function's kinds are not 0.
void find_members(const PlanMembers& members, PlanSplit& p) {
  // Index 0 is never a member. M_NN1 and M_NN2 stay 0 when no member, or only one, has
  // contributions, and 0 is read everywhere below as "no such member". The search stops at the
  // second member found, so later members get nothing.
  for (std::size_t k = 1; k < members.size(); ++k) {
    const PlanMember& m = members[k];
    if ((m.first + m.second + m.third).is_zero()) continue;
    if (p.M_NN1 == 0) {
      p.M_NN1 = static_cast<int>(k);
    } else {
      p.M_NN2 = static_cast<int>(k);
      return;
    }
  }
}

// For index 0 or one past the array, this returns a shared all-default member. That lets m2 be
// read safely when there is no second member.
const PlanMember& at(const PlanMembers& members, int k) {
  static const PlanMember kNone{};
  return k > 0 && static_cast<std::size_t>(k) < members.size() ? members[static_cast<std::size_t>(k)] : kNone;
}

// The first kind of the functions without limits: slots 1 and 3.
void first_kind(const Decimal& reduction, const PlanMember& m1, const PlanMember& m2, bool two, PlanSplit& p) {
  auto& a = p.A_PROV;
  if (two) {
    const auto [r1, r2] = prorate(reduction, m1.first, m2.first);
    a[1] = r1;
    a[3] = r2;
  } else {
    // A lone member takes the whole reduction up to its own first-kind contribution.
    a[1] = std::min(m1.first, reduction);
  }
}

Decimal at_member(const std::vector<Decimal>& v, std::size_t k) { return k < v.size() ? v[k] : Decimal(); }

std::size_t member_count(std::initializer_list<const std::vector<Decimal>*> arrays) {
  std::size_t n = 0;
  for (const auto* a : arrays) n = std::max(n, a->size());
  return n;
}

}  // namespace

// If both contributions fit within the available amount, they are returned as given and are not
// clamped. Otherwise the first share is rounded to cents and the second takes the remainder, so
// the two always add up to the available amount. Example: available 100 with contributions 1 and 2
// gives 33.33 and 66.67.
std::array<Decimal, 2> prorate(const Decimal& available, const Decimal& c1, const Decimal& c2) {
  const Decimal r = positive(available);
  const Decimal a = positive(c1), b = positive(c2);
  if (a + b <= r) return {c1, c2};
  const Decimal first = (r * a / (a + b)).round(2);
  return {first, r - first};
}

PlanSplit split_one_kind(const Decimal& reduction, const PlanMembers& members) {
  PlanSplit p;
  find_members(members, p);
  if (p.M_NN1 == 0) return p;
  const PlanMember& m1 = at(members, p.M_NN1);
  const PlanMember& m2 = at(members, p.M_NN2);
  first_kind(reduction, m1, m2, p.M_NN2 != 0, p);
  auto& a = p.A_PROV;
  // Slots 2 and 4 hold the part of each member's contribution left unapplied.
  a[2] = m1.first - a[1];
  a[4] = m2.first - a[3];
  return p;
}

PlanSplit split_two_kinds(const Decimal& reduction, const PlanMembers& members) {
  PlanSplit p;
  find_members(members, p);
  if (p.M_NN1 == 0) return p;
  const PlanMember& m1 = at(members, p.M_NN1);
  const PlanMember& m2 = at(members, p.M_NN2);
  first_kind(reduction, m1, m2, p.M_NN2 != 0, p);
  auto& a = p.A_PROV;
  if (p.M_NN2 != 0) {
    // The second kind is shared only from what the first kind left of the reduction.
    const auto [s1, s2] = prorate(reduction - a[1] - a[3], m1.second, m2.second);
    a[1] += s1;
    a[3] += s2;
    a[2] = m1.second - s1;
    a[4] = m2.second - s2;
  } else {
    const Decimal s1 = std::min(m1.second, positive(reduction - a[1]));
    a[1] += s1;
    a[2] = m1.second - s1;
  }
  return p;
}

PlanSplit split_general(const Decimal& reduction, const PlanMembers& members) {
  PlanSplit p;
  find_members(members, p);
  if (p.M_NN1 == 0) return p;
  const PlanMember& m1 = at(members, p.M_NN1);
  const PlanMember& m2 = at(members, p.M_NN2);
  auto& a = p.A_PROV;
  const Decimal& l = reduction;
  // With one member, each kind is capped by what remains of both the member's limit and the
  // reduction. Example: limit 1000, reduction 800, kinds 500/400/100 give a[1]=500, a[2]=300,
  // a[5]=0.
  if (p.M_NN2 == 0) {
    const Decimal& c = m1.limit;
    a[1] = positive(least({m1.first, c, l}));
    a[2] = positive(least({m1.second, c - a[1], l - a[1]}));
    a[5] = positive(least({m1.third, c - a[1] - a[2], l - a[1] - a[2]}));
    return p;
  }
  const Decimal& c1 = m1.limit;
  const Decimal& c2 = m2.limit;
  {
    // Each member's claim is first capped by its own limit, so the proration never gives a member
    // more than the limit allows.
    const auto [r1, r2] = prorate(l, std::min(m1.first, c1), std::min(m2.first, c2));
    a[1] = std::min(m1.first, r1);
    a[3] = std::min(m2.first, r2);
  }
  {
    const auto [r1, r2] = prorate(l - a[1] - a[3], std::min(m1.second, c1 - a[1]), std::min(m2.second, c2 - a[3]));
    a[2] = std::min(m1.second, r1);
    a[4] = std::min(m2.second, r2);
  }
  {
    // The third kind goes to slots 5 and 6, from what both earlier kinds left of the reduction and
    // of each limit.
    const auto [r1, r2] = prorate(l - a[1] - a[2] - a[3] - a[4], std::min(m1.third, c1 - a[1] - a[2]),
                                  std::min(m2.third, c2 - a[3] - a[4]));
    a[5] = std::min(m1.third, r1);
    a[6] = std::min(m2.third, r2);
  }
  return p;
}

namespace {

PlanMembers members_of(std::initializer_list<const std::vector<Decimal>*> first,
                       std::initializer_list<const std::vector<Decimal>*> second,
                       std::initializer_list<const std::vector<Decimal>*> third, const std::vector<Decimal>* limit) {
  // The member count is the longest of the arrays given. An entry missing from a shorter array
  // counts as the default amount, and member 0 is left default.
  std::size_t n = std::max({member_count(first), member_count(second), member_count(third)});
  if (limit) n = std::max(n, limit->size());
  PlanMembers m(n);
  const auto sum = [](std::initializer_list<const std::vector<Decimal>*> arrays, std::size_t k) {
    Decimal t;
    for (const auto* a : arrays) t += at_member(*a, k);
    return t;
  };
  for (std::size_t k = 1; k < n; ++k) {
    m[k].first = sum(first, k);
    m[k].second = sum(second, k);
    m[k].third = sum(third, k);
    if (limit) m[k].limit = at_member(*limit, k);
  }
  return m;
}

// A slot beyond A_LIQUI reads as the default amount.
Decimal slot(const Session& s, int n) { return at_member(s.A_LIQUI, static_cast<std::size_t>(n)); }

}  // namespace

// The first kind is A_PLAN4, the second is A_PLAN plus A_PLAN1, and the third is A_PLAND, each
// capped by the member's A_DEDU entry.
PlanSplit F_PLANGEN(const Session& s) {
  return split_general(slot(s, slot::kPlanReduction),
                       members_of({&s.A_PLAN4}, {&s.A_PLAN, &s.A_PLAN1}, {&s.A_PLAND}, &s.A_DEDU));
}

// There is no third kind and no limit, so only the reduction bounds the shares.
PlanSplit F_PLANMIN(const Session& s) {
  return split_two_kinds(slot(s, slot::kDisabledPlanReduction),
                         members_of({&s.A_PLAN9}, {&s.A_PLAN2, &s.A_PLAN3}, {}, nullptr));
}

PlanSplit F_PATRMIN(const Session& s) {
  return split_two_kinds(slot(s, slot::kProtectedAssetsReduction), members_of({&s.A_PLAN0}, {&s.A_PLAN8}, {}, nullptr));
}

// Only one kind is split, taken from A_PLAN6.
PlanSplit F_PLANDEP(const Session& s) {
  return split_one_kind(slot(s, slot::kSportsmenReduction), members_of({&s.A_PLAN6}, {}, {}, nullptr));
}

}  // namespace app::display

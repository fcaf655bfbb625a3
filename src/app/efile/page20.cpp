// Page 20 of the form-100 import file: the regional deductions (section "DA")
// summed over the return, in the boxes of the taxpayer's autonomous community.
// The form groups the communities into five records (T10021 to T10025); the
// record of the taxpayer's group holds the block of every community of the
// group, filled for the taxpayer's own community and zero or blank for the
// others. Communities without regional boxes (14, 15, 18, 19, 20) write a record
// of zeros and blanks.
//
// The identifiers some boxes need (the landlord's or the entity's tax number,
// a second number, a code or a date, and a name when there is no number) come
// from the texts of the "DA" items, the first non-blank one in item order.
#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <utility>

#include "app/data/result_slots.hpp"
#include "app/efile/page_common.hpp"
#include "app/efile/pages.hpp"
#include "xbase/num/decimal.hpp"
#include "xbase/num/format.hpp"
#include "xbase/num/strings.hpp"

namespace app::efile {

int page20_length(int community) {
  if (community == 14 || community == 15 || (community >= 18 && community <= 20)) return 1214;
  if (community >= 13) return 617;
  if (community >= 9) return 799;
  if (community >= 7) return 682;
  if (community >= 4) return 621;
  return 772;
}

namespace {

using xb::Decimal;

constexpr int kDeductionItems = 6;  // the columns the identifiers are looked for in

// What the record reads: the "DA" sums, the identifiers, and the community whose
// block is being written.
struct Page20 : SheetCtx {
  using SheetCtx::SheetCtx;

  int community = 0;  // MCOMUNIDAD
  int block = 0;      // the community of the block being written
  Values sum{};       // value n of every "DA" item summed
  std::string M_NONIF, M_NIF1, M_NIF2, M_NIF3;

  // Castilla-Leon: the parts of values 10 to 19 that the regional quota left
  // room for (applied) and those it did not (not applied).
  Decimal A10, A11, R10, R11, U;

  bool own() const { return block == community; }
  // Value n in the own block, 0 in the others.
  Decimal value(int n) const { return own() ? sum[static_cast<std::size_t>(n)] : Decimal(0); }
  bool positive(int n) const { return value(n) > Decimal(0); }
  // A text in the own block, blank in the others.
  std::string own_text(const std::string& t) const { return own() ? t : std::string(); }
};

using F = CellsOf<Page20>;
using C = Cell<Page20>;

// F_NIF_CA: the identifiers of the "DA" items, loaded six to a page; each keeps
// the first non-blank text found walking the columns in order. The name is the
// first item's description.
bool F_NIF_CA(Page20& p) {
  display::F_VISULIN(p.d.s, p.d.cols, p.d.MMENUVIS, "DA", kDeductionItems);
  for (int k = 1; k <= kDeductionItems; ++k) {
    p.column = k;
    if (k == 1) p.M_NONIF = p.T(1, 20);
    if (blank(p.M_NIF1) && !blank(p.T(21, 30))) p.M_NIF1 = nif9(p.T(21, 30));
    if (blank(p.M_NIF2) && !blank(p.T(31, 40))) p.M_NIF2 = nif9(p.T(31, 40));
    if (blank(p.M_NIF3) && !blank(p.T(41, 60))) p.M_NIF3 = p.T(41, 60);
  }
  p.column = 0;
  return true;
}

// Castilla-Leon's deductions 10 to 19 take what the regional quota leaves after
// deductions 1 to 9, in order, until it is used up.
void apply_in_order(Page20& p) {
  Decimal room = p.L(slot::kRegionalDeductions);
  for (int n = 1; n <= 9; ++n) room -= p.value(n);
  if (room < Decimal(0)) room = Decimal(0);
  for (int n = 10; n <= 19; ++n) {
    const Decimal v = p.value(n);
    const Decimal applied = v > Decimal(0) ? std::min(v, room) : Decimal(0);
    room -= applied;
    const Decimal rest = applied < v ? v - applied : Decimal(0);
    if (n == 10) {
      p.A10 = applied;
      p.R10 = rest;
    } else if (n == 11) {
      p.A11 = applied;
      p.R11 = rest;
    } else {
      p.U += rest;
    }
  }
}

// ---- Cell sources ---------------------------------------------------------------

template <int N>
Decimal v(Page20& p) {
  return p.value(N);
}

// The regional deductions in all (A_LIQUI[90]), in the own block.
Decimal total(Page20& p) { return p.own() ? p.L(slot::kRegionalDeductions) : Decimal(0); }

std::string nif1(Page20& p) { return p.own_text(p.M_NIF1); }
std::string nif2(Page20& p) { return p.own_text(p.M_NIF2); }

// The name for value N: when the deduction has an amount but no tax number.
template <int N>
std::string name_for(Page20& p) {
  return p.positive(N) && blank(p.M_NIF1) ? p.M_NONIF : std::string();
}
template <int N>
std::string name_for_nif2(Page20& p) {
  return p.positive(N) && blank(p.M_NIF2) ? p.M_NONIF : std::string();
}

// The third identifier (its first `Width` characters) when value N has an amount.
template <int N, int Width>
std::string nif3_for(Page20& p) {
  return p.positive(N) ? xb::left(p.M_NIF3, Width) : std::string();
}

// Consecutive values From .. To as 13-character amounts from position `pos`.
template <int From, int To>
constexpr std::array<C, To - From + 1> values(int pos) {
  return [pos]<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<C, To - From + 1>{F::amount(pos + 13 * static_cast<int>(I), v<From + static_cast<int>(I)>)...};
  }
  (std::make_index_sequence<To - From + 1>{});
}

constexpr std::array<C, 1> part(const C& c) { return {c}; }
template <std::size_t N>
constexpr const std::array<C, N>& part(const std::array<C, N>& cells) {
  return cells;
}
template <std::size_t... N>
constexpr auto joined(const std::array<C, N>&... parts) {
  std::array<C, (N + ...)> out{};
  std::size_t i = 0;
  ((std::copy(parts.begin(), parts.end(), out.begin() + static_cast<std::ptrdiff_t>(i)), i += N), ...);
  return out;
}
// One table from single cells and runs of values, in order.
template <class... Parts>
constexpr auto layout(const Parts&... parts) {
  return joined(part(parts)...);
}

// ---- The blocks of the communities --------------------------------------------------

// 1 Andalucia.
constexpr auto kAndalucia =
    layout(values<1, 3>(10), F::text(49, 9, nif1), F::amount(58, v<4>), F::text(71, 20, name_for<4>), values<5, 9>(91),
           F::text(156, 11, nif3_for<10, 11>), F::amount(167, v<10>), F::text(180, 11, nif3_for<11, 11>),
           values<11, 15>(191), F::amount(256, total));
static_assert(tiles(kAndalucia, 10, 268));

// 2 Aragon.
constexpr auto kAragon = layout(values<1, 11>(269), F::text(412, 9, nif1), F::text(421, 20, name_for<11>),
                                values<12, 18>(441), F::amount(532, total));
static_assert(tiles(kAragon, 269, 544));

// 3 Asturias.
constexpr auto kAsturias = layout(values<1, 4>(545), F::text(597, 9, nif1), F::amount(606, v<5>),
                                  F::text(619, 20, name_for<5>), values<6, 15>(639), F::amount(769, total));
static_assert(tiles(kAsturias, 545, 781));

// 4 Illes Balears.
constexpr auto kBalears = layout(values<1, 11>(10), F::amount(153, total));
static_assert(tiles(kBalears, 10, 165));

// 5 Canarias: value 16 with its tax number, name and further code.
constexpr auto kCanarias =
    layout(values<1, 12>(166), F::text(322, 9, nif1), F::amount(331, v<16>), F::text(344, 20, name_for<16>),
           F::text(364, 20, nif3_for<16, 20>),
           F::text(384, 1, [](Page20& p) { return std::string(p.positive(16) && !blank(p.M_NIF3) ? "1" : "0"); }),
           F::amount(385, v<17>), values<13, 15>(398), F::amount(437, total));
static_assert(tiles(kCanarias, 166, 449));

// 6 Cantabria.
constexpr auto kCantabria =
    layout(F::text(450, 9, nif1), F::amount(459, v<1>), F::text(472, 20, name_for<1>), values<2, 3>(492),
           F::text(518, 9, nif2), values<9, 10>(527), values<4, 8>(553), F::amount(618, total));
static_assert(tiles(kCantabria, 450, 630));

// 7 Castilla-La Mancha.
constexpr auto kCastillaLaMancha = layout(values<1, 12>(10), F::text(166, 9, nif1), F::amount(175, v<13>),
                                          F::text(188, 20, name_for<13>), F::amount(208, v<14>), F::amount(221, total));
static_assert(tiles(kCastillaLaMancha, 10, 233));

// 8 Castilla-Leon: each of deductions 10 to 19 with its applied and unapplied
// parts; the block has no total of its own after it.
constexpr auto kCastillaLeon = layout(
    values<1, 5>(234), F::text(299, 9, nif1), F::amount(308, v<6>), F::text(321, 20, name_for<6>), F::amount(341, v<7>),
    F::date0(354, [](Page20& p) { return p.positive(8) ? text_date(xb::left(p.M_NIF3, 8)) : xb::Date(); }),
    values<8, 9>(362), F::zeros(388, 13), F::amount(401, v<10>), F::amount(414, [](Page20& p) { return p.A10; }),
    F::zeros(427, 26), F::amount(453, v<11>), F::amount(466, [](Page20& p) { return p.A11; }), values<12, 15>(479),
    F::text(531, 9, [](Page20& p) { return p.positive(16) ? nif2(p) : std::string(); }), values<16, 18>(540),
    F::text(579, 9, [](Page20& p) { return p.positive(19) ? nif2(p) : std::string(); }), F::amount(588, v<19>),
    F::amount(601,
              [](Page20& p) {
                Decimal applied = -p.U;
                for (int n = 12; n <= 19; ++n) applied += p.value(n);
                return applied;
              }),
    F::amount(614, v<20>), F::amount(627, total), F::amount(640, [](Page20& p) { return p.R10; }), F::zeros(653, 13),
    F::amount(666, [](Page20& p) { return p.R11; }), F::amount(679, [](Page20& p) { return p.U; }));
static_assert(tiles(kCastillaLeon, 234, 691));

// 9 Cataluna.
constexpr auto kCataluna = layout(values<1, 3>(10), F::text(49, 9, nif1), F::amount(58, v<4>),
                                  F::text(71, 20, name_for<4>), values<5, 11>(91), F::amount(182, total));
static_assert(tiles(kCataluna, 10, 194));

// 10 Extremadura.
constexpr auto kExtremadura = layout(values<1, 9>(195), F::text(312, 9, nif1), F::amount(321, v<10>),
                                     F::text(334, 20, name_for<10>), values<11, 12>(354), F::amount(380, total));
static_assert(tiles(kExtremadura, 195, 392));

// 11 Galicia.
constexpr auto kGalicia =
    layout(values<1, 5>(393), F::text(458, 9, nif1), F::amount(467, v<6>), F::text(480, 20, name_for<6>),
           values<7, 12>(500), F::text(578, 20, nif3_for<12, 20>), F::amount(598, v<13>), F::amount(611, total));
static_assert(tiles(kGalicia, 393, 623));

// 12 Madrid.
constexpr auto kMadrid = layout(values<1, 4>(624), F::text(676, 9, nif1), F::amount(685, v<5>),
                                F::text(698, 20, name_for<5>), values<6, 11>(718), F::amount(796, total));
static_assert(tiles(kMadrid, 624, 808));

// 13 Region de Murcia.
constexpr auto kMurcia = layout(values<1, 8>(10), F::amount(114, total));
static_assert(tiles(kMurcia, 10, 126));

// 16 La Rioja: the second number as a number, left-aligned in four characters.
constexpr auto kRioja = layout(values<1, 2>(127),
                               F::text(153, 4,
                                       [](Page20& p) {
                                         if (!p.own()) return std::string("0000");
                                         return xb::alltrim(xb::str(xb::val(p.M_NIF2), 11));
                                       }),
                               values<3, 5>(157), F::amount(196, total));
static_assert(tiles(kRioja, 127, 208));

// 17 Comunidad Valenciana: two deductions with a tax number or a name each.
constexpr auto kValenciana =
    layout(values<1, 12>(209), F::text(365, 9, nif1), F::amount(374, v<13>), F::text(387, 20, name_for<13>),
           F::text(407, 9, nif2), F::amount(416, v<14>), F::text(429, 20, name_for_nif2<14>), values<15, 23>(449),
           F::text(566, 9, [](Page20& p) { return p.own_text(xb::left(p.M_NIF3, 9)); }), values<24, 26>(575),
           F::amount(614, total));
static_assert(tiles(kValenciana, 209, 626));

// ---- The records ----------------------------------------------------------------------

template <int Community, const auto& Block>
void write_block(Page20& p, RecordOut& out) {
  p.block = Community;
  write_cells(Block, p, out);
  p.block = 0;
}

constexpr std::array kT10021{
    F::block(10, 259, write_block<1, kAndalucia>),
    F::block(269, 276, write_block<2, kAragon>),
    F::block(545, 237, write_block<3, kAsturias>),
};
static_assert(tiles(kT10021, 10, 9 + 772));

constexpr std::array kT10022{
    F::block(10, 156, write_block<4, kBalears>),
    F::block(166, 284, write_block<5, kCanarias>),
    F::block(450, 181, write_block<6, kCantabria>),
};
static_assert(tiles(kT10022, 10, 9 + 621));

constexpr std::array kT10023{
    F::block(10, 224, write_block<7, kCastillaLaMancha>),
    F::block(234, 458, write_block<8, kCastillaLeon>),
};
static_assert(tiles(kT10023, 10, 9 + 682));

constexpr std::array kT10024{
    F::block(10, 185, write_block<9, kCataluna>),
    F::block(195, 198, write_block<10, kExtremadura>),
    F::block(393, 231, write_block<11, kGalicia>),
    F::block(624, 185, write_block<12, kMadrid>),
};
static_assert(tiles(kT10024, 10, 9 + 799));

constexpr std::array kT10025{
    F::block(10, 117, write_block<13, kMurcia>),
    F::block(127, 82, write_block<16, kRioja>),
    F::block(209, 418, write_block<17, kValenciana>),
};
static_assert(tiles(kT10025, 10, 9 + 617));

// The communities without regional boxes.
constexpr std::array kT10025NoBoxes{
    F::zeros(10, 1196),
    F::blanks(1206, 18),
};
static_assert(tiles(kT10025NoBoxes, 10, 9 + 1214));

}  // namespace

void IMPRRO20(Declaration& d, RecordOut& out) {
  Page20 p{d};
  p.community = static_cast<int>(d.s.MCOMUNIDAD.to_int());
  if (page20_length(p.community) == 1214) {
    write_cells(kT10025NoBoxes, p, out);
    return;
  }
  F_NIF_CA(p);
  p.sum = section_sum(d, "DA");
  if (p.community == 8) {
    p.block = 8;
    apply_in_order(p);
    p.block = 0;
  }
  if (p.community > 12) {
    write_cells(kT10025, p, out);
  } else if (p.community > 8) {
    write_cells(kT10024, p, out);
  } else if (p.community > 6) {
    write_cells(kT10023, p, out);
  } else if (p.community > 3) {
    write_cells(kT10022, p, out);
  } else {
    write_cells(kT10021, p, out);
  }
}

}  // namespace app::efile

// Section DA's screen: one table of community layouts (the row-5 fields, the
// runs of amount fields, the block of the page "ca"), the fields of every
// community declared and only those of the person's region standing, and the
// sum line of the communities with few amounts.
#include "app/income/datos_da.hpp"

#include <algorithm>
#include <string>

#include "app/register/nif.hpp"
#include "app/shell/input_fields.hpp"
#include "app/shell/tables.hpp"
#include "app/shell/toolkit.hpp"
#include "xbase/cp850/cp850.hpp"
#include "xbase/num/date_format.hpp"
#include "xbase/num/strings.hpp"

namespace app::income {

using namespace xb::cp850::literals;
using xb::Decimal;

namespace {

constexpr int kAmounts = 30;
constexpr int kAmountCol = 67;
constexpr int kInnerCol = 36;
// Communities of fewer amounts than this show their sum line.
constexpr int kSumLineBelow = 15;
constexpr std::string_view kSumLabel = "SUMA [568]";

constexpr std::string_view kMainHint = "En blanco anula /NIF extranjero /Descripción"_cp850;
constexpr std::string_view kLandlordHint = "N.I.F. del arrendador";
constexpr std::string_view kContributionHint = "Código Cuenta de Cotización"_cp850;
constexpr std::string_view kCadastralHint = "Referencia Catastral";
constexpr std::string_view kBuilderHint = "N.I.F. constructor";
constexpr std::string_view kIndustryHint = "Código O.V.Industria"_cp850;
constexpr std::string_view kMunicipalityHint = "Código del Municipio vivienda"_cp850;
constexpr std::string_view kOtherNifHint = "N.I.F. de otras deducciones";
constexpr std::string_view kEndorsementHint = "Viv.Habitual: Fecha Visado";
constexpr std::string_view kSelfEmployedHint = "Autoempleo: Fecha Alta";
constexpr std::string_view kRelocationHint = "N.I.F. del arrendador por desplazamiento";
constexpr std::string_view kValenciaBuilderHint = "N.I.F. del constructor";

using K = DaHeaderField::Kind;
constexpr DaHeaderField kLandlord{K::kNif, 2, 40, 10, kLandlordHint};

// ---- Row 5 by community ---------------------------------------------------------

constexpr DaHeaderField kHeaderLandlord[] = {kLandlord};
constexpr DaHeaderField kHeaderAndalucia[] = {kLandlord, {K::kText, 4, 52, 20, kContributionHint}};
constexpr DaHeaderField kHeaderCanarias[] = {kLandlord, {K::kText, 4, 52, 20, kCadastralHint}};
constexpr DaHeaderField kHeaderCantabria[] = {kLandlord, {K::kNif, 3, 51, 10, kBuilderHint}};
constexpr DaHeaderField kHeaderCastillaLeon[] = {kLandlord,
                                                 {K::kNif, 3, 51, 10, kOtherNifHint},
                                                 {K::kFirstDate, 0, 62, 0, kEndorsementHint},
                                                 {K::kSecondDate, 0, 71, 0, kSelfEmployedHint}};
constexpr DaHeaderField kHeaderGalicia[] = {kLandlord, {K::kText, 4, 52, 20, kIndustryHint}};
constexpr DaHeaderField kHeaderRioja[] = {{K::kText, 3, 52, 5, kMunicipalityHint}};
constexpr DaHeaderField kHeaderValencia[] = {kLandlord,
                                             {K::kNif, 3, 52, 10, kRelocationHint},
                                             {K::kNif, 4, 64, 10, kValenciaBuilderHint}};

// ---- Amounts by community: runs in reading order (row by row, column 36 first) -----

constexpr DaRun kAmounts5[] = {{1, 5, 7, kAmountCol}};
constexpr DaRun kAmounts8[] = {{1, 8, 7, kAmountCol}};
constexpr DaRun kAmountsCantabria[] = {{1, 8, 7, kAmountCol}, {10, 10, 15, kInnerCol}, {9, 9, 15, kAmountCol}};
constexpr DaRun kAmounts11[] = {{1, 11, 7, kAmountCol}};
constexpr DaRun kAmounts12[] = {{1, 12, 7, kAmountCol}};
constexpr DaRun kAmounts13[] = {{1, 13, 7, kAmountCol}};
constexpr DaRun kAmounts14[] = {{1, 14, 7, kAmountCol}};
constexpr DaRun kAmounts15[] = {{1, 15, 7, kAmountCol}};
constexpr DaRun kAmountsCanarias[] = {
    {1, 13, 7, kAmountCol}, {14, 14, 20, kInnerCol}, {15, 15, 20, kAmountCol},
    {17, 17, 21, kInnerCol}, {16, 16, 21, kAmountCol}};
constexpr DaRun kAmountsAragon[] = {
    {1, 12, 7, kAmountCol},   {13, 13, 19, kInnerCol}, {14, 14, 19, kAmountCol}, {15, 15, 20, kInnerCol},
    {16, 16, 20, kAmountCol}, {17, 17, 21, kInnerCol}, {18, 18, 21, kAmountCol}};
constexpr DaRun kAmountsCastillaLeon[] = {
    {1, 2, 7, kAmountCol},    {3, 3, 9, kInnerCol},    {4, 4, 9, kAmountCol},    {5, 10, 10, kAmountCol},
    {11, 11, 16, kInnerCol},  {12, 12, 16, kAmountCol}, {13, 13, 17, kAmountCol}, {15, 15, 18, kInnerCol},
    {14, 14, 18, kAmountCol}, {16, 16, 19, kInnerCol}, {17, 17, 19, kAmountCol}, {18, 18, 20, kInnerCol},
    {19, 19, 20, kAmountCol}, {20, 20, 21, kAmountCol}};
constexpr DaRun kAmountsValencia[] = {
    {1, 1, 7, kInnerCol},     {2, 2, 7, kAmountCol},    {3, 3, 8, kAmountCol},    {4, 4, 9, kAmountCol},
    {5, 5, 10, kInnerCol},    {6, 6, 10, kAmountCol},   {7, 7, 11, kInnerCol},    {8, 8, 11, kAmountCol},
    {9, 9, 12, kAmountCol},   {10, 10, 13, kInnerCol},  {11, 11, 13, kAmountCol}, {12, 12, 14, kAmountCol},
    {13, 13, 15, kInnerCol},  {14, 14, 15, kAmountCol}, {15, 15, 16, kInnerCol},  {16, 16, 16, kAmountCol},
    {17, 17, 17, kInnerCol},  {18, 18, 17, kAmountCol}, {19, 19, 18, kInnerCol},  {20, 20, 18, kAmountCol},
    {21, 21, 19, kInnerCol},  {22, 22, 19, kAmountCol}, {23, 23, 20, kInnerCol},  {24, 24, 20, kAmountCol},
    {25, 25, 21, kInnerCol},  {26, 26, 21, kAmountCol}};

// The one table of the communities: code, name, n, block of "ca", amounts, row 5.
constexpr DaLayout kLayouts[] = {
    {1, "ANDALUCIA", 15, 0, 16, kAmounts15, kHeaderAndalucia},
    {2, "ARAGON", 18, 16, 16, kAmountsAragon, kHeaderLandlord},
    {3, "ASTURIAS", 15, 32, 16, kAmounts15, kHeaderLandlord},
    {4, "ILLES BALEARS", 11, 48, 12, kAmounts11, {}},
    {5, "CANARIAS", 16, 60, 16, kAmountsCanarias, kHeaderCanarias},
    {6, "CANTABRIA", 9, 76, 10, kAmountsCantabria, kHeaderCantabria},
    {7, "CASTILLA-LA MANCHA", 14, 86, 15, kAmounts14, kHeaderLandlord},
    {8, "CASTILLA-LEON", 20, 101, 16, kAmountsCastillaLeon, kHeaderCastillaLeon},
    {9, "CATALUNA", 11, 117, 12, kAmounts11, kHeaderLandlord},
    {10, "EXTREMADURA", 12, 129, 13, kAmounts12, kHeaderLandlord},
    {11, "GALICIA", 13, 142, 14, kAmounts13, kHeaderGalicia},
    {12, "MADRID", 11, 156, 12, kAmounts11, kHeaderLandlord},
    {13, "REGION DE MURCIA", 8, 168, 9, kAmounts8, {}},
    {16, "LA RIOJA", 5, 177, 6, kAmounts5, kHeaderRioja},
    {17, "COMUNIDAD VALENCIANA", 26, 183, 16, kAmountsValencia, kHeaderValencia},
};

Decimal& at(std::vector<Decimal>& a, int n) { return a[static_cast<std::size_t>(n)]; }

// The layout of the person's region (nullptr: the description only).
const DaLayout* layout_of(const Session& s, const ItemWork& w) { return da_layout(da_community(s, w.MDECLAR)); }


// F_VALFECDA: piece 4 := the two dates "dd-mm-yy" and four blanks.
FieldRule F_VALFECDA(ItemWork& w) {
  ItemWork* work = &w;
  return checked_by([work](Session&) {
    if (work->A_TEXTOELE.size() > 4)
      work->A_TEXTOELE[4] = xb::dtoc(work->MFECHAINI) + xb::dtoc(work->MFECHAFIN) + "    ";
    return true;
  });
}

FieldSpec<ItemWork> header_field(ItemWork& w, const DaHeaderField& h) {
  const std::string text(h.hint);
  switch (h.kind) {
    case K::kFirstDate:
      return {5, h.col, member("MFECHAINI", &ItemWork::MFECHAINI), "", hint(1, text), {F_VALFECDA(w)}};
    case K::kSecondDate:
      return {5, h.col, member("MFECHAFIN", &ItemWork::MFECHAFIN), "", hint(1, text), {F_VALFECDA(w)}};
    case K::kNif:
      return {5, h.col, piece(h.piece), std::string(static_cast<std::size_t>(h.width), '!'), hint(1, text), {nif()}};
    case K::kText:
      break;
  }
  return {5, h.col, piece(h.piece), std::string(static_cast<std::size_t>(h.width), '!'), hint(1, text)};
}

// The fields of one community (nullptr: a region without layout), shown only
// while it is the region of the pass.
std::vector<FieldSpec<ItemWork>> fields_of(ItemWork& w, const DaLayout* l) {
  std::vector<FieldSpec<ItemWork>> fields;
  fields.push_back({5, 18, piece(1), std::string(20, '!'), hint(1, std::string(kMainHint)), {deletion_check(w)}});
  if (l != nullptr) {
    for (const DaHeaderField& h : l->header) fields.push_back(header_field(w, h));
    for (const DaRun& r : l->amounts)
      for (int v = r.first; v <= r.last; ++v)
        fields.push_back({r.row + v - r.first, r.col, amount(v), std::string(kAmountPicture), hint(4)});
  }
  for (FieldSpec<ItemWork>& f : fields)
    f.present = [l](const ItemWork& item, int) { return da_layout(item.MCOMUNIDAD) == l; };
  return fields;
}

// One group: every community's fields, those of the pass's region standing.
std::vector<Group<ItemWork>> groups(ItemWork& w) {
  Group<ItemWork> g{fields_of(w, nullptr)};
  for (const DaLayout& l : kLayouts)
    for (FieldSpec<ItemWork>& f : fields_of(w, &l)) g.fields.push_back(std::move(f));
  return {g};
}

// Each pass: the region's layout; the two dates from piece 4 as loaded.
void before_groups(Session& s, ItemWork& w) {
  w.MCOMUNIDAD = da_community(s, w.MDECLAR);
  const std::string dates = w.A_TEXTOELE.size() > 4 ? xb::padr(w.A_TEXTOELE[4], 16) : std::string(16, ' ');
  w.MFECHAINI = xb::ctod(dates.substr(0, 8));
  w.MFECHAFIN = xb::ctod(dates.substr(8, 8));
}

// The sum line under the amounts of a community of fewer than 15: values 1
// to n (Cantabria's value 10 is not in it).
void show_sum_line(Session& s, const DaLayout& l, const Decimal& sum) {
  if (l.n >= kSumLineBelow) return;
  s.console.screen().say(l.n + 7, 56, kSumLabel);
  show_amount(s, l.n + 7, kAmountCol, sum);
}

// F_DA(n): the check of every amount field; the sum of values 1 to n as they
// stand.
void F_DA(Session& s, ItemWork& w, const DaLayout& l) {
  unset_key(s, '+');
  Decimal sum;
  for (int v = 1; v <= l.n; ++v) sum += at(w.A_ELEMENTO, v);
  show_sum_line(s, l, sum);
}

// After an amount is left, and when an item is only shown.
void derive(Session& s, ItemWork& w, std::string_view left) {
  if (!left.empty() && amount_number(left) == 0) return;
  if (const DaLayout* l = layout_of(s, w)) F_DA(s, w, *l);
}

// F_DASUM(n): the scope's totals at the amounts' places (Canarias' value 17
// and Cantabria's value 10 are not shown), and the sum line.
void F_DASUM(Session& s, ItemWork& w, const DaLayout& l) {
  Decimal sum;
  for (const DaRun& r : l.amounts)
    for (int v = r.first; v <= r.last; ++v) {
      if (v > l.n) continue;
      show_amount(s, r.row + v - r.first, r.col, at(w.A_SUM, v));
      sum += at(w.A_SUM, v);
    }
  show_sum_line(s, l, sum);
}

// A region without layout shows no totals.
void summary(Session& s, ItemWork& w) {
  if (const DaLayout* l = layout_of(s, w)) F_DASUM(s, w, *l);
}

const SectionScreenDef& def() {
  static const SectionScreenDef d{.section = "DA",
                                  .amounts = kAmounts,
                                  .groups = groups,
                                  .derive = derive,
                                  .summary = summary,
                                  .number_col = 11,
                                  .before_groups = before_groups};
  return d;
}

}  // namespace

const DaLayout* da_layout(int community) {
  for (const DaLayout& l : kLayouts)
    if (l.community == community) return &l;
  return nullptr;
}

std::span<const DaLayout> da_layouts() { return kLayouts; }

int da_community(const Session& s, std::string_view person) {
  return static_cast<int>((person == "2" ? s.MCONYUCOM : s.MCOMUNIDAD).to_int());
}

const SectionScreenDef* datos_da(std::string_view stored) { return stored == "DA" ? &def() : nullptr; }

std::vector<ScreenLayout> datos_da_layouts() {
  std::vector<ScreenLayout> layouts;
  for (const DaLayout& l : kLayouts)
    layouts.push_back(section_layout(def(), "DATOSOD DA " + std::to_string(l.community),
                                     [&l](ItemWork& w) { w.MCOMUNIDAD = l.community; }));
  return layouts;
}

void F_PANTACOM(Session& s, ItemWork& w) {
  const int caller = s.areas.selected();
  const DaLayout* block = da_layout(da_community(s, w.MDECLAR));
  if (block == nullptr) {
    s.console.screen().clear_area(7, 1, 17, 78);
  } else {
    s.areas.select(kAreaTexto);
    xb::WorkArea& t = s.areas.current();
    const bool found = t.seek("ca");
    if (found) t.skip(block->block_offset);
    const auto line = [&t, found] {
      return found && !t.eof() && t.text("CLAVE") == "ca" ? xb::padr(t.text("TEXTO"), 78).substr(0, 78)
                                                          : std::string(78, ' ');
    };
    s.console.screen().say(6, 1, line().substr(0, 45));
    for (int k = 2; k <= block->block_lines; ++k) {
      if (found) t.skip(1);
      s.console.screen().say(k + 5, 1, line());
    }
    if (block->block_lines < 11)
      s.console.screen().clear_area(block->block_lines + 6, 1, 17, 78);
    else if (block->block_lines <= 15)
      s.console.screen().clear_area(block->block_lines + 6, 1, 21, 78);
  }
  w.MPANTAENTR = s.console.screen().save(2, 0, 24, 79);
  s.areas.select(caller);
}

}  // namespace app::income

// The tables of sections and wealth classes, each with its TEXTO layout as a
// list of pieces checked at compile time (numbered in order, inside positions 1
// to 70, none overlapping), the lookups over them, the split and packing of an
// item's text by its layout, and the dates and whole units kept in amounts.
#include "app/data/item_codes.hpp"

#include <algorithm>
#include <array>
#include <cstddef>

#include "xbase/cp850/cp850.hpp"
#include "xbase/num/date_format.hpp"
#include "xbase/num/format.hpp"

namespace app {

namespace {

using namespace xb::cp850::literals;
using K = PieceKind;

// ---- Layouts ----------------------------------------------------------------------

// Pieces numbered 1..n in order, each inside positions 1-70, no two overlapping.
template <std::size_t N>
consteval bool well_formed(const TextPiece (&pieces)[N]) {
  // Indexed from 0 to kItemTextWidth so that positions can be used 1-based. Entry 0 is never set.
  std::array<bool, kItemTextWidth + 1> taken{};
  for (std::size_t i = 0; i < N; ++i) {
    const TextPiece& p = pieces[i];
    // A piece fails when it is out of sequence, empty, or runs past the last position. For
    // example, kClassA's piece 5 at 61 with width 10 ends at 61+10-1 = 70 and passes.
    if (p.number != static_cast<int>(i) + 1 || p.width < 1 || p.pos < 1 || p.pos + p.width - 1 > kItemTextWidth)
      return false;
    // Each position a piece covers is claimed in turn. A second piece reaching a claimed position
    // makes the whole layout fail.
    for (int at = p.pos; at < p.pos + p.width; ++at) {
      if (taken[static_cast<std::size_t>(at)]) return false;
      taken[static_cast<std::size_t>(at)] = true;
    }
  }
  return true;
}

// These format texts are given to the date, epigraph, flag and index pieces of the layouts below.
constexpr std::string_view kDateFormat = "dd-mm-yy";
constexpr std::string_view kEpigraphFormat = "###.##";
constexpr std::string_view kFlagFormat = " +";
constexpr std::string_view kIndexFormat = "9.99";

// Income sections.

constexpr TextPiece kTextA[] = {
    {1, 1, 30, K::kText, "", "payer"},
    {2, 31, 1, K::kCode, " 1234", "kind of income: 1 labour pension, 2 compensatory pension, "
                                  "3 maintenance from parents, 4 others not active"},
    {3, 32, 20, K::kText, "", "second text line"},
    {4, 52, 1, K::kKept, "", "not edited, left as loaded"},
    {5, 53, 1, K::kCode, " 12", "relocation of an unemployed worker: 1 in 2015, 2 in 2014"},
};
// Stored as piece 3 + piece 1 + piece 2 + " " + piece 4.
constexpr TextPiece kTextB[] = {
    {1, 3, 20, K::kText, "", "cadastral reference"},
    {2, 23, 37, K::kText, "", "description or foreign identification of the entity or landlord"},
    {3, 1, 2, K::kCode, "", "tenure and use: \"P \" without wealth class, else class A's (\" PNM\", \" HVLO\")"},
    {4, 61, 10, K::kNif, "", "tax identification number of the entity or landlord"},
};
// Shared by the sections B1 and B2: one description over the first 60 positions.
constexpr TextPiece kTextC[] = {
    {1, 1, 60, K::kText, "", "description"},
};
// Stored as pieces 1, 2, 3, 6, 5, 4, 7.
constexpr TextPiece kTextD1[] = {
    {1, 1, 27, K::kText, "", "activity"},
    {2, 28, 6, K::kEpigraph, kEpigraphFormat, "epigraph of the business-activity tax"},
    {3, 34, 24, K::kKept, "", "further activity data"},
    {4, 60, 1, K::kCode, "12345", "kind of activity"},
    {5, 59, 1, K::kFlag, kFlagFormat, "cash basis"},
    {6, 58, 1, K::kKept, "", "flag"},
    {7, 61, 1, K::kKept, "", "flag"},
};
// Same activity and epigraph pieces as kTextD1, with the module data kept as loaded.
constexpr TextPiece kTextD4[] = {
    {1, 1, 27, K::kText, "", "activity"},
    {2, 28, 6, K::kEpigraph, kEpigraphFormat, "epigraph of the business-activity tax"},
    {3, 34, 5, K::kKept, "", "module data"},
    {4, 39, 5, K::kKept, "", "module data"},
    {5, 44, 16, K::kKept, "", "module data"},
    {6, 60, 1, K::kFlag, kFlagFormat, "cash basis"},
    {7, 61, 1, K::kKept, "", "flag"},
};
// Stored as pieces 1, 14, 12, 13, 2 to 11.
constexpr TextPiece kTextD5[] = {
    {1, 1, 18, K::kText, "", "activity"},
    {2, 28, 5, K::kCode, "123456789", "class of activity (first character)"},
    {3, 33, 1, K::kFlag, kFlagFormat, "transformation of products"},
    {4, 34, 1, K::kFlag, kFlagFormat, "extraordinary reduction of the coefficients"},
    {5, 35, 4, K::kNumber, kIndexFormat, "reduction index: hired means"},
    {6, 39, 4, K::kNumber, kIndexFormat, "reduction index: salaried staff"},
    {7, 43, 4, K::kNumber, kIndexFormat, "reduction index: leased land"},
    {8, 47, 4, K::kNumber, kIndexFormat, "reduction index: feed bought"},
    {9, 51, 4, K::kNumber, kIndexFormat, "reduction index: reduced yield"},
    {10, 55, 5, K::kNumber, kIndexFormat, "modified coefficient"},
    {11, 60, 1, K::kFlag, kFlagFormat, "cash basis"},
    {12, 20, 4, K::kNumber, kIndexFormat, "reduction index: organic farming, electric irrigation"},
    {13, 24, 4, K::kNumber, kIndexFormat, "reduction index: forestry"},
    {14, 19, 1, K::kKept, "", "flag"},
};
constexpr TextPiece kTextD6[] = {
    {1, 1, 27, K::kText, "", "entity name or foreign identification"},
    {2, 28, 9, K::kNif, "", "tax identification number of the entity"},
    {3, 37, 1, K::kKept, "", "flag"},
};
// E2, E3, E5 (the number has a field in E2 only).
constexpr TextPiece kTextE[] = {
    {1, 1, 45, K::kText, "", "company name"},
    {2, 46, 10, K::kNif, "", "tax identification number"},
};
constexpr TextPiece kTextE4[] = {
    {1, 1, 30, K::kText, "", "transferee"},
    {2, 31, 30, K::kText, "", "employer"},
};
// Shared by the four sections G1 to G4.
constexpr TextPiece kTextF[] = {
    {1, 1, 30, K::kText, "", "cadastral reference, identification number or description"},
    {2, 31, 1, K::kCode, "012345678", "asset key"},
    {3, 32, 1, K::kFlag, kFlagFormat, "deferred imputation"},
};
constexpr TextPiece kTextJ1[] = {
    {1, 1, 45, K::kText, "", "name"},
    {2, 46, 10, K::kNif, "", "tax identification number of the disabled person"},
};
// Used by both I2 and I3; it differs from kTextJ1 only in the description of its pieces.
constexpr TextPiece kTextJ2[] = {
    {1, 1, 45, K::kText, "", "name of the recipient"},
    {2, 46, 10, K::kNif, "", "tax identification number"},
};
// Four identification pieces of 9 positions each start at 32, 41, 50 and 59; the last ends at 67.
constexpr TextPiece kTextJ4[] = {
    {1, 1, 30, K::kText, "", "description"},
    {2, 31, 1, K::kCode, "123456", "deduction key"},
    {3, 32, 9, K::kNif, "", "identification of the disabled person"},
    {4, 41, 9, K::kNif, "", "first assignor"},
    {5, 50, 9, K::kNif, "", "second assignor"},
    {6, 59, 9, K::kNif, "", "beneficiary"},
};
constexpr TextPiece kTextM4[] = {
    {1, 1, 12, K::kText, "", "description"},
    {2, 13, 4, K::kNumber, "9999", "year in which the income was obtained"},
    {3, 17, 1, K::kFlag, kFlagFormat, "2.5 % instead of 5 %"},
};
constexpr TextPiece kTextM5[] = {
    {1, 1, 54, K::kText, "", "description"},
    {2, 55, 1, K::kCode, " 12345", "kind"},
    {3, 56, 1, K::kKept, "", "flag"},
    {4, 57, 1, K::kKept, "", "flag"},
    {5, 58, 1, K::kKept, "", "flag"},
    {6, 59, 1, K::kKept, "", "flag"},
    {7, 60, 1, K::kKept, "", "flag"},
};
// Two dates of 8 positions each sit at 13 and 51. Piece 6 tells how piece 4 is to be read.
constexpr TextPiece kTextOD[] = {
    {1, 1, 12, K::kText, "", "description or foreign identification"},
    {2, 13, 8, K::kDate, kDateFormat, "acquisition, works or deposit of the habitual dwelling"},
    {3, 21, 10, K::kNif, "", "tax identification number of promoter, builder, landlord or company"},
    {4, 31, 20, K::kText, "", "account code or cadastral reference"},
    {5, 51, 8, K::kDate, kDateFormat, "second date"},
    {6, 59, 1, K::kCode, " 13", "kind of piece 4: 1 loan, 3 cadastral reference"},
};
constexpr TextPiece kTextDC[] = {
    {1, 1, 30, K::kText, "", "description"},
    {2, 31, 1, K::kNumber, "9", "number of operations"},
    {3, 32, 1, K::kKept, "", "flag"},
    {4, 33, 1, K::kCode, " 12345", "reason"},
};
// Piece 4 ends at 60, which leaves positions 61 to 70 unused.
constexpr TextPiece kTextDA[] = {
    {1, 1, 20, K::kText, "", "description or foreign identification"},
    {2, 21, 10, K::kNif, "", "tax identification number of the landlord"},
    {3, 31, 10, K::kText, "", "a further identification or code"},
    {4, 41, 20, K::kText, "", "a code, or two dates \"dd-mm-yy\" and four blanks"},
};

// The whole text, for a section this table does not know.
constexpr TextPiece kWholeText[] = {
    {1, 1, kItemTextWidth, K::kText, "", "text"},
};

// A layout that breaks the rules of well_formed stops the build instead of failing at run time.
static_assert(well_formed(kTextA) && well_formed(kTextB) && well_formed(kTextC) && well_formed(kTextD1) &&
              well_formed(kTextD4) && well_formed(kTextD5) && well_formed(kTextD6) && well_formed(kTextE) &&
              well_formed(kTextE4) && well_formed(kTextF) && well_formed(kTextJ1) && well_formed(kTextJ2) &&
              well_formed(kTextJ4) && well_formed(kTextM4) && well_formed(kTextM5) && well_formed(kTextOD) &&
              well_formed(kTextDC) && well_formed(kTextDA) && well_formed(kWholeText));

// Several sections share one layout. Lookups go through the menu and stored codes, so the row
// order does not matter.
constexpr IncomeSection kSections[] = {
    {"A ", "A ", "DATOSA", 18, kTextA},    {"B1", "C1", "DATOSC1", 25, kTextC},
    {"B2", "C2", "DATOSC2", 25, kTextC},   {"C ", "B ", "DATOSB", 23, kTextB},
    {"E1", "D1", "DATOSD", 31, kTextD1},   {"E2", "D2", "DATOSD", 31, kTextD1},
    {"E4", "D4", "DATOSD", 31, kTextD4},   {"E5", "D5", "DATOSD", 31, kTextD5},
    {"E6", "D6", "DATOSD6", 30, kTextD6},  {"F1", "E2", "DATOSE", 13, kTextE},
    {"F2", "E3", "DATOSE", 13, kTextE},    {"F3", "E4", "DATOSE", 13, kTextE4},
    {"F4", "E5", "DATOSE", 13, kTextE},    {"G1", "F2", "DATOSH", 29, kTextF},
    {"G2", "F3", "DATOSH", 29, kTextF},    {"G3", "F4", "DATOSH", 29, kTextF},
    {"G4", "F5", "DATOSH", 29, kTextF},    {"I1", "J1", "DATOSJ1", 11, kTextJ1},
    {"I2", "J2", "DATOSJ2", 5, kTextJ2},   {"I3", "J3", "DATOSJ2", 5, kTextJ2},
    {"I4", "J4", "DATOSJ4", 18, kTextJ4},  {"M4", "M4", "DATOSM4", 45, kTextM4},
    {"M5", "M5", "DATOSM5", 30, kTextM5},  {"OD", "OD", "DATOSOD", 30, kTextOD},
    {"DC", "DC", "DATOSOD", 30, kTextDC},  {"DA", "DA", "DATOSOD", 30, kTextDA},
};

// Wealth classes.

constexpr TextPiece kClassA[] = {
    {1, 1, 1, K::kCode, " PNM", "tenure: full, bare, multi-ownership"},
    {2, 2, 1, K::kCode, " HVLO", "use: habitual dwelling, dwelling, premises, other"},
    {3, 3, 20, K::kText, "", "cadastral reference"},
    {4, 23, 37, K::kText, "", "description"},
    {5, 61, 10, K::kNif, "", "tax identification number"},
};
// Tenure is a one-character code at position 1; the rest are plain text pieces.
constexpr TextPiece kClassB[] = {
    {1, 1, 1, K::kCode, " PNM", "tenure: full, bare, multi-ownership"},
    {2, 2, 20, K::kText, "", "text"},
    {3, 22, 11, K::kText, "", "text"},
    {4, 33, 11, K::kText, "", "text"},
    {5, 44, 6, K::kText, "", "text"},
    {6, 50, 6, K::kText, "", "text"},
};
constexpr TextPiece kClassC1[] = {
    {1, 1, 27, K::kText, "", "text"},
    {2, 28, 6, K::kText, "", "text"},
    {3, 34, 20, K::kText, "", "text"},
    {4, 54, 7, K::kKept, "", "not shown, left as loaded"},
};
constexpr TextPiece kClassC2[] = {
    {1, 1, 27, K::kText, "", "text"},
    {2, 28, 6, K::kText, "", "text"},
    {3, 34, 1, K::kCode, " UR", "urban or rural estate"},
    {4, 35, 20, K::kText, "", "text"},
    {5, 55, 6, K::kKept, "", "not shown, left as loaded"},
};
constexpr TextPiece kClassD[] = {
    {1, 1, 38, K::kText, "", "text"},
    {2, 39, 20, K::kText, "", "text"},
};
// Used by most classes, usually with kDescription as the column title.
constexpr TextPiece kClassOne[] = {
    {1, 1, 60, K::kText, "", "description"},
};
// well_formed needs 42 + kUnitsWidth - 1 to stay within 70, so kUnitsWidth can be at most 29 here.
constexpr TextPiece kClassH[] = {
    {1, 1, 40, K::kText, "", "payer"},
    {2, 41, 1, K::kCode, " TV", "temporary, for life"},
    {3, 42, kUnitsWidth, K::kUnits, "", "amount in whole units"},
};
// Starting at 47, the units piece forces kUnitsWidth down to at most 24 for both tables to pass.
constexpr TextPiece kClassK[] = {
    {1, 1, 1, K::kCode, " UDO", "usufruct, right of use, others"},
    {2, 2, 20, K::kText, "", "text"},
    {3, 22, 25, K::kText, "", "text"},
    {4, 47, kUnitsWidth, K::kUnits, "", "amount in whole units"},
};

// The wealth-class layouts are checked at compile time in the same way.
static_assert(well_formed(kClassA) && well_formed(kClassB) && well_formed(kClassC1) && well_formed(kClassC2) &&
              well_formed(kClassD) && well_formed(kClassOne) && well_formed(kClassH) && well_formed(kClassK));

constexpr std::string_view kDescription = "DESCRIPCION";

constexpr WealthClass kClasses[] = {
    {"A ", "A ", "01", 1, "A.- BIENES INMUEBLES DE NATURALEZA URBANA", "", "a ", 1, kClassA},
    {"B ", "B ", "02", 2, "B.- BIENES INMUEBLES DE NATURALEZA RUSTICA", "", "b ", 1, kClassB},
    {"C1", "C1", "A ", 3, "C1.- BIENES AFECTOS ACTIV. EMPRES. PROFES. NO EXENTOS", "", "c1", 2, kClassC1},
    {"C2", "C2", "B ", 4, "C2.- INMUEBLES AFECTOS ACTIV. EMPRES. PROFES. NO EXENTOS", "", "c ", 2, kClassC2},
    {"D ", "C3", "04", 5, "D.- BIENES AFECTOS ACTIV. EMPRES. PROFES. EXENTOS", "", "c ", 2, kClassC2},
    {"E ", "D ", "05", 6, "E.- CUENTAS CORRIENTES, AHORRO Y PLAZO", "", "d ", 1, kClassD},
    {"F1", "E1", "06", 7, "F1.- DEUDA PUBLICA,OBLIGA.,BONOS Y TITULOS NEGOCIABLES", kDescription, "e ", 1,
     kClassOne},
    {"F2", "E2", "07", 8, "F2.- CERTIF.DEPOSITO,PAGARES Y TITULOS NO NEGOCIABLES", kDescription, "e ", 1,
     kClassOne},
    {"G1", "F1", "08", 9, "G1.- PARTICIP. EN SOCIEDADES Y FONDOS INVERS. NEGOCIABLES", kDescription, "e ", 1,
     kClassOne},
    {"G2", "F2", "09", 10, "G2.- PARTICIPACIONES EN OTRAS ENTIDADES NEGOCIABLES", kDescription, "e ", 1, kClassOne},
    {"G3", "F3", "10", 11, "G3.- PARTICIP. SOCIEDADES Y FONDOS INVERS. NO NEGOCIABLES", kDescription, "e ", 1,
     kClassOne},
    {"G4", "F4", "11", 12, "G4.- PARTICIPACIONES EN OTRAS ENTIDADES NO NEGOCIABLES", kDescription, "e ", 1,
     kClassOne},
    {"H2", "F5", "13", 13, "H2.- PARTICIP. EN OTRAS ENTIDADES NO NEGOCIABLES EXENTAS", kDescription, "e ", 1,
     kClassOne},
    {"H1", "F6", "12", 24, "H1.- PARTICIP. EN OTRAS ENTIDADES NEGOCIABLES EXENTAS", kDescription, "e ", 1,
     kClassOne},
    {"I ", "G ", "14", 14, "I.- SEGUROS DE VIDA", "ENTIDAD ASEGURADORA", "e ", 1, kClassOne},
    {"J ", "H ", "15", 15, "J.- RENTAS TEMPORALES O VITALICIAS", "ENTIDAD PAGADORA", "h ", 1, kClassH},
    {"K ", "I ", "16", 16, "K.- JOYAS,PIELES,VEHICULOS,EMBARCACIONES Y AERONAVES", kDescription, "e ", 1,
     kClassOne},
    {"L ", "J ", "17", 17, "L.- OBJETOS DE ARTE Y ANTIGÜEDADES"_cp850, kDescription, "e ", 1, kClassOne},
    {"M ", "K ", "18", 18, "M.- DERECHOS REALES DE USO Y DISFRUTE", "", "k ", 1, kClassK},
    {"N ", "L ", "19", 19, "N.- CONCESIONES ADMINISTRATIVAS", kDescription, "e ", 1, kClassOne},
    {"O ", "M ", "20", 20, "O.- DERECHOS DE PROPIEDAD INTELECTUAL E INDUSTRIAL", kDescription, "e ", 1, kClassOne},
    {"P ", "N ", "21", 21, "P.- OPCIONES CONTRACTUALES", kDescription, "e ", 1, kClassOne},
    {"Q ", "O ", "22", 22, "Q.- DEMAS BIENES Y DERECHOS", kDescription, "e ", 1, kClassOne},
    {"DE", "DE", "24", 23, "DE.- DEUDAS", kDescription, "e ", 1, kClassOne},
};

// The slots in the order of the calculation's arrays.
constexpr std::string_view kSlotOrder = "A B C1C2C3D E1E2F1F2F3F4F5G H I J K L M N O DEF6";

consteval bool slots_agree() {
  // There must be one class per slot and two characters per slot in kSlotOrder.
  if (std::size(kClasses) != std::size_t{kWealthSlots} || kSlotOrder.size() != 2 * std::size_t{kWealthSlots})
    return false;
  for (const WealthClass& c : kClasses)
    if (kSlotOrder.substr(2 * static_cast<std::size_t>(c.slot - 1), 2) != c.stored) return false;
  return true;
}
static_assert(slots_agree());

// A code as two characters: a one-letter code gets its blank; a longer text stays
// as it is and matches no code.
std::string two_chars(std::string_view code) {
  std::string s(code);
  // A one-letter code such as "A" becomes "A ", matching the two-character codes of the tables.
  if (s.size() < 2) s.resize(2, ' ');
  return s;
}

template <class Row, class Key>
const Row* find_by(std::span<const Row> rows, std::string_view code, Key key) {
  // A linear scan that returns the first row whose key matches, or nullptr when none does.
  const std::string c = two_chars(code);
  for (const Row& r : rows)
    if (key(r) == c) return &r;
  return nullptr;
}

// True when the text holds nothing but blanks.
bool blank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

}  // namespace

// ---- Layouts ----------------------------------------------------------------------------

std::vector<std::string> split_by_layout(TextLayout layout, std::string_view texto) {
  std::vector<std::string> pieces;
  pieces.reserve(layout.size());
  for (const TextPiece& p : layout) {
    // Each piece starts as blanks of its own width. A text that ends early leaves the rest blank;
    // for example, a 14-character text gives kTextM4's piece 2 (at 13, width 4) two characters and
    // two blanks.
    std::string piece(static_cast<std::size_t>(p.width), ' ');
    const auto from = static_cast<std::size_t>(p.pos - 1);
    if (from < texto.size()) texto.substr(from, piece.size()).copy(piece.data(), piece.size());
    pieces.push_back(std::move(piece));
  }
  return pieces;
}

std::string pack_by_layout(TextLayout layout, const std::vector<std::string>& pieces) {
  // The result is always kItemTextWidth wide. Pieces go to their positions, not to their place in
  // the list, so kTextB's piece 3 lands in positions 1 and 2.
  std::string text(kItemTextWidth, ' ');
  for (std::size_t i = 0; i < layout.size() && i < pieces.size(); ++i) {
    const TextPiece& p = layout[i];
    // A piece longer than its width is cut. One that is shorter leaves blanks behind it, and
    // pieces beyond the layout are ignored.
    const std::size_t n = std::min(pieces[i].size(), static_cast<std::size_t>(p.width));
    pieces[i].copy(text.data() + (p.pos - 1), n);
  }
  return text;
}

// ---- Income sections --------------------------------------------------------------------

std::span<const IncomeSection> income_sections() { return kSections; }

const IncomeSection* find_section_by_menu(std::string_view menu) {
  return find_by(income_sections(), menu, [](const IncomeSection& s) { return s.menu; });
}

const IncomeSection* find_section(std::string_view stored) {
  return find_by(income_sections(), stored, [](const IncomeSection& s) { return s.stored; });
}

std::vector<std::string> split_text(std::string_view section, std::string_view texto) {
  const IncomeSection* s = find_section(section);
  // A section the table does not know is split as one piece covering the whole text.
  return split_by_layout(s ? s->text : TextLayout(kWholeText), texto);
}

std::string pack_text(std::string_view section, const std::vector<std::string>& pieces) {
  const IncomeSection* s = find_section(section);
  if (!s) {
    std::string text;
    for (const std::string& p : pieces) text += p;
    // Without a layout the pieces are joined and then padded or cut to the text width.
    text.resize(kItemTextWidth, ' ');
    return text;
  }
  // The layout is recognised by the address of its table. When piece 1 of layout B is blank, piece
  // 3 is stored as two blanks.
  if (s->text.data() == kTextB && pieces.size() >= 3 && blank(pieces[0])) {
    std::vector<std::string> without_tenure = pieces;
    without_tenure[2] = "  ";
    return pack_by_layout(s->text, without_tenure);
  }
  return pack_by_layout(s->text, pieces);
}

// ---- Wealth classes ---------------------------------------------------------------------

std::span<const WealthClass> wealth_classes() { return kClasses; }

const WealthClass* find_wealth_class(std::string_view stored) {
  return find_by(wealth_classes(), stored, [](const WealthClass& c) { return c.stored; });
}

const WealthClass* find_wealth_class_by_menu(std::string_view menu) {
  return find_by(wealth_classes(), menu, [](const WealthClass& c) { return c.menu; });
}

// Maps a menu code to its stored code, for example "D " to "C3". A code that is not a class comes
// back unchanged.
std::string F_ADAPPA(std::string_view menu) {
  const WealthClass* c = find_wealth_class_by_menu(menu);
  return std::string(c ? c->stored : menu);
}

// The reverse of F_ADAPPA: a stored code goes back to its menu code, and an unknown code is
// returned as given.
std::string F_DEVUPA(std::string_view stored) {
  const WealthClass* c = find_wealth_class(stored);
  return std::string(c ? c->menu : stored);
}

// "1", "2" and "3" choose the title, the column title or the third text of the class. An unknown
// class or selector gives an empty view.
std::string_view F_TITULPAT(std::string_view stored, std::string_view what) {
  const WealthClass* c = find_wealth_class(stored);
  if (!c) return {};
  if (what == "1") return c->title;
  if (what == "2") return c->column_title;
  if (what == "3") return c->official;
  return {};
}

int wealth_class_slot(std::string_view stored) {
  const WealthClass* c = find_wealth_class(stored);
  // Slot 0 for any code that is not a wealth class, which wealth_base uses to skip such items.
  return c ? c->slot : 0;
}

bool is_wealth_class(std::string_view stored) { return find_wealth_class(stored) != nullptr; }

// ---- Values kept in a form of their own ---------------------------------------------------

xb::Decimal date_to_amount(xb::Date date) { return xb::Decimal(xb::offset_2015(date)); }

// Reads back an amount stored by date_to_amount.
xb::Date amount_to_date(const xb::Decimal& amount) {
  return xb::from_offset_2015(static_cast<long>(amount.to_int()));
}

std::string units_text(const xb::Decimal& amount, bool blank_when_zero) {
  // A zero amount can be shown as kUnitsWidth blanks. Otherwise the amount is formatted to that
  // width with no decimals.
  if (blank_when_zero && amount.is_zero()) return std::string(kUnitsWidth, ' ');
  return xb::str(amount, kUnitsWidth, 0);
}

// Reads back a text written by units_text.
xb::Decimal units_value(std::string_view text) { return xb::val(text); }

}  // namespace app

// The layout checks of the family, item and rate tables: a checker that looks
// for a field by number or by name and compares its type with what the program
// expects, collecting every mismatch; also the one-field layout of the lists of
// prepared import files.
#include "app/data/table_layouts.hpp"

#include <map>
#include <string>
#include <utility>

namespace app {

namespace {

// Zero stands for "any width" in Expect::width, and matches_type skips the width comparison when
// it sees it.
constexpr int kAnyWidth = 0;
// Decimals need a sentinel below zero because 0 decimals is a real requirement: {"RENTANUM", 'N',
// 3, 0} must reject N 3,1.
constexpr int kAnyDecimals = -1;
// Amounts hold 9,999,999,999.99 and negatives; the import files carry 13 characters.
constexpr int kAmountMinWidth = 13;

// One expected field. Aggregate initialisation leaves the later members at their defaults, so
// {"DECLANOM", 'C', 35} accepts any decimals and sets no minimum width.
struct Expect {
  std::string name;
  char type;
  int width = kAnyWidth;        // exact width; kAnyWidth: any
  int decimals = kAnyDecimals;  // exact decimals; kAnyDecimals: any
  // A lower bound checked even when width is kAnyWidth; 0 imposes nothing.
  int min_width = 0;
};

// Numeric, any width of at least 13, exactly 2 decimals: N 15,2 passes, while N 12,2 and N 13,3
// fail.
Expect amount(std::string name) { return {std::move(name), 'N', kAnyWidth, 2, kAmountMinWidth}; }

// "N 13,2", "C 15", "N,2": the type with what is fixed of width and decimals.
std::string describe_type(const Expect& e) {
  // Examples: amount("X") gives "N,2 (at least 13 wide)"; {"RENTANUM", 'N', 3, 0} gives "N 3",
  // since zero decimals are not shown.
  std::string s(1, e.type);
  if (e.width != kAnyWidth) s += " " + std::to_string(e.width);
  if (e.decimals > 0) s += "," + std::to_string(e.decimals);
  if (e.min_width > 0) s += " (at least " + std::to_string(e.min_width) + " wide)";
  return s;
}

std::string describe(const xb::FieldDesc& f) {
  // Describes the field as found, name included, for example "RENTANUM N 3"; decimals appear only
  // when positive.
  std::string s = f.name + " " + f.type + " " + std::to_string(f.width);
  if (f.decimals > 0) s += "," + std::to_string(f.decimals);
  return s;
}

// All four conditions must hold; an Expect with any width, any decimals and no minimum reduces to
// a comparison of the type letter.
bool matches_type(const Expect& e, const xb::FieldDesc& f) {
  return f.type == e.type && (e.width == kAnyWidth || f.width == e.width) &&
         (e.decimals == kAnyDecimals || f.decimals == e.decimals) && f.width >= e.min_width;
}

std::string what_it_must_be(const Expect& e) { return e.name + " " + describe_type(e); }

// Holds the field list, a name-to-number index built once in the constructor, and the problems in
// the order the check_* functions find them; take() hands them back.
class Checker {
 public:
  explicit Checker(const std::vector<xb::FieldDesc>& fields) : fields_(fields) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
      // emplace keeps the first field of a name, so with X at fields 5 and 9 the problem is filed
      // under 9 ("already field 5") and every later lookup of X sees field 5.
      auto [it, fresh] = by_name_.emplace(fields[i].name, static_cast<int>(i) + 1);
      if (!fresh)
        problem(static_cast<int>(i) + 1, "the name " + fields[i].name + " is already field " +
                                             std::to_string(it->second));
    }
  }

  int count() const { return static_cast<int>(fields_.size()); }
  // Takes a 1-based number; callers check n <= count() first, and n is assumed to be at least 1.
  const xb::FieldDesc& field(int n) const { return fields_[static_cast<std::size_t>(n - 1)]; }

  void problem(int field, std::string message) { problems_.push_back({field, std::move(message)}); }

  // Field `n` is `e` (name and type).
  void at(int n, const Expect& e, std::string_view why) {
    // A field beyond the end is filed under 0 because no such field exists to attach it to.
    if (n > count()) {
      problem(0, "field " + std::to_string(n) + " should be " + what_it_must_be(e) + " (" + std::string(why) +
                     "); the table has " + std::to_string(count()) + " fields");
      return;
    }
    const xb::FieldDesc& f = field(n);
    // A wrong name and a wrong type give one message, which shows the whole field as found.
    if (f.name != e.name || !matches_type(e, f))
      problem(n, "field " + std::to_string(n) + " is " + describe(f) + "; " + std::string(why) + " need " +
                     what_it_must_be(e) + " there");
  }

  // A field named e.name of e's type, anywhere (or among fields first..last).
  void named(const Expect& e, std::string_view why, int first = 1, int last = 0) {
    auto it = by_name_.find(e.name);
    if (it == by_name_.end()) {
      problem(0, "there is no field " + e.name + " (" + std::string(why) + ")");
      return;
    }
    // With duplicate names this is the first occurrence, as indexed by the constructor.
    const int n = it->second;
    const xb::FieldDesc& f = field(n);
    if (!matches_type(e, f))
      problem(n, "field " + std::to_string(n) + " is " + describe(f) + "; " + std::string(why) + " need " +
                     what_it_must_be(e));
    // Checked apart from the type, so one field can earn two problems; last == 0 leaves the upper
    // end open.
    if (n < first || (last > 0 && n > last))
      problem(n, "field " + e.name + " is field " + std::to_string(n) + "; it belongs among fields " +
                     std::to_string(first) + " to " + std::to_string(last));
  }

  // Field `n` has e's type, whatever its name.
  void typed(int n, const Expect& e, std::string_view why) {
    // Ignores the name, for fields whose names the program never relies on.
    if (n > count()) return;  // reported by the field count
    if (!matches_type(e, field(n)))
      problem(n, "field " + std::to_string(n) + " is " + describe(field(n)) + "; " + std::string(why) + " need " +
                     describe_type(e));
  }

  // The field named `name` is not among fields first..last.
  void outside(std::string_view name, int first, int last, std::string_view why) {
    auto it = by_name_.find(std::string(name));
    // A missing name yields nothing here; named() is the check that reports absence.
    if (it != by_name_.end() && it->second >= first && it->second <= last)
      problem(it->second, std::string(name) + " is field " + std::to_string(it->second) + "; fields " +
                              std::to_string(first) + " to " + std::to_string(last) + " are " + std::string(why));
  }

  // Moves the list out, so a Checker yields its problems once.
  std::vector<LayoutProblem> take() { return std::move(problems_); }

 private:
  // A reference: the Checker must not outlive the vector it was built from, which the check_*
  // functions ensure by keeping it local.
  const std::vector<xb::FieldDesc>& fields_;
  // Exact, case-sensitive name comparison.
  std::map<std::string, int> by_name_;
  std::vector<LayoutProblem> problems_;
};

// numbered("HIJO", 2, "DNI") gives "HIJO2DNI".
std::string numbered(std::string_view prefix, int n, std::string_view suffix) {
  return std::string(prefix) + std::to_string(n) + std::string(suffix);
}

}  // namespace

// Built on first call and shared afterwards; the views refer to string literals.
const std::vector<std::string_view>& lista15_result_amounts() {
  static const std::vector<std::string_view> names{
      "CUOTA",    "BASEREN",  "BASEGEN",  "GANAGEN",  "REDULIM",  "REDULIQ",   "GANAESP",   "BASEESP",
      "ANUHIJOS", "RETENCION", "PENSIEXE", "TIPOMED",  "CUOTAREN", "CUOTAEFE",  "CUOTALIQ",  "CUOTAEXT",
      "BASEEXT",  "BASEPAT",  "BASENO",   "BASECEU",  "CUOTAPAT", "NUMERICO",  "PATGENER",  "PATDIVIR",
      "PATCUOTR", "BIENCAT",  "BIENVAL",  "IMPOPAT",  "BIENEXTR", "BASAHORRO", "CUOAHORRO"};
  return names;
}

const std::vector<std::string_view>& lista15_result_flags() {
  static const std::vector<std::string_view> names{"OBLDEC", "PATOBLIG", "SUSPENDE", "FRACCIONAR"};
  return names;
}

std::vector<LayoutProblem> check_lista15_layout(const std::vector<xb::FieldDesc>& fields) {
  Checker c(fields);
  // The checks go on after this, so every numbered field that falls beyond the end is also listed.
  if (c.count() < kLista15MinFields)
    c.problem(0, "the table has " + std::to_string(c.count()) + " fields; a family table of the year has at least " +
                     std::to_string(kLista15MinFields) + " (fewer marks last year's table)");

  // Named fields, read and written by name.
  const Expect named[] = {
      {"RENTANUM", 'N', 3, 0},  {"DECLANUM", 'N', 1, 0},  {"DECLANOM", 'C', 35},  {"DECLADNI", 'C', 10},
      {"DECLACLA", 'C', 1},     {"DECLAANO", 'N', 4, 0},  {"DECLADIS", 'C', 1},   {"DECLACEU", 'C', 1},
      {"DECLAEXT", 'C', 1},     {"DECLAASI", 'C', 1},     {"COMUNIDAD", 'N', 2, 0}, {"DELEG", 'C', 20},
      {"ADMIN", 'C', 20},       {"CODIGADM", 'C', 5},     {"PERIODO", 'D', 8},    {"DIAS", 'N', kAnyWidth, 0},
      {"REGIMMAT", 'C', 1},     {"CODIGVIA", 'C', 5},     {"NOMBRVIA", 'C', 30},  {"NUMERVIA", 'C', 7},
      {"ESCALVIA", 'C', 2},     {"PISOVIA", 'C', 2},      {"PUERTVIA", 'C', 2},   {"TELEFONO", 'C', 10},
      {"CODIGPOS", 'C', 5},     {"MUNIC", 'C', 18},       {"PROVI", 'C', 18},     {"CONYUCLA", 'C', 1},
      {"CONYUDNI", 'C', 10},    {"CONYUNOM", 'C', 35},    {"CONYUANO", 'N', 4, 0}, {"CONYUDIS", 'C', 1},
      {"CONYUCEU", 'C', 1},     {"REPRESDNI", 'C', 10},   {"REPRESNOM", 'C', 35}, {"CUSTODNIF", 'C', 10},
      {"CUSTODNOM", 'C', 35},   {"CARACTER", 'C', 2},     {"ELEDECLAR", 'C', 1},  {"RENIMPRES", 'C', 2},
      {"PATIMPRES", 'C', 2},    {"TIPDECLAR", 'C', 1},    {"REVISADO", 'C', 1},   {"PAIS", 'N', kAnyWidth, 0},
  };
  // Looked up by name anywhere in the table, with no position range.
  for (const Expect& e : named) c.named(e, "the screens");
  for (std::string_view name : lista15_result_amounts()) c.named(amount(std::string(name)), "the stored results");
  for (std::string_view name : lista15_result_flags()) c.named({std::string(name), 'C', 1}, "the stored results");

  // Fields reached by number.
  const std::string_view why = "the cover screens";
  const Expect child[kChildFieldCount] = {{"CLA", 'C', 1}, {"DNI", 'C', 10}, {"NOM", 'C', 35}, {"PAR", 'C', 5},
                                          {"FAM", 'C', 1},  {"DIS", 'C', 1},  {"CON", 'C', 1},  {"CEU", 'C', 1}};
  // child_field(n, k) = 33 + 8(n − 1) + k; child 2's DNI (k = 1) is field 42 and must be HIJO2DNI
  // C 10.
  for (int n = 1; n <= 6; ++n)
    for (int k = 0; k < kChildFieldCount; ++k) {
      const Expect& e = child[k];
      c.at(child_field(n, k), {numbered("HIJO", n, e.name), e.type, e.width, e.decimals}, why);
    }
  const Expect relative[kRelativeFieldCount] = {{"DNI", 'C', 10}, {"NOM", 'C', 35}, {"PAR", 'C', 5},
                                                {"FAM", 'C', 1},  {"DIS", 'C', 1},  {"CON", 'C', 1},
                                                {"RED", 'N', 1, 0}};
  // Relative 3's RED (k = 6) is field 81 + 14 + 6 = 101, which must be OTRO3RED N 1,0.
  for (int n = 1; n <= 4; ++n)
    for (int k = 0; k < kRelativeFieldCount; ++k) {
      const Expect& e = relative[k];
      c.at(relative_field(n, k), {numbered("OTRO", n, e.name), e.type, e.width, e.decimals}, why);
    }
  // Person blocks: the third field is never written by the cover screens, so only its name is fixed.
  const Expect block[kChildBlockFieldCount] = {
      {"SEX", 'C', 1}, {"NAC", 'D', 8}, {"PAI", 'N', 3, 0}, {"CAM", 'C', 1}, {"PRI", 'C', 1},
      {"REC", 'C', 1}, {"CER", 'C', 1}, {"BOR", 'C', 1},    {"ADO", 'D', 8}, {"FAL", 'D', 8}};
  for (int p = 1; p <= 8; ++p) {
    // Persons 3 to 8 are children 1 to 6, hence HIJO with p − 2.
    const std::string prefix = p == 1 ? "DECLA" : p == 2 ? "CONYU" : numbered("HIJO", p - 2, "");
    // The declarant and the spouse use only the first eight entries of block, without ADO and FAL.
    const int size = p <= 2 ? 8 : kChildBlockFieldCount;
    for (int k = 0; k < size; ++k)
      c.at(person_block_field(p) + k, {prefix + block[k].name, block[k].type, block[k].width, block[k].decimals},
           why);
    // Person 2's country is field 242, CONYUPAIC C 3.
    c.at(country_field(p), {prefix + "PAIC", 'C', 3}, why);
  }
  const Expect relative_block[kRelativeBlockFieldCount] = {
      {"NAC", 'D', 8}, {"ADO", 'D', 8}, {"FAL", 'D', 8}, {"NIV", 'C', 1}};
  for (int n = 1; n <= 4; ++n)
    for (int k = 0; k < kRelativeBlockFieldCount; ++k) {
      const Expect& e = relative_block[k];
      // Relative 2's block is fields 189 to 192, OTRO2NAC to OTRO2NIV.
      c.at(relative_block_field(n) + k, {numbered("OTRO", n, e.name), e.type, e.width, e.decimals}, why);
    }
  return c.take();
}

std::vector<LayoutProblem> check_renta15_layout(const std::vector<xb::FieldDesc>& fields) {
  Checker c(fields);
  if (c.count() < kRenta15MinFields)
    c.problem(0, "the table has " + std::to_string(c.count()) + " fields; the amounts need fields 11 to " +
                     std::to_string(kRenta15MinFields));
  const std::string_view why = "the item screens";
  const Expect named[] = {{"RENTANUM", 'N', 3, 0}, {"DECLANUM", 'N', 1, 0}, {"APARTADO", 'C', 2},
                          {"ELEMENTO", 'N', 3, 0}, {"CLAVE", 'C', 2},       {"TEXTO", 'C', 70},
                          amount("VALOR"),         amount("VALORANT")};
  // The named fields must lie within fields 1 to 10, clear of the amounts that start at field 11.
  for (const Expect& e : named) c.named(e, why, 1, kValorFieldBase);
  // Amount n at field 10 + n: VALOR1 is field 11 and VALOR45 field 55, each held to the amount
  // layout.
  for (int n = 1; n <= kValorCount; ++n)
    c.at(valor_field(n), amount(numbered("VALOR", n, "")), "the amounts addressed by field number");
  return c.take();
}

std::vector<LayoutProblem> check_rentabla_layout(const std::vector<xb::FieldDesc>& fields) {
  Checker c(fields);
  // 11 + 7 − 1 = 17, the last yield field.
  const int last = kModuleYieldFirstField + kModuleCount - 1;
  if (c.count() < last)
    c.problem(0, "the table has " + std::to_string(c.count()) + " fields; the modules need fields " +
                     std::to_string(kModuleNameFirstField) + " to " + std::to_string(last));
  for (int n = 0; n < kModuleCount; ++n) {
    // Module names may be anything, but each must be exactly 15 characters wide.
    c.typed(kModuleNameFirstField + n, {"", 'C', kModuleNameWidth}, "the module names");
    c.typed(kModuleYieldFirstField + n, {"", 'N', kAnyWidth, 2}, "the module yields");
  }
  const std::string_view why = "the activity screens";
  c.named({"CLAVE", 'C'}, why);
  // IAE may have any width of at least 6.
  c.named({"IAE", 'C', kAnyWidth, kAnyDecimals, 6}, why);
  c.named({"EXCESO", 'N', kAnyWidth, 2}, why);
  // These three may sit anywhere except fields 4 to 17, which belong to the modules.
  for (std::string_view name : {"CLAVE", "IAE", "EXCESO"})
    c.outside(name, kModuleNameFirstField, last, "the modules'");
  return c.take();
}

const std::vector<xb::FieldDesc>& prepared_list_fields() {
  // A single character field, 40 wide, with no decimals.
  static const std::vector<xb::FieldDesc> fields{{"TEXTO", 'C', 40, 0}};
  return fields;
}

}  // namespace app

/*
 * Turns settings given to builders into records of LISTA15 and RENTA15 in a data folder.
 * FamilyBuilder and ItemBuilder only collect settings, converting texts to code page 850 as they
 * are given. OfficeBuilder::build installs and opens the tables, checks every setting against the
 * type, width and decimals of its field, and gathers every problem before it writes anything. Only
 * when none is found does it append the records, raise the RENTEXTO family counter, commit, and
 * empty the builders, so that a later build writes only what was added since. write_rate_table
 * creates a RENTABLA file on its own, using the layout read from the shipped source.
 */
#include "support/office_builder.hpp"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <optional>
#include <set>
#include <stdexcept>
#include <tuple>

#include "app/data/screen_texts.hpp"
#include "app/data/shipped_data.hpp"
#include "app/data/table_layouts.hpp"
#include "app/shell/tables.hpp"
#include "xbase/cp850/cp850.hpp"
#include "xbase/num/format.hpp"
#include "xbase/num/strings.hpp"
#include "support/shipped_files.hpp"
#include "support/temp_dir.hpp"
#include "xbase/dbf/table.hpp"
#include "xbase/workarea/work_areas.hpp"

namespace test_support {

namespace {

// family() rejects numbers above this; it also fits the three characters the family counter is
// written with in build().
constexpr long kHighestFamily = 998;
// Children are numbered 1 to 6 and become persons 3 to 8.
constexpr int kChildren = 6;
// The highest DECLANUM an item may name: the declarant, the spouse and six children.
constexpr int kLastPerson = 8;

// Field names may be given in any case, so they are upper-cased before they are compared with
// RENTANUM, DECLANUM, APARTADO and ELEMENTO; the unsigned char cast keeps code page 850 bytes
// above 127 valid for toupper.
std::string upper_name(std::string_view field) {
  std::string out(field);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// ---- Settings checked against a table ----------------------------------------------------

struct Resolved {
  // 1-based field number from field_number; never 0, because resolve returns nothing when the
  // field is missing.
  int field = 0;
  // The checked value, in the same alternative that write() later stores.
  std::variant<std::string, xb::Decimal, xb::Date> value;
};

// `setting` as a value of its field in `area`'s table; a problem (prefixed by
// `where`) added instead when it has no such field or the value does not fit it.
std::optional<Resolved> resolve(const xb::WorkArea& area, const FieldSetting& setting, const std::string& where,
                                std::vector<std::string>& problems) {
  const std::string table = area.alias();
  // field_number returns 0 for a name the table lacks, which is reported as a missing field.
  const int n = area.field_number(setting.field);
  if (n == 0) {
    problems.push_back(where + ": " + table + " has no field " + setting.field);
    return std::nullopt;
  }
  const xb::FieldDesc& f = area.table().field(n);
  // The field as shown in messages, for example "NAME N(12,2)" for a numeric field 12 wide with 2
  // decimals; only N fields show decimals.
  const std::string field = f.name + " " + f.type + "(" + std::to_string(f.width) +
                            (f.type == 'N' ? "," + std::to_string(f.decimals) : std::string()) + ")";
  // Returns nullopt, so that each branch can return problem(...) as its empty result after
  // recording the message.
  auto problem = [&](const std::string& what) {
    problems.push_back(where + ": " + field + ": " + what);
    return std::nullopt;
  };
  // Two checks: rounding to the field's decimals must not change the value (3.125 in a 2-decimal
  // field rounds to 3.13 and is refused), and the text formatted at the field's width must hold no
  // '*', which this code takes as overflow.
  auto number = [&](const xb::Decimal& v) -> std::optional<Resolved> {
    if (v.round(f.decimals) != v) return problem(v.to_string() + " has more decimals than the field");
    if (xb::str(v, f.width, f.decimals).find('*') != std::string::npos)
      return problem(v.to_string() + " does not fit the field");
    return Resolved{n, v};
  };
  switch (f.type) {
    case 'C':
      if (const auto* text = std::get_if<std::string>(&setting.value)) {
        // The text is already code page 850, one byte per character, so its size is the width it
        // takes in the field.
        if (text->size() > static_cast<std::size_t>(f.width))
          return problem("\"" + xb::cp850::to_utf8(*text) + "\" is longer than the field");
        return Resolved{n, *text};
      }
      return problem("a text field takes a text");
    case 'N':
      // Text given through set() for a numeric field is parsed only here, at build time; the item
      // valor overloads parse theirs when they are called.
      if (const auto* text = std::get_if<std::string>(&setting.value)) {
        const std::optional<xb::Decimal> v = xb::Decimal::parse(*text);
        if (!v) return problem("\"" + xb::cp850::to_utf8(*text) + "\" is not a plain decimal number");
        return number(*v);
      }
      if (const auto* v = std::get_if<xb::Decimal>(&setting.value)) return number(*v);
      return problem("a numeric field takes a number");
    case 'D':
      // Dates are accepted only as xb::Date; a text for a date field is refused, not parsed.
      if (const auto* d = std::get_if<xb::Date>(&setting.value)) return Resolved{n, *d};
      return problem("a date field takes an xb::Date");
    // Any other field type, such as logical or memo, is refused.
    default:
      return problem("the builder writes only text, numeric and date fields");
  }
}

void write(xb::WorkArea& area, const Resolved& r) {
  // Dispatches on the variant's alternative; with three alternatives, a value that is neither text
  // nor number is a date.
  if (const auto* text = std::get_if<std::string>(&r.value)) {
    area.set_text(r.field, *text);
  } else if (const auto* number = std::get_if<xb::Decimal>(&r.value)) {
    area.set_number(r.field, *number);
  } else {
    area.set_date(r.field, std::get<xb::Date>(r.value));
  }
}

// Appends a blank record to `area`, current and locked.
void append(xb::WorkArea& area) {
  // Runs only while writing, after every check has passed, so the records appended before the
  // failure stay in the table.
  if (!area.append_blank())
    throw std::runtime_error("another station holds the append lock of " + area.alias() + ": nothing more written");
}

// For example, (7, 0) gives "family 7 (family record)" and (7, 2) gives "family 7, person 2".
std::string family_where(long family, int declanum) {
  return "family " + std::to_string(family) +
         (declanum == 0 ? " (family record)" : ", person " + std::to_string(declanum));
}

}  // namespace

// ---- Conversions -------------------------------------------------------------------------

std::string to_cp850(std::string_view utf8, std::string_view what) {
  // Fails when a character has no code page 850 byte or the UTF-8 is broken; the builder call
  // throws at once, not at build().
  const xb::cp850::FromUtf8 converted = xb::cp850::from_utf8(utf8);
  if (!converted.exact())
    throw std::invalid_argument(std::string(what) + ": \"" + std::string(utf8) +
                                "\" holds a character that code page 850 lacks, or broken UTF-8");
  return converted.text;
}

xb::Decimal amount(std::string_view text, std::string_view what) {
  const std::optional<xb::Decimal> v = xb::Decimal::parse(text);
  // Blank text is refused whatever parse returns, so an amount must have visible digits.
  if (!v || xb::rtrim(text).empty())
    throw std::invalid_argument(std::string(what) + ": \"" + std::string(text) + "\" is not an amount (\"21500.00\")");
  return *v;
}

// ---- FamilyBuilder -------------------------------------------------------------------------

FamilyBuilder& FamilyBuilder::declarant(std::string_view name, std::string_view nif) {
  // The declarant always files; calling this again replaces the earlier declarant.
  declarant_ = {to_cp850(name, "declarant's name"), to_cp850(nif, "declarant's NIF"), true};
  // Lets problems() report a family built without ever naming a declarant.
  has_declarant_ = true;
  return *this;
}

FamilyBuilder& FamilyBuilder::spouse(std::string_view name, std::string_view nif, bool files) {
  // Replaces any earlier spouse; a spouse who does not file still fills the CONYU* fields but gets
  // no person record.
  spouse_ = Person{to_cp850(name, "spouse's name"), to_cp850(nif, "spouse's NIF"), files};
  return *this;
}

FamilyBuilder& FamilyBuilder::spouse_not_named(std::string_view name, std::string_view nif) {
  spouse(name, nif, true);
  // Set after spouse() because spouse() leaves this flag untouched; a later spouse() call
  // therefore keeps the spouse unnamed.
  spouse_named_ = false;
  return *this;
}

FamilyBuilder& FamilyBuilder::child(int n, std::string_view name, bool files, std::string_view nif) {
  // Checked at call time; giving the same n again replaces that child.
  if (n < 1 || n > kChildren)
    throw std::invalid_argument("family " + std::to_string(number_) + ": child " + std::to_string(n) +
                                " is not one of the children 1 to 6");
  // Keyed by child number, so persons() and records() list children in ascending order.
  children_[n] = {to_cp850(name, "child's name"), to_cp850(nif, "child's NIF"), files};
  return *this;
}

FamilyBuilder& FamilyBuilder::region(const xb::Decimal& code) {
  // Used for COMUNIDAD in the family record and in every person record.
  region_ = code;
  return *this;
}

FamilyBuilder& FamilyBuilder::set(std::string_view field, std::string_view utf8_text) {
  // The field name is kept as given and checked only in build(). Settings follow the defaults in
  // records() and are written in order, so the last value for a field wins.
  family_settings_.push_back({std::string(field), to_cp850(utf8_text, field)});
  return *this;
}
FamilyBuilder& FamilyBuilder::set(std::string_view field, const xb::Decimal& number) {
  family_settings_.push_back({std::string(field), number});
  return *this;
}
FamilyBuilder& FamilyBuilder::set(std::string_view field, const xb::Date& date) {
  family_settings_.push_back({std::string(field), date});
  return *this;
}

FamilyBuilder& FamilyBuilder::set_person(int declanum, std::string_view field, std::string_view utf8_text) {
  // declanum is not checked here; problems() reports settings for any person who has no record.
  person_settings_[declanum].push_back({std::string(field), to_cp850(utf8_text, field)});
  return *this;
}
FamilyBuilder& FamilyBuilder::set_person(int declanum, std::string_view field, const xb::Decimal& number) {
  person_settings_[declanum].push_back({std::string(field), number});
  return *this;
}
FamilyBuilder& FamilyBuilder::set_person(int declanum, std::string_view field, const xb::Date& date) {
  person_settings_[declanum].push_back({std::string(field), date});
  return *this;
}

// Person 1 always; 2 only for a filing spouse; child n as n + 2. For example, a filing spouse with
// children 1 and 3 filing and child 2 not filing gives {1, 2, 3, 5}.
std::vector<int> FamilyBuilder::persons() const {
  std::vector<int> out{1};
  if (spouse_ && spouse_->files) out.push_back(2);
  for (const auto& [n, child] : children_) {
    if (child.files) out.push_back(n + 2);
  }
  return out;
}

// Reports a missing declarant, or one whose name is blank after right-trimming, and any set_person
// for a number outside persons().
std::vector<std::string> FamilyBuilder::problems() const {
  std::vector<std::string> out;
  const std::string where = "family " + std::to_string(number_);
  if (!has_declarant_ || xb::rtrim(declarant_.name).empty()) out.push_back(where + ": no declarant given");
  const std::vector<int> filing = persons();
  std::string with_record;
  // Joins the filing persons as "1, 2, 5" for the message.
  for (int p : filing) with_record += (with_record.empty() ? "" : ", ") + std::to_string(p);
  for (const auto& [declanum, settings] : person_settings_) {
    if (std::ranges::find(filing, declanum) == filing.end())
      out.push_back(where + ": set_person(" + std::to_string(declanum) + ", ...) for a person without a record" +
                    " (persons who file: " + with_record + ")");
  }
  return out;
}

std::vector<std::pair<int, std::vector<FieldSetting>>> FamilyBuilder::records() const {
  const std::string none;
  // A spouse appears in the CONYU* fields only when one was given and spouse_not_named was not
  // used.
  const bool named = spouse_ && spouse_named_;
  // " " when no spouse is named, "+" for a spouse who files, "-" for one who does not.
  const std::string conyucla = !named ? " " : spouse_->files ? "+" : "-";
  const std::string conyudni = named ? spouse_->nif : none;
  const std::string conyunom = named ? spouse_->name : none;

  std::vector<FieldSetting> family = {
      {"DECLACLA", std::string("+")},
      {"DECLADNI", declarant_.nif},
      {"DECLANOM", declarant_.name},
      {"COMUNIDAD", region_},
      {"PERIODO", xb::Date::from_ymd(2015, 12, 31)},
      {"DIAS", xb::Decimal(365)},
      {"CONYUCLA", conyucla},
      {"CONYUDNI", conyudni},
      {"CONYUNOM", conyunom},
      {"CARACTER", std::string("  ")},
      {"ELEDECLAR", std::string(" ")},
      {"RENIMPRES", std::string("- ")},
      {"PATIMPRES", std::string("  ")},
  };
  // Every child given gets its HIJOn fields, whether or not the child files.
  for (const auto& [n, child] : children_) {
    const std::string prefix = "HIJO" + std::to_string(n);
    family.push_back({prefix + "CLA", std::string(child.files ? "+" : "-")});
    family.push_back({prefix + "DNI", child.nif});
    family.push_back({prefix + "NOM", child.name});
  }
  // Appended after the defaults so that, written in order, the family's own settings overwrite
  // them.
  family.insert(family.end(), family_settings_.begin(), family_settings_.end());

  std::vector<std::pair<int, std::vector<FieldSetting>>> out;
  // DECLANUM 0 comes first; build() appends the records in this order.
  out.emplace_back(0, std::move(family));
  for (int p : persons()) {
    std::vector<FieldSetting> person;
    if (p == 1) {
      // The declarant carries the same CONYU* values as the family record, so an unnamed spouse
      // leaves them blank here too.
      person = {{"DECLADNI", declarant_.nif}, {"DECLANOM", declarant_.name}, {"COMUNIDAD", region_},
                {"CONYUCLA", conyucla},       {"CONYUDNI", conyudni},       {"CONYUNOM", conyunom}};
    } else if (p == 2) {
      // Reached only when the spouse files, since persons() lists 2 only then, so spouse_ is set.
      person = {{"DECLADNI", spouse_->nif},        {"DECLANOM", spouse_->name},        {"COMUNIDAD", region_},
                {"CONYUCLA", std::string("+")}, {"CONYUDNI", declarant_.nif}, {"CONYUNOM", declarant_.name}};
    } else {
      // p - 2 is the child number; at() always finds it because persons() lists only children who
      // are present.
      const Person& child = children_.at(p - 2);
      person = {{"DECLADNI", child.nif}, {"DECLANOM", child.name}, {"COMUNIDAD", region_}};
    }
    // Person settings follow the defaults so that they overwrite them when written.
    if (auto it = person_settings_.find(p); it != person_settings_.end())
      person.insert(person.end(), it->second.begin(), it->second.end());
    out.emplace_back(p, std::move(person));
  }
  return out;
}

// ---- ItemBuilder ---------------------------------------------------------------------------

ItemBuilder& ItemBuilder::clave(std::string_view code) { return set("CLAVE", code); }
// Goes through set(), so the text is converted to code page 850 at once.
ItemBuilder& ItemBuilder::texto(std::string_view utf8_text) { return set("TEXTO", utf8_text); }
ItemBuilder& ItemBuilder::elemento(long n) {
  // Kept apart from the settings; build() refuses ELEMENTO given through set().
  elemento_ = n;
  return *this;
}
ItemBuilder& ItemBuilder::valor(const xb::Decimal& v) { return set("VALOR", v); }
// Text amounts are parsed at call time through amount(), so a bad amount throws at this call.
ItemBuilder& ItemBuilder::valor(std::string_view v) { return set("VALOR", amount(v, "VALOR")); }
ItemBuilder& ItemBuilder::valorant(const xb::Decimal& v) { return set("VALORANT", v); }
ItemBuilder& ItemBuilder::valorant(std::string_view v) { return set("VALORANT", amount(v, "VALORANT")); }
// Writes field VALORn; for example valor(2, ...) sets VALOR2, and whether the field exists is
// checked at build().
ItemBuilder& ItemBuilder::valor(int n, const xb::Decimal& v) { return set("VALOR" + std::to_string(n), v); }
ItemBuilder& ItemBuilder::valor(int n, std::string_view v) {
  const std::string field = "VALOR" + std::to_string(n);
  return set(field, amount(v, field));
}
ItemBuilder& ItemBuilder::set(std::string_view field, std::string_view utf8_text) {
  // Settings are written in call order, so a later setting of the same field wins.
  settings_.push_back({std::string(field), to_cp850(utf8_text, field)});
  return *this;
}
ItemBuilder& ItemBuilder::set(std::string_view field, const xb::Decimal& number) {
  settings_.push_back({std::string(field), number});
  return *this;
}
ItemBuilder& ItemBuilder::set(std::string_view field, const xb::Date& date) {
  settings_.push_back({std::string(field), date});
  return *this;
}

// ---- OfficeBuilder -------------------------------------------------------------------------

FamilyBuilder& OfficeBuilder::family(long number) {
  // Numbers outside 1 to 998 throw at once.
  if (number < 1 || number > kHighestFamily)
    throw std::invalid_argument("family " + std::to_string(number) + ": family numbers go from 1 to 998");
  // A number asked for again returns the same builder, so settings accumulate.
  for (FamilyBuilder& f : families_) {
    if (f.number() == number) return f;
  }
  // deque::emplace_back keeps the references handed out earlier valid.
  return families_.emplace_back(number);
}

ItemBuilder& OfficeBuilder::item(long family, int declanum, std::string_view apartado) {
  // 0 is an item held in common; 1 to 8 are persons.
  if (declanum < 0 || declanum > kLastPerson)
    throw std::invalid_argument("item of family " + std::to_string(family) + ": person " + std::to_string(declanum) +
                                " is not 0 (held in common) or a person 1 to 8");
  std::string code = to_cp850(apartado, "APARTADO");
  // The length is counted in code page 850 bytes, after conversion.
  if (code.size() > 2)
    throw std::invalid_argument("item of family " + std::to_string(family) + ": APARTADO \"" +
                                std::string(apartado) + "\" is longer than two characters");
  // Padded to two characters, so "A" is stored as "A ".
  return items_.emplace_back(family, declanum, xb::padr(code, 2));
}

void OfficeBuilder::build() {
  xb::WorkAreas areas;
  // Closes every table on each way out of build(), including the exceptions thrown by the checks.
  struct CloseAll {
    xb::WorkAreas& areas;
    ~CloseAll() { areas.close_all(); }
  } close_all{areas};

  // The same order as the program's start-up: install first, then open, which builds any missing
  // index files.
  const app::InstallResult installed = app::install_tables(dir_, areas);
  if (!installed.ok())
    throw std::runtime_error("the tables of " + dir_.string() + " cannot be installed: " +
                             xb::cp850::to_utf8(installed.message) + " (" + installed.detail + ")");
  const app::OpenResult opened = app::open_tables(dir_, areas);
  if (!opened.ok)
    throw std::runtime_error("the tables of " + dir_.string() + " cannot be opened: " +
                             xb::cp850::to_utf8(opened.message) + " (" + opened.detail + ")");
  xb::WorkArea& lista = areas.area(app::kAreaLista);
  xb::WorkArea& renta = areas.area(app::kAreaRenta);
  xb::WorkArea& texto = areas.area(app::kAreaTexto);

  // ---- Everything checked before anything is written.
  std::vector<std::string> problems;
  struct Record {
    long family;
    int declanum;
    std::vector<Resolved> values;
  };
  std::vector<Record> lista_records, renta_records;
  // The builder writes these two from the family number and the person itself; settings that name
  // them are refused.
  const std::set<std::string> kKeyFields = {"RENTANUM", "DECLANUM"};

  // The highest family built, used at the end to raise the family counter.
  long highest = 0;
  for (const FamilyBuilder& f : families_) {
    const std::string where = "family " + std::to_string(f.number());
    highest = std::max(highest, f.number());
    // Every number ever given out stays taken, also that of a deleted family.
    areas.set_deleted_hidden(false);
    if (lista.seek(xb::Decimal(f.number()))) problems.push_back(where + ": LISTA15 already holds this family");
    // Restored so that the later LISTA and RENTA seeks skip deleted records.
    areas.set_deleted_hidden(true);
    // Each record collects its resolved values; problems are gathered without stopping, so one run
    // reports them all.
    for (const auto& [declanum, settings] : f.records()) {
      Record record{f.number(), declanum, {}};
      for (const FieldSetting& s : settings) {
        if (kKeyFields.contains(upper_name(s.field))) {
          problems.push_back(family_where(f.number(), declanum) + ": " + upper_name(s.field) +
                             " is the builder's to write");
          continue;
        }
        if (std::optional<Resolved> r = resolve(lista, s, family_where(f.number(), declanum), problems))
          record.values.push_back(std::move(*r));
      }
      lista_records.push_back(std::move(record));
    }
  }
  // Each family's own problems follow the field problems.
  for (const FamilyBuilder& f : families_) {
    const std::vector<std::string> own = f.problems();
    problems.insert(problems.end(), own.begin(), own.end());
  }

  // Items: their family and person must have a record; ELEMENTO numbered on.
  std::map<std::tuple<long, int, std::string>, long> last_elemento;
  for (const ItemBuilder& item : items_) {
    const std::string where = "item " + std::to_string(item.family()) + "/" + std::to_string(item.declanum()) +
                              " \"" + xb::cp850::to_utf8(item.apartado()) + "\"";
    bool person_found = false;
    // A family built in this run decides by its filing persons; declanum 0 is always accepted
    // because the family record will be written.
    const auto built = std::find_if(families_.begin(), families_.end(),
                                    [&item](const FamilyBuilder& f) { return f.number() == item.family(); });
    if (built != families_.end()) {
      const std::vector<int> persons = built->persons();
      person_found = item.declanum() == 0 || std::ranges::find(persons, item.declanum()) != persons.end();
    } else {
      // A family that is only in the table is checked by walking its LISTA records; the family
      // record itself matches declanum 0, and deleted records are skipped.
      for (bool on = lista.seek(xb::Decimal(item.family())); on && !lista.eof() &&
                                                               lista.number("RENTANUM") == xb::Decimal(item.family());
           lista.skip(1)) {
        if (lista.number("DECLANUM") == xb::Decimal(item.declanum())) {
          person_found = true;
          break;
        }
      }
    }
    if (!person_found) {
      problems.push_back(where + ": LISTA15 has no record of family " + std::to_string(item.family()) +
                         (item.declanum() == 0 ? std::string() : ", person " + std::to_string(item.declanum())));
      continue;
    }

    // ELEMENTO is numbered per family, person and section.
    const auto key = std::make_tuple(item.family(), item.declanum(), item.apartado());
    if (!last_elemento.contains(key)) {
      long last = 0;
      // The family in three characters, the person in one, then the two-character APARTADO,
      // compared with renta.key() to stay inside this group.
      const std::string seek_key =
          xb::str(item.family(), 3) + xb::str(item.declanum(), 1) + item.apartado();
      // Takes the highest ELEMENTO already stored in the group; 0 when there is none.
      for (bool on = renta.seek(seek_key); on && !renta.eof() && renta.key() == seek_key; renta.skip(1))
        last = std::max(last, static_cast<long>(renta.number("ELEMENTO").to_int()));
      last_elemento[key] = last;
    }
    // For example, with 1 and 2 stored, the next two items get 3 and 4; an ELEMENTO given through
    // elemento() is used as it is.
    long elemento = item.given_elemento() ? *item.given_elemento() : last_elemento[key] + 1;
    // max makes a higher ELEMENTO that was given push the following numbers past it; a lower one
    // leaves the numbering where it is.
    last_elemento[key] = std::max(last_elemento[key], elemento);

    Record record{item.family(), item.declanum(), {}};
    // APARTADO and ELEMENTO are resolved like any other setting, so they too must fit their RENTA
    // fields.
    for (const FieldSetting& s : std::vector<FieldSetting>{{"APARTADO", item.apartado()},
                                                           {"ELEMENTO", xb::Decimal(elemento)}}) {
      if (std::optional<Resolved> r = resolve(renta, s, where, problems)) record.values.push_back(std::move(*r));
    }
    for (const FieldSetting& s : item.settings()) {
      const std::string name = upper_name(s.field);
      // Fields that item() and elemento() own are refused in any letter case.
      if (kKeyFields.contains(name) || name == "APARTADO") {
        problems.push_back(where + ": " + name + " is given to item()");
        continue;
      }
      if (name == "ELEMENTO") {
        problems.push_back(where + ": ELEMENTO is given with elemento()");
        continue;
      }
      if (std::optional<Resolved> r = resolve(renta, s, where, problems)) record.values.push_back(std::move(*r));
    }
    renta_records.push_back(std::move(record));
  }

  // Every problem is thrown in one exception, one per line; so far the tables have only been read.
  if (!problems.empty()) {
    std::string message = "the office was not built, nothing was written:";
    for (const std::string& p : problems) message += "\n  " + p;
    throw std::invalid_argument(message);
  }

  // ---- Writing: families (family record first, then the persons), items, counter.
  areas.set_deleted_hidden(true);
  // Families in builder order, each with its family record first; append leaves the new record
  // current and locked, the key fields are set before the values, and each record is flushed.
  for (const Record& r : lista_records) {
    append(lista);
    lista.set_number("RENTANUM", r.family);
    lista.set_number("DECLANUM", r.declanum);
    for (const Resolved& v : r.values) write(lista, v);
    lista.flush();
  }
  // Releases the locks that the appends left on LISTA.
  lista.unlock_all();
  for (const Record& r : renta_records) {
    append(renta);
    renta.set_number("RENTANUM", r.family);
    renta.set_number("DECLANUM", r.declanum);
    for (const Resolved& v : r.values) write(renta, v);
    renta.flush();
  }
  renta.unlock_all();

  // The counter is a numeric text inside the TEXTO field at a 1-based position.
  texto.go_to(app::kFamilyCounterRecord);
  const std::string counter_text = texto.text("TEXTO");
  const xb::Decimal counter = xb::val(xb::substr(counter_text, static_cast<long>(app::kFamilyCounterPos),
                                                 static_cast<long>(app::kFamilyCounterLen)));
  // The counter is only raised, never lowered: a counter of 10 stays when the highest family built
  // is 7, and becomes 12 when it is 12.
  if (xb::Decimal(highest) > counter) {
    if (!texto.lock_record()) throw std::runtime_error("another station holds the family counter of RENTEXTO");
    // Padded to 78 characters so that the replace position exists even in a shorter text.
    std::string text = xb::padr(counter_text, 78);
    // kFamilyCounterPos is 1-based, as substr above uses it; std::string::replace is 0-based,
    // hence the - 1.
    text.replace(app::kFamilyCounterPos - 1, app::kFamilyCounterLen, xb::str(xb::Decimal(highest), 3));
    texto.set_text("TEXTO", text);
    texto.flush();
    texto.unlock_all();
  }
  // Commits after every table has been written.
  areas.commit_all();

  // Emptied so that a repeated build() writes nothing twice; a family built again would now be
  // reported as already in LISTA15.
  families_.clear();
  items_.clear();
}

void write_rate_table(const std::filesystem::path& file, const std::vector<RateRow>& rows) {
  std::vector<app::SourceProblem> problems;
  const std::filesystem::path source = data_sources_dir() / app::kRentablaSource;
  // The layout is read from the shipped source, so the file matches the program's RENTABLA fields.
  const app::FieldList layout = app::parse_field_list(read_bytes(source), source.string(), problems);
  if (!problems.empty()) throw std::runtime_error("the rate table's layout cannot be read: " + source.string());
  // std::filesystem::remove returns false without error when there is no file, so a new file works
  // as well.
  std::filesystem::remove(file);
  xb::Table t = xb::Table::create(file.string(), layout.fields);
  for (const RateRow& r : rows) {
    t.append_blank();
    // Fields 1 to 3 are CLAVE, IAE and the excess amount, set by position.
    t.set_text(1, r.clave);
    t.set_text(2, r.iae);
    t.set_number(3, r.excess);
    // Module k (from 0) puts its name at kModuleNameFirstField + k and its yield at
    // kModuleYieldFirstField + k.
    for (std::size_t k = 0; k < r.modules.size(); ++k) {
      t.set_text(app::kModuleNameFirstField + static_cast<int>(k), r.modules[k].first);
      t.set_number(app::kModuleYieldFirstField + static_cast<int>(k), r.modules[k].second);
    }
    // Deleted after its values are written, so the deleted row still holds them.
    if (r.deleted) t.delete_record();
  }
  t.close();
}

}  // namespace test_support

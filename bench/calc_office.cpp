#include "calc_office.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string_view>

#include "app/data/screen_texts.hpp"
#include "app/data/shipped_data.hpp"
#include "app/shell/session.hpp"
#include "app/shell/tables.hpp"
#include "office.hpp"
#include "xbase/cp850/cp850.hpp"
#include "xbase/dbf/files.hpp"
#include "xbase/dbf/table.hpp"
#include "xbase/num/date.hpp"
#include "xbase/workarea/work_areas.hpp"

namespace bench {

namespace {

namespace fs = std::filesystem;

constexpr int kHighestFamily = 998;
constexpr int kChildren = 6;
constexpr int kPersons = 9;  // 0 (the couple's common items) to 8
constexpr std::string_view kSizeTagFile = "CALCOFFICE.SIZE";
// Raised whenever the generator writes other records, so that an office kept
// from an earlier generator is made again.
constexpr int kGeneratorVersion = 2;

// ---- What the items are made of --------------------------------------------------------

// One kind of item: an income section (with the amounts its screen stores and
// the few of them that hold an amount) or a wealth-only item (APARTADO "  ").
struct ItemKind {
  const char* apartado;
  int weight;                // share of the items
  int amounts;               // VALOR1 .. VALORn written (0.00 where not given)
  std::array<int, 3> given;  // the amounts that hold a value (0: none)
  long long max_cents;       // of each amount given
  const char* clave;         // wealth class of a quarter of the items (nullptr: none)
};
constexpr std::array<ItemKind, 15> kKinds = {{
    {"A ", 18, 18, {4, 9, 10}, 300'000, nullptr},   // work income: gross, contributions, withholding
    {"B ", 22, 23, {1, 8, 9}, 50'000, "E1"},        // savings income: interest of accounts
    {"C1", 8, 25, {1, 8, 15}, 200'000, "A "},       // rented dwellings
    {"D1", 6, 31, {1, 23, 30}, 400'000, nullptr},   // business income
    {"F2", 12, 29, {6, 11, 24}, 300'000, "F2"},     // gains from transfers
    {"J1", 4, 11, {1, 0, 0}, 100'000, nullptr},     // pension plan contributions
    {"OD", 5, 30, {1, 2, 0}, 60'000, nullptr},      // deduction bases
    {"DC", 3, 30, {9, 19, 0}, 50'000, nullptr},     // complementary data
    {"C2", 2, 25, {1, 8, 0}, 100'000, "B "},
    {"E2", 1, 13, {1, 7, 0}, 100'000, nullptr},
    {"J2", 1, 5, {1, 0, 0}, 30'000, nullptr},
    {"J4", 1, 18, {1, 2, 0}, 30'000, nullptr},
    {"M4", 1, 45, {2, 3, 0}, 30'000, nullptr},
    {"DA", 1, 30, {1, 0, 0}, 30'000, nullptr},
    {"  ", 28, 0, {0, 0, 0}, 0, nullptr},          // wealth only
}};
constexpr std::size_t kWealthOnly = kKinds.size() - 1;

struct WealthClass {
  const char* code;
  int weight;
  long long max_cents;
};
constexpr std::array<WealthClass, 12> kWealthClasses = {{
    {"A ", 16, 40'000'000}, {"B ", 4, 10'000'000}, {"C1", 2, 20'000'000}, {"D ", 4, 6'000'000},
    {"E1", 20, 6'000'000},  {"F1", 10, 6'000'000}, {"F2", 14, 6'000'000}, {"G ", 8, 6'000'000},
    {"H ", 6, 6'000'000},   {"I ", 4, 6'000'000},  {"J ", 2, 6'000'000},  {"DE", 10, 15'000'000},
}};

// ---- What the form can carry ------------------------------------------------------------

// A real office has no return with more items on a list of a form-100 page than
// the page can carry: such a page holds a few items a sheet and tells its further
// sheets in a field of one digit, so a return that needs more sheets than that
// gets its file written with 9s in that field and the warning "¡ DATO DEMASIADO
// LARGO EN PAGINA n !", which waits for a key. The generator gives no family more
// items of such a list than one return can carry, so that neither the family's
// joint return nor the separate return of any of its persons needs more sheets
// than the field can tell.
constexpr int kMostFurtherSheets = 9;  // the further-sheets field of pages 4 and 7: one digit
constexpr int kMostSheets = 1 + kMostFurtherSheets;
constexpr int kActivitiesPerSheet = 3;   // page 4
constexpr int kImputationsPerSheet = 2;  // page 7

struct SheetList {
  std::string_view sections;  // the two-character codes of the items it lists
  int per_sheet;
  constexpr int most() const { return kMostSheets * per_sheet; }
  constexpr bool lists(std::string_view section) const {
    for (std::size_t i = 0; i + 2 <= sections.size(); i += 2)
      if (sections.substr(i, 2) == section) return true;
    return false;
  }
};
constexpr std::array<SheetList, 2> kSheetLists = {{
    // Page 4 walks the sections of letter D for the activities of both methods,
    // "D1" and "D2"; "DC" has box selectors, and a filter that names none of them
    // keeps all its items, so the complementary data fill the page's sheets too.
    {"D1D2DC", kActivitiesPerSheet},
    // Page 7: the special imputation regime.
    {"E2", kImputationsPerSheet},
}};

// The list of kSheetLists that items of kind `k` go on; kSheetLists.size() when none.
constexpr std::size_t sheet_list_of(std::size_t k) {
  std::size_t l = 0;
  while (l < kSheetLists.size() && !kSheetLists[l].lists(kKinds[k].apartado)) ++l;
  return l;
}

// Names in UTF-8, stored in code page 850 (cp850() below).
constexpr std::array<const char*, 16> kSurnames = {
    "GARCÍA", "MARTÍNEZ", "LÓPEZ",   "SÁNCHEZ", "PÉREZ",   "GÓMEZ",  "FERNÁNDEZ", "RUIZ",
    "MUÑOZ",  "IBÁÑEZ",   "NÚÑEZ",   "ROMERO",  "NAVARRO", "TORRES", "DOMÍNGUEZ", "GIL"};
constexpr std::array<const char*, 12> kGivenNames = {"JUAN",  "ANA",   "LUIS",    "MARÍA", "JOSÉ",   "CARMEN",
                                                     "PEDRO", "LUCÍA", "ANTONIO", "ELENA", "MIGUEL", "PILAR"};
constexpr std::array<const char*, 8> kPayers = {"BANCO DEL NORTE SA",  "SEGUROS MERIDIANO", "CAJA RURAL",
                                                "INMOBILIARIA SOL SL", "TALLERES GIL SL",   "AYUNTAMIENTO",
                                                "COMERCIAL ESPAÑA SA", "ASESORÍA PLAZA"};

std::string cp850(std::string_view utf8) { return xb::cp850::from_utf8(utf8).text; }

class Rng {
 public:
  explicit Rng(std::uint64_t seed) : g_(seed) {}
  // 0 .. n - 1
  std::size_t pick(std::size_t n) { return static_cast<std::size_t>(g_() % n); }
  int pick_int(int n) { return static_cast<int>(pick(static_cast<std::size_t>(n))); }
  bool chance(int percent) { return pick(100) < static_cast<std::size_t>(percent); }
  // An index by weight.
  template <typename Weights>
  std::size_t weighted(const Weights& weights, int total) {
    int r = pick_int(total);
    for (std::size_t i = 0; i < weights.size(); ++i) {
      if (r < weights[i]) return i;
      r -= weights[i];
    }
    return weights.size() - 1;
  }
  std::mt19937_64& engine() { return g_; }

 private:
  std::mt19937_64 g_;
};

// ---- The families ----------------------------------------------------------------------

struct Person {
  std::string name;  // code page 850
  std::string nif;
  xb::Date born;
  char disability = ' ';
};

struct FamilyPlan {
  int number = 0;
  int region = 12;
  Person declarant;
  char spouse = ' ';  // ' ' none, '+' files (person 2), '-' does not file
  Person spouse_person;
  int children = 0;
  std::array<Person, kChildren> child{};
  std::array<bool, kChildren> child_files{};
  bool ascendant = false;
  std::vector<int> persons;  // who file: 1, 2, 3 .. 8
  std::uint32_t items = 0;
};

std::string nif(Rng& rng) {
  const long n = 10'000'000 + static_cast<long>(rng.pick(89'999'999));
  static constexpr std::string_view kLetters = "TRWAGMYFPDXBNJZSQVHLCKE";
  return std::to_string(n) + kLetters[static_cast<std::size_t>(n % 23)];
}

Person person(Rng& rng, const std::string& surnames, int year_from, int years) {
  Person p;
  p.name = surnames + ", " + cp850(kGivenNames[rng.pick(kGivenNames.size())]);
  p.nif = nif(rng);
  p.born = xb::Date::from_ymd(year_from + rng.pick_int(years), 1 + rng.pick_int(12), 1 + rng.pick_int(28));
  const std::size_t d = rng.pick(100);
  p.disability = d < 4 ? '1' : (d < 5 ? '2' : ' ');
  return p;
}

std::vector<FamilyPlan> plan_families(const CalcOfficeSize& size, Rng& rng) {
  constexpr std::array<int, 7> kChildWeights = {22, 22, 30, 14, 6, 3, 3};  // 0 to 6 children
  std::vector<FamilyPlan> families(static_cast<std::size_t>(size.families));
  std::vector<std::uint64_t> weights;
  std::uint64_t total = 0;
  for (std::size_t i = 0; i < families.size(); ++i) {
    FamilyPlan& f = families[i];
    f.number = static_cast<int>(i) + 1;
    f.region = 1 + rng.pick_int(17);
    const std::string surnames =
        cp850(kSurnames[rng.pick(kSurnames.size())]) + " " + cp850(kSurnames[rng.pick(kSurnames.size())]);
    f.declarant = person(rng, surnames, 1940, 50);
    const std::size_t s = rng.pick(100);
    f.spouse = s < 20 ? ' ' : (s < 32 ? '-' : '+');
    if (f.spouse != ' ') {
      f.spouse_person = person(rng, cp850(kSurnames[rng.pick(kSurnames.size())]) + " " +
                                        cp850(kSurnames[rng.pick(kSurnames.size())]),
                               f.declarant.born.year() - 5, 11);
    }
    f.children = static_cast<int>(rng.weighted(kChildWeights, 100));
    const bool all_file = f.children == kChildren && rng.chance(50);  // the families of eight persons
    for (int c = 0; c < f.children; ++c) {
      const int first_year = std::max(f.declarant.born.year() + 20, 1980);
      f.child[static_cast<std::size_t>(c)] = person(rng, surnames, first_year, 2015 - first_year + 1);
      f.child_files[static_cast<std::size_t>(c)] = all_file || rng.chance(25);
    }
    f.ascendant = rng.chance(5);
    f.persons.push_back(1);
    if (f.spouse == '+') f.persons.push_back(2);
    for (int c = 0; c < f.children; ++c)
      if (f.child_files[static_cast<std::size_t>(c)]) f.persons.push_back(3 + c);
    weights.push_back(1000 + rng.pick(4000));  // from a third to five thirds of the average
    total += weights.back();
  }
  // The items shared out by the weights, the rounding left over to the first families.
  std::uint64_t given = 0;
  for (std::size_t i = 0; i < families.size(); ++i) {
    families[i].items = static_cast<std::uint32_t>(weights[i] * size.items / total);
    given += families[i].items;
  }
  for (std::size_t i = 0; given < size.items; i = (i + 1) % families.size(), ++given) ++families[i].items;
  return families;
}

// ---- The family table -------------------------------------------------------------------

void set_person_fields(xb::Table& t, const Person& p, const char* prefix) {
  const std::string pre(prefix);
  if (pre == "DECLA") {
    t.set_text("DECLANOM", p.name);
    t.set_text("DECLADNI", p.nif);
  } else {
    t.set_text(pre + "NOM", p.name);
    t.set_text(pre + "DNI", p.nif);
  }
  t.set_date(pre + "NAC", p.born);
  t.set_text(pre + "DIS", std::string(1, p.disability));
}

void write_families(const std::string& path, const std::vector<FamilyPlan>& families) {
  xb::Table t = xb::Table::open(path, xb::OpenMode::exclusive);
  const xb::Date period_end = xb::Date::from_ymd(2015, 12, 31);
  auto common = [&](const FamilyPlan& f, int declanum) {
    if (!t.append_blank()) throw std::runtime_error("LISTA15: the append was refused");
    t.set_number("RENTANUM", f.number);
    t.set_number("DECLANUM", declanum);
    t.set_number("COMUNIDAD", f.region);
    t.set_date("PERIODO", period_end);
    t.set_number("DIAS", 365);
    t.set_text("DECLACLA", "+");
  };
  for (const FamilyPlan& f : families) {
    // The family record: the declarant, the spouse, the children, the states of open returns.
    common(f, 0);
    set_person_fields(t, f.declarant, "DECLA");
    t.set_text("CONYUCLA", std::string(1, f.spouse));
    if (f.spouse != ' ') set_person_fields(t, f.spouse_person, "CONYU");
    for (int c = 0; c < f.children; ++c) {
      const std::string pre = "HIJO" + std::to_string(c + 1);
      const auto i = static_cast<std::size_t>(c);
      t.set_text(pre + "CLA", f.child_files[i] ? "+" : "-");
      t.set_text(pre + "NOM", f.child[i].name);
      if (f.child_files[i]) t.set_text(pre + "DNI", f.child[i].nif);
      t.set_date(pre + "NAC", f.child[i].born);
      t.set_text(pre + "DIS", std::string(1, f.child[i].disability));
      t.set_text(pre + "FAM", "0");
      t.set_text(pre + "CON", "0");
    }
    if (f.ascendant) {
      t.set_text("OTRO1DNI", f.declarant.nif.substr(0, 7) + "01A");
      t.set_text("OTRO1NOM", f.declarant.name);
      t.set_text("OTRO1FAM", "5");
      t.set_text("OTRO1CON", "0");
      t.set_date("OTRO1NAC", xb::Date::from_ymd(std::max(1920, f.declarant.born.year() - 28), 3, 15));
      t.set_number("OTRO1RED", 0);
    }
    t.set_text("CARACTER", "  ");
    t.set_text("ELEDECLAR", " ");
    t.set_text("RENIMPRES", "- ");
    t.set_text("PATIMPRES", "  ");
    // A record for each person who files, in DECLANUM order.
    for (int p : f.persons) {
      common(f, p);
      if (p == 1) {
        set_person_fields(t, f.declarant, "DECLA");
        t.set_text("CONYUCLA", std::string(1, f.spouse));
        if (f.spouse != ' ') set_person_fields(t, f.spouse_person, "CONYU");
      } else if (p == 2) {
        set_person_fields(t, f.spouse_person, "DECLA");
        t.set_text("CONYUCLA", "+");
        set_person_fields(t, f.declarant, "CONYU");
      } else {
        set_person_fields(t, f.child[static_cast<std::size_t>(p - 3)], "DECLA");
      }
    }
  }
  t.close();
}

// ---- The item table ---------------------------------------------------------------------

// One item to write: its family, person, kind and number.
struct ItemRef {
  std::uint16_t family;
  std::uint8_t person;
  std::uint8_t kind;
  std::uint16_t elemento;
};

std::vector<ItemRef> plan_items(const std::vector<FamilyPlan>& families, Rng& rng) {
  std::array<int, kKinds.size()> kind_weights{};
  int kind_total = 0;
  for (std::size_t k = 0; k < kKinds.size(); ++k) kind_total += kind_weights[k] = kKinds[k].weight;
  std::vector<ItemRef> items;
  for (const FamilyPlan& f : families) {
    // The persons' shares: the declarant most, the spouse next, each child a little,
    // the couple's common items where the spouse files.
    std::array<int, kPersons> weights{};
    weights[0] = f.spouse == '+' ? 2 : 0;
    for (int p : f.persons) weights[static_cast<std::size_t>(p)] = p == 1 ? 10 : (p == 2 ? 8 : 2);
    int total = 0;
    for (int w : weights) total += w;
    std::array<std::array<int, kKinds.size()>, kPersons> next{};
    std::array<int, kSheetLists.size() + 1> on_list{};  // the last one counts the unlisted kinds
    const auto full = [&](std::size_t k) {
      const std::size_t l = sheet_list_of(k);
      return l < kSheetLists.size() && on_list[l] >= kSheetLists[l].most();
    };
    for (std::uint32_t i = 0; i < f.items; ++i) {
      const std::size_t p = rng.weighted(weights, total);
      // A kind whose list already holds as many items as a return can carry is drawn again.
      std::size_t k = rng.weighted(kind_weights, kind_total);
      while (full(k)) k = rng.weighted(kind_weights, kind_total);
      ++on_list[sheet_list_of(k)];
      int& n = next[p][k];
      n = n % 999 + 1;
      items.push_back({static_cast<std::uint16_t>(f.number), static_cast<std::uint8_t>(p),
                       static_cast<std::uint8_t>(k), static_cast<std::uint16_t>(n)});
    }
  }
  std::shuffle(items.begin(), items.end(), rng.engine());
  return items;
}

// Where each field goes in an SDF line of the table's layout.
class ItemLine {
 public:
  explicit ItemLine(const xb::Table& t) : blank_(t.record_length() - 1, ' ') {
    for (const char* p : kPayers) payers_.push_back(cp850(p));
    std::size_t at = 0;
    for (const xb::FieldDesc& f : t.fields()) {
      offsets_.push_back(at);
      at += static_cast<std::size_t>(f.width);
    }
    auto slot = [&t, this](const std::string& name) {
      const int n = t.field_number(name);
      if (n == 0) throw std::runtime_error("RENTA15 has no field " + name);
      return Slot{offsets_[static_cast<std::size_t>(n - 1)], t.field(n).width};
    };
    rentanum_ = slot("RENTANUM");
    declanum_ = slot("DECLANUM");
    apartado_ = slot("APARTADO");
    elemento_ = slot("ELEMENTO");
    clave_ = slot("CLAVE");
    texto_ = slot("TEXTO");
    valor_ = slot("VALOR");
    valorant_ = slot("VALORANT");
    for (int n = 1; n <= 45; ++n) valores_[static_cast<std::size_t>(n)] = slot("VALOR" + std::to_string(n));
  }

  void write(std::string& out, const ItemRef& item, Rng& rng) {
    line_ = blank_;
    const ItemKind& kind = kKinds[item.kind];
    integer(rentanum_, item.family);
    integer(declanum_, item.person);
    text(apartado_, kind.apartado);
    integer(elemento_, item.elemento);
    // The wealth class and value: every wealth-only item, a quarter of the income
    // items of a section that has one.
    const WealthClass* wealth = nullptr;
    if (item.kind == kWealthOnly) {
      std::array<int, kWealthClasses.size()> w{};
      int total = 0;
      for (std::size_t c = 0; c < w.size(); ++c) total += w[c] = kWealthClasses[c].weight;
      wealth = &kWealthClasses[rng.weighted(w, total)];
    } else if (kind.clave != nullptr && rng.chance(25)) {
      for (const WealthClass& c : kWealthClasses)
        if (std::string_view(c.code) == kind.clave) wealth = &c;
    }
    std::string texto(70, ' ');
    const std::string& payer = payers_[rng.pick(payers_.size())];
    texto.replace(0, payer.size(), payer);
    const std::string place =
        "CALLE MAYOR " + std::to_string(1 + rng.pick(200)) + " " + std::to_string(rng.pick(100000));
    texto.replace(34, place.size(), place);
    const std::string_view section(kind.apartado);
    if (section == "A ") {
      const std::size_t r = rng.pick(100);
      texto[30] = r < 85 ? ' ' : (r < 95 ? '2' : '3');  // the kind of work income: pensions
    } else if (section == "J4") {
      texto[30] = static_cast<char>('1' + rng.pick(6));
    } else if (section == "DC") {
      texto[32] = rng.chance(90) ? ' ' : '3';
    } else if (section == "DA") {
      texto[22] = rng.chance(20) ? '+' : ' ';
    } else if (section == "M4") {
      texto.replace(12, 4, std::to_string(2011 + rng.pick(4)));
    }
    if (wealth != nullptr) {
      text(clave_, wealth->code);
      if (std::string_view(wealth->code) == "A ") texto[1] = rng.chance(8) ? 'H' : 'U';  // H: the habitual dwelling
      const long long value = 100 + static_cast<long long>(rng.pick(static_cast<std::size_t>(wealth->max_cents)));
      amount(valor_, value);
      amount(valorant_, value / 100 * static_cast<long long>(90 + rng.pick(21)));
    }
    text(texto_, texto);
    for (int n = 1; n <= kind.amounts; ++n) {
      const bool given = std::find(kind.given.begin(), kind.given.end(), n) != kind.given.end();
      amount(valores_[static_cast<std::size_t>(n)],
             given ? static_cast<long long>(rng.pick(static_cast<std::size_t>(kind.max_cents))) : 0);
    }
    out += line_;
    out += "\r\n";
  }

 private:
  struct Slot {
    std::size_t at = 0;
    int width = 0;
  };
  void put(const Slot& s, std::string_view bytes) { line_.replace(s.at, bytes.size(), bytes); }
  void text(const Slot& s, std::string_view t) { put(s, t.substr(0, static_cast<std::size_t>(s.width))); }
  void integer(const Slot& s, int n) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%*d", s.width, n);
    put(s, buf);
  }
  void amount(const Slot& s, long long cents) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%*lld.%02lld", s.width - 3, cents / 100, cents % 100);
    put(s, buf);
  }

  std::string blank_, line_;
  std::vector<std::string> payers_;  // code page 850
  std::vector<std::size_t> offsets_;
  Slot rentanum_, declanum_, apartado_, elemento_, clave_, texto_, valor_, valorant_;
  std::array<Slot, 46> valores_{};
};

void write_items(const std::string& dir, const std::vector<ItemRef>& items, Rng& rng) {
  xb::Table t = xb::Table::open(dir + "/RENTA15.DBF", xb::OpenMode::exclusive);
  ItemLine line(t);
  const std::string chunk_path = dir + "/GENERATE.TXT";
  std::string text;
  for (std::size_t done = 0; done < items.size();) {
    text.clear();
    const std::size_t end = std::min(items.size(), done + 50'000);
    for (; done < end; ++done) line.write(text, items[done], rng);
    {
      std::ofstream out(chunk_path, std::ios::binary | std::ios::trunc);
      out << text;
      if (!out) throw std::runtime_error("cannot write " + chunk_path);
    }
    const xb::AppendReport r = t.append_sdf(chunk_path);
    if (r.value_problems != 0)
      throw std::runtime_error("RENTA15: the generated items do not fit the layout: " + r.problems.front());
  }
  xb::erase_file(chunk_path);
  t.close();
}

// The family counter of RENTEXTO, as the numbering of the last family left it.
void set_family_counter(const std::string& dir, int highest) {
  xb::Table t = xb::Table::open(dir + "/" + app::kRentextoFile, xb::OpenMode::exclusive);
  t.go_to(app::kFamilyCounterRecord);
  std::string text = t.text("TEXTO");
  char counter[8];
  std::snprintf(counter, sizeof counter, "%3d", highest);
  text.replace(app::kFamilyCounterPos - 1, app::kFamilyCounterLen, counter);
  t.set_text("TEXTO", text);
  t.close();
}

std::string size_tag(const CalcOfficeSize& size) {
  return std::to_string(size.families) + " families, " + std::to_string(size.items) + " items, generator " +
         std::to_string(kGeneratorVersion) + "\n";
}

// Opens the folder's tables as the program does (building the index files that
// are missing) and returns the item count.
std::uint32_t open_and_count(const std::string& dir) {
  xb::WorkAreas areas;
  const app::OpenResult opened = app::open_tables(dir, areas);
  if (!opened.ok)
    throw std::runtime_error("the office in " + dir + " does not open: " + xb::cp850::to_utf8(opened.message) +
                             " (" + opened.detail + ")");
  const std::uint32_t items = areas.area(app::kAreaRenta).record_count();
  areas.close_all();
  return items;
}

void generate(const std::string& dir, const CalcOfficeSize& size) {
  const std::string work = dir + ".generating";
  fs::remove_all(work);
  fs::create_directories(work);
  app::build_shipped_data(QUIRMEDA_DATA_SOURCES, work);
  {
    xb::WorkAreas areas;
    const app::InstallResult installed = app::install_tables(work, areas);
    if (installed.outcome != app::Installation::first_installation)
      throw std::runtime_error("the tables cannot be installed in " + work + ": " +
                               xb::cp850::to_utf8(installed.message) + " (" + installed.detail + ")");
  }
  Rng rng(2015);
  const std::vector<FamilyPlan> families = plan_families(size, rng);
  write_families(work + "/LISTA15.DBF", families);
  write_items(work, plan_items(families, rng), rng);
  set_family_counter(work, size.families);
  open_and_count(work);  // the index files, built once
  std::ofstream(work + "/" + std::string(kSizeTagFile), std::ios::trunc) << size_tag(size);
  fs::remove_all(dir);
  fs::rename(work, dir);
}

long env_number(const char* name, long low, long high, long fallback) {
  const char* v = std::getenv(name);
  if (v == nullptr || *v == '\0') return fallback;
  char* end = nullptr;
  const long n = std::strtol(v, &end, 10);
  if (*end != '\0' || n < low || n > high)
    throw std::invalid_argument(std::string(name) + "=\"" + v + "\": give a number from " + std::to_string(low) +
                                " to " + std::to_string(high));
  return n;
}

}  // namespace

CalcOfficeSize calc_office_size_from_env() {
  CalcOfficeSize size;
  size.families = static_cast<int>(env_number("QUIRMEDA_CALC_FAMILIES", 1, kHighestFamily, size.families));
  size.items = static_cast<std::uint32_t>(env_number("QUIRMEDA_CALC_ITEMS", 1, 9'999'999, size.items));
  return size;
}

std::string calc_office_dir() { return bench_dir() + "/calc-office"; }

std::uint32_t ensure_calc_office(const std::string& dir, const CalcOfficeSize& size) {
  std::stringstream tag;
  tag << std::ifstream(dir + "/" + std::string(kSizeTagFile)).rdbuf();
  if (tag.str() != size_tag(size) || !xb::file_exists(dir + "/LISTA15.DBF") ||
      !xb::file_exists(dir + "/RENTA15.DBF")) {
    std::fprintf(stderr, "generating the calculation office (%s) in %s ...\n",
                 size_tag(size).substr(0, size_tag(size).size() - 1).c_str(), dir.c_str());
    fs::create_directories(fs::path(dir).parent_path());
    generate(dir, size);
  }
  return open_and_count(dir);
}

std::vector<OfficeFamily> office_families(xb::WorkArea& lista) {
  std::vector<OfficeFamily> families;
  const int rentanum = lista.field_number("RENTANUM");
  const int declanum = lista.field_number("DECLANUM");
  lista.go_top();
  while (!lista.eof()) {
    OfficeFamily f;
    f.number = static_cast<long>(lista.number(rentanum).to_int());
    f.record = static_cast<long>(lista.recno());
    for (lista.skip(1); !lista.eof() && lista.number(rentanum) == f.number; lista.skip(1))
      f.persons += std::to_string(lista.number(declanum).to_int());
    if (f.persons.starts_with("12")) f.persons = "0" + f.persons;
    families.push_back(std::move(f));
  }
  return families;
}

void make_current(app::Session& s, const OfficeFamily& f) {
  s.MNUMERO = f.number;
  s.MREGISLIS = f.record;
  s.MMENUDECLA = f.persons;
  s.MCLADEC = "O";
  s.MOBLDEC = "-";
}

}  // namespace bench

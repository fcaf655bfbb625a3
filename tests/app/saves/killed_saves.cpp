// The images of a data folder and the rules a kill and a save typed again are
// held to (killed_saves.hpp).
#include "killed_saves.hpp"

#include <fnmatch.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <set>
#include <sstream>

#include "app/data/item_codes.hpp"
#include "support/temp_dir.hpp"
#include "xbase/mem/mem_file.hpp"
#include "xbase/num/strings.hpp"

namespace app::test::saves {

namespace {

std::string upper(std::string s) {
  for (char& ch : s)
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  return s;
}

std::uint32_t little(const std::string& b, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
  return v;
}

// A table file's header, fields and whole records; nullopt for a file too
// short for a header.
std::optional<TableImage> read_table(const std::shared_ptr<const std::string>& file) {
  const std::string& bytes = *file;
  if (bytes.size() < 32) return std::nullopt;
  const std::uint32_t count = little(bytes, 4, 4);
  const std::size_t header = little(bytes, 8, 2);
  const std::size_t length = little(bytes, 10, 2);
  if (length == 0 || header > bytes.size()) return std::nullopt;
  TableImage t;
  t.bytes = file;
  std::size_t offset = 1;
  for (std::size_t at = 32; at + 32 <= header && bytes[at] != '\r'; at += 32) {
    std::string name = bytes.substr(at, 11);
    name = name.substr(0, name.find('\0'));
    const std::size_t width = static_cast<unsigned char>(bytes[at + 16]);
    t.fields.push_back({name, offset, width});
    offset += width;
  }
  for (std::uint32_t r = 0; r < count; ++r) {
    const std::size_t at = header + r * length;
    if (at + length > bytes.size()) break;  // cut short: only whole records
    t.records.push_back(std::string_view(bytes).substr(at, length));
  }
  return t;
}

bool blank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

const std::vector<std::string> kStates = {"ELEDECLAR", "PATIMPRES"};
const std::vector<std::string> kMarks = {"ELEDECLAR", "PATIMPRES", "RENIMPRES", "CARACTER"};
// The states and the family's marks of a station.
const std::vector<std::string> kStatesAndStationMarks = {"ELEDECLAR", "PATIMPRES", "CARACTER"};

// The fields whose values a kill may leave otherwise than before or after, of
// a table: the return states reopened, and the marks a station sets on a family
// (CARACTER), which stay as the dead station left them until option 5.1 frees them.
const std::vector<std::string>& loose_fields_of(const std::string& table) {
  static const std::vector<std::string> none;
  return table == "LISTA15.DBF" ? kStatesAndStationMarks : none;
}

// CARACTER as a station leaves it: first "R" (the family reserved) or "I" (in
// an income batch run), second "P" (in a wealth batch run), or blank.
bool station_marks(std::string_view v) {
  return v.size() == 2 && (v[0] == ' ' || v[0] == 'R' || v[0] == 'I') && (v[1] == ' ' || v[1] == 'P');
}

// A loose field's value after a kill: a state reopened (blank), a station's mark.
bool loose_value(const std::string& field, const std::string& v) {
  return field == "CARACTER" ? station_marks(v) : blank(v);
}

// The fields in which two records differ, for the message.
std::string differing(const TableImage& t, std::string_view a, std::string_view b) {
  std::string out;
  if (a.front() != b.front()) out += " (deletion mark)";
  for (const TableImage::Field& f : t.fields) {
    if (f.offset + f.length > a.size() || f.offset + f.length > b.size()) break;
    if (a.compare(f.offset, f.length, b, f.offset, f.length) != 0)
      out += " " + f.name + " (\"" + std::string(a.substr(f.offset, f.length)) + "\" / \"" +
             std::string(b.substr(f.offset, f.length)) + "\")";
  }
  return out;
}

const TableImage* table(const Images& i, const std::string& name) {
  const auto it = i.tables.find(name);
  return it == i.tables.end() ? nullptr : &it->second;
}

// Whether `names` holds `name` (a table's name or a file's path), in any letter case.
bool named_in(const std::vector<std::string>& names, const std::string& name) {
  return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return upper(n) == upper(name); });
}

// Whether `path` is a leftover the case names.
bool left_over(const SaveCase& c, const std::string& path) {
  return std::any_of(c.leftovers.begin(), c.leftovers.end(), [&](const std::string& suffix) {
    return ::fnmatch(("*" + upper(suffix)).c_str(), upper(path).c_str(), 0) == 0;
  });
}

// Rule 1: each record as before or as after; the states also reopened; the
// fields stored in steps not compared. A work table the case names as a
// leftover is held to nothing, a table another station's act after the kill
// may change to the case's own rule.
void records_as_before_or_after(const SaveCase& c, const Images& before, const Images& after, const Images& now,
                                Faults& faults) {
  std::set<std::string> names;
  for (const Images* i : {&before, &after, &now})
    for (const auto& [name, t] : i->tables)
      if (!left_over(c, name) && !named_in(c.changed_after_kill, name)) names.insert(name);
  const TableImage empty;
  for (const std::string& name : names) {
    const TableImage* b = table(before, name);
    const TableImage* a = table(after, name);
    const TableImage* k = table(now, name);
    if (k == nullptr) {
      if (b != nullptr && a != nullptr) faults.push_back(name + " is gone");
      continue;
    }
    if (b == nullptr) b = &empty;
    if (a == nullptr) a = &empty;
    if (k->records == b->records || k->records == a->records) continue;  // the whole table as before or as after
    const std::vector<std::string>& loose = loose_fields_of(name);
    std::vector<std::string> unsettled = loose;
    unsettled.insert(unsettled.end(), c.in_steps.begin(), c.in_steps.end());
    for (std::size_t r = 0; r < k->size(); ++r) {
      const std::string mk = k->masked(r, unsettled);
      const bool as_before = r < b->size() && mk == b->masked(r, unsettled);
      const bool as_after = r < a->size() && mk == a->masked(r, unsettled);
      if (!as_before && !as_after) {
        std::ostringstream m;
        m << name << " record " << r + 1 << " reads neither as before nor as after the save";
        if (r < b->size()) m << "; against before:" << differing(*k, k->records[r], b->records[r]);
        if (r < a->size()) m << "; against after:" << differing(*k, k->records[r], a->records[r]);
        if (r >= b->size() && r >= a->size()) m << "; it is past both ends";
        faults.push_back(m.str());
        continue;
      }
      for (const std::string& f : loose) {
        const std::string v = k->text(r, f);
        if (loose_value(f, v) || (r < b->size() && v == b->text(r, f)) || (r < a->size() && v == a->text(r, f)))
          continue;
        faults.push_back(name + " record " + std::to_string(r + 1) + " has " + f + " \"" + v +
                         "\", neither as before, as after nor " + (f == "CARACTER" ? "a station's mark" : "reopened"));
      }
    }
    if (k->size() < b->size() && k->size() < a->size())
      faults.push_back(name + " lost records: " + std::to_string(k->size()) + " where there were " +
                       std::to_string(b->size()));
  }
}

// What a return is computed from: the wealth return reads every item, the
// income return none of the free wealth items (no income section) nor the
// wealth return's complementary data on the person records.
const std::vector<std::string> kIncomeMasked = {
    "ELEDECLAR", "PATIMPRES", "RENIMPRES", "CARACTER", "PATDIVIR", "BASAHORRO", "CUOAHORRO", "CUOTAEXT",
    "BASEEXT",   "BASENO",    "BASECEU",   "BIENEXTR", "CUOTAEFE", "BIENCAT",   "BIENVAL",   "REVISADO", "PAIS"};
enum class Return { income, wealth };

// The data a family's return is computed from, in a comparable form: its
// person records without their states and marks, its items without the invoices.
std::vector<std::string> family_data(const Images& i, long family, Return of) {
  std::vector<std::string> out;
  if (const TableImage* l = table(i, "LISTA15.DBF")) {
    for (std::size_t r = 0; r < l->size(); ++r)
      if (l->live(r) && l->number(r, "RENTANUM") == family)
        out.push_back("L" + l->masked(r, of == Return::income ? kIncomeMasked : kMarks));
  }
  if (const TableImage* t = table(i, "RENTA15.DBF")) {
    for (std::size_t r = 0; r < t->size(); ++r) {
      if (!t->live(r) || t->number(r, "RENTANUM") != family) continue;
      const std::string clave = t->text(r, "CLAVE");
      if (clave == "FA" || clave == "FB") continue;
      if (of == Return::income && blank(t->text(r, "APARTADO")) && app::is_wealth_class(clave)) continue;
      out.push_back("R" + std::string(t->records[r]));
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

// Where the data of a family's return differ between two images: the table and
// the fields of the first record that one holds and the other does not.
std::string data_difference(const Images& x, const Images& y, long family, Return of) {
  const std::vector<std::string> a = family_data(x, family, of), b = family_data(y, family, of);
  std::vector<std::string> only_a, only_b;
  std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(only_a));
  std::set_difference(b.begin(), b.end(), a.begin(), a.end(), std::back_inserter(only_b));
  if (only_a.empty() || only_b.empty() || only_a[0][0] != only_b[0][0]) return {};
  const TableImage* t = table(x, only_a[0][0] == 'L' ? "LISTA15.DBF" : "RENTA15.DBF");
  return t == nullptr ? std::string() : ": " + differing(*t, only_a[0].substr(1), only_b[0].substr(1));
}

// The family record of `family`: its ELEDECLAR and PATIMPRES; empty when none.
std::pair<std::string, std::string> family_states(const Images& i, long family) {
  const TableImage* l = table(i, "LISTA15.DBF");
  if (l == nullptr) return {};
  for (std::size_t r = 0; r < l->size(); ++r)
    if (l->live(r) && l->number(r, "RENTANUM") == family && l->number(r, "DECLANUM") == 0)
      return {l->text(r, "ELEDECLAR"), l->text(r, "PATIMPRES")};
  return {};
}

bool prepared(const Images& i, long family) {
  const TableImage* l = table(i, "LISTA15.DBF");
  if (l == nullptr) return false;
  for (std::size_t r = 0; r < l->size(); ++r)
    if (l->number(r, "RENTANUM") == family &&
        (l->text(r, "RENIMPRES").starts_with('+') || l->text(r, "PATIMPRES").starts_with('+')))
      return true;
  return false;
}

bool income_finished(const std::string& state) { return state == "I" || state == "S" || state == "C"; }
bool wealth_finished(const std::string& state) { return state.starts_with('-'); }

// Rule 2: no finished return over data neither all as before nor all as after.
void no_finished_return_over_changed_data(const Images& before, const Images& after, const Images& now,
                                          Faults& faults) {
  const TableImage* l = table(now, "LISTA15.DBF");
  if (l == nullptr) return;
  std::set<long> families;
  for (std::size_t r = 0; r < l->size(); ++r)
    if (l->live(r) && l->number(r, "DECLANUM") == 0) families.insert(l->number(r, "RENTANUM"));
  for (const long f : families) {
    if (prepared(before, f)) continue;
    const auto k = family_states(now, f), b = family_states(before, f), a = family_states(after, f);
    // Whether the data of the return read all as before, all as after.
    const auto as_before_or_after = [&](Return of) {
      const std::vector<std::string> data = family_data(now, f, of);
      return std::pair{data == family_data(before, f, of), data == family_data(after, f, of)};
    };
    if (const auto [as_before, as_after] = as_before_or_after(Return::income);
        income_finished(k.first) &&
        !((as_before && income_finished(b.first)) || (as_after && income_finished(a.first))))
      faults.push_back("family " + std::to_string(f) + ": the income return stands finished (\"" + k.first +
                       "\") over data the save changed");
    if (const auto [as_before, as_after] = as_before_or_after(Return::wealth);
        wealth_finished(k.second) &&
        !((as_before && wealth_finished(b.second)) || (as_after && wealth_finished(a.second))))
      faults.push_back("family " + std::to_string(f) + ": the wealth return stands finished (\"" + k.second +
                       "\") over data the save changed");
  }
}

// The assets of the item table: family, person, class, text, value and last
// year's value of each live wealth item, counted.
std::map<std::string, int> assets(const Images& i) {
  std::map<std::string, int> out;
  const TableImage* t = table(i, "RENTA15.DBF");
  if (t == nullptr) return out;
  for (std::size_t r = 0; r < t->size(); ++r) {
    const std::string clave = t->text(r, "CLAVE");
    if (!t->live(r) || blank(clave) || clave == "FA" || clave == "FB" || clave == "BA" || clave == "DC") continue;
    out[t->text(r, "RENTANUM") + "|" + t->text(r, "DECLANUM") + "|" + clave + "|" + xb::rtrim(t->text(r, "TEXTO")) +
        "|" + t->text(r, "VALOR") + "|" + t->text(r, "VALORANT")]++;
  }
  return out;
}

// Rule 3: an asset held before and after is held at least once.
void no_asset_lost(const Images& before, const Images& after, const Images& now, Faults& faults) {
  const std::map<std::string, int> b = assets(before), a = assets(after), k = assets(now);
  for (const auto& [asset, n] : b)
    if (a.contains(asset) && !k.contains(asset)) faults.push_back("an asset is held by no record: " + asset);
}

}  // namespace

// The numbers given: the faults of one image.
Faults number_faults(const Images& i) {
  Faults out;
  const TableImage* l = table(i, "LISTA15.DBF");
  const TableImage* texts = table(i, "RENTEXTO.DBF");
  if (l != nullptr && texts != nullptr && texts->size() > 0) {
    const std::string counter = texts->text(0, "TEXTO").substr(60, 3);
    long highest = 0;
    for (std::size_t r = 0; r < l->size(); ++r) highest = std::max(highest, l->number(r, "RENTANUM"));
    if (std::atol(counter.c_str()) < highest)
      out.push_back("the family counter (" + counter + ") is below family " + std::to_string(highest));
  }
  const TableImage* t = table(i, "RENTA15.DBF");
  if (t == nullptr) return out;
  // A line still prepared (0) beside numbered ones is an invoice a numbering
  // run stopped in: the next run gives it their number.
  std::map<std::string, std::set<long>> numbers_of;   // owner: the numbers on its lines, 0 apart
  std::map<long, std::set<std::string>> owners_of;     // number: its owners
  long highest = 0;
  for (std::size_t r = 0; r < t->size(); ++r) {
    if (!t->live(r) || t->text(r, "CLAVE") != "FA") continue;
    const std::string owner = xb::alltrim(t->text(r, "RENTANUM")) + "/" + xb::alltrim(t->text(r, "DECLANUM"));
    const long number = std::atol(t->text(r, "TEXTO").substr(0, 4).c_str());
    if (number > 0) {
      numbers_of[owner].insert(number);
      owners_of[number].insert(owner);
    }
    highest = std::max(highest, number);
  }
  for (const auto& [owner, numbers] : numbers_of)
    if (numbers.size() > 1) out.push_back("the invoice of " + owner + " carries more than one number");
  for (const auto& [number, owners] : owners_of)
    if (owners.size() > 1) out.push_back("invoice number " + std::to_string(number) + " is given twice");
  if (const auto it = i.files.find("RENMEMOR.MEM"); it != i.files.end() && highest > 0) {
    try {
      const xb::MemVars vars = xb::decode_mem(it->second, "");
      const xb::Decimal* counter = vars.number("MMEMNUMERO");
      if (counter != nullptr && *counter < xb::Decimal(highest))
        out.push_back("the invoice counter " + counter->to_string() + " is below number " + std::to_string(highest));
    } catch (const std::exception& e) {
      out.push_back(std::string("the settings file does not read: ") + e.what());
    }
  }
  return out;
}

namespace {

// Rule 4: the numbers' rules that hold before and after hold now.
void no_number_given_twice(const Images& before, const Images& after, const Images& now, Faults& faults) {
  const Faults b = number_faults(before), a = number_faults(after);
  for (const std::string& f : number_faults(now))
    if (std::find(b.begin(), b.end(), f) == b.end() && std::find(a.begin(), a.end(), f) == a.end())
      faults.push_back(f);
}


// Rule 5: every other file as before or as after; a file another station's
// act after the kill may change is held to the case's own rule.
void files_as_before_or_after(const SaveCase& c, const Images& before, const Images& after, const Images& now,
                              Faults& faults) {
  std::set<std::string> paths;
  for (const Images* i : {&before, &after, &now})
    for (const auto& [path, bytes] : i->files)
      if (!named_in(c.changed_after_kill, path)) paths.insert(path);
  for (const std::string& path : paths) {
    const auto b = before.files.find(path), a = after.files.find(path), k = now.files.find(path);
    const bool in_b = b != before.files.end(), in_a = a != after.files.end();
    if (k == now.files.end()) {
      if (in_b && in_a) faults.push_back(path + " is gone");
      continue;
    }
    if ((in_b && k->second == b->second) || (in_a && k->second == a->second) || left_over(c, path)) continue;
    faults.push_back(path + (in_b || in_a ? " reads neither as before nor as after the save" : " is left over"));
  }
}

void whole_as_after(const SaveCase& c, const Images& after, const Images& now, Faults& faults);

// The live records of a table, sorted.
std::vector<std::string_view> live_records(const TableImage& t) {
  std::vector<std::string_view> out;
  for (std::size_t r = 0; r < t.size(); ++r)
    if (t.live(r)) out.push_back(t.records[r]);
  std::sort(out.begin(), out.end());
  return out;
}

// How the live records of `now` differ from those of `after`: the records of
// each that the other lacks, with the fields in which the first of them
// differ; empty when they hold the same.
std::string live_difference(const TableImage& after, const TableImage& now) {
  std::vector<std::string_view> a = live_records(after), k = live_records(now), only_a, only_k;
  std::set_difference(a.begin(), a.end(), k.begin(), k.end(), std::back_inserter(only_a));
  std::set_difference(k.begin(), k.end(), a.begin(), a.end(), std::back_inserter(only_k));
  if (only_a.empty() && only_k.empty()) return {};
  std::string out = " " + std::to_string(only_a.size()) + " record(s) of the first save missing, " +
                    std::to_string(only_k.size()) + " other(s)";
  if (!only_a.empty() && !only_k.empty()) out += "; the first differs in" + differing(after, only_a[0], only_k[0]);
  return out;
}

}  // namespace

std::string TableImage::text(std::size_t r, std::string_view name) const {
  for (const Field& f : fields)
    if (f.name == name) return f.offset + f.length <= records[r].size() ? std::string(records[r].substr(f.offset, f.length)) : "";
  return {};
}

long TableImage::number(std::size_t r, std::string_view name) const {
  return std::atol(xb::alltrim(text(r, name)).c_str());
}

std::string TableImage::masked(std::size_t r, const std::vector<std::string>& names) const {
  std::string out(records[r]);
  for (const Field& f : fields)
    if (std::find(names.begin(), names.end(), f.name) != names.end() && f.offset + f.length <= out.size())
      out.replace(f.offset, f.length, f.length, ' ');
  return out;
}

Images take_images(const std::string& folder) {
  Images out;
  for (const auto& e : std::filesystem::recursive_directory_iterator(folder)) {
    if (!e.is_regular_file()) continue;
    const std::string path = std::filesystem::relative(e.path(), folder).string();
    const std::string ext = upper(e.path().extension().string());
    if (ext == ".NDX" || ext == ".JNL") continue;  // derived: rebuilt from the tables
    std::string bytes = test_support::read_bytes(e.path().string());
    if (ext == ".DBF") {
      const auto shared = std::make_shared<const std::string>(std::move(bytes));
      if (std::optional<TableImage> t = read_table(shared)) {
        out.tables[upper(path)] = std::move(*t);
      } else {
        out.files[path] = *shared;  // too short for a table
      }
      continue;
    }
    out.files[path] = std::move(bytes);
  }
  return out;
}

FolderCopy copy_folder(const std::string& folder) {
  FolderCopy out;
  for (const auto& e : std::filesystem::recursive_directory_iterator(folder)) {
    const std::string path = std::filesystem::relative(e.path(), folder).string();
    if (e.is_directory()) {
      out[path + "/"] = "";
    } else if (e.is_regular_file()) {
      out[path] = test_support::read_bytes(e.path().string());
    }
  }
  return out;
}

void put_folder_back(const std::string& folder, const FolderCopy& copy) {
  for (const auto& e : std::filesystem::directory_iterator(folder)) std::filesystem::remove_all(e.path());
  for (const auto& [path, bytes] : copy) {
    if (path.ends_with('/')) {
      std::filesystem::create_directories(folder + "/" + path);
    } else {
      std::filesystem::create_directories(std::filesystem::path(folder + "/" + path).parent_path());
      test_support::write_bytes(folder + "/" + path, bytes);
    }
  }
}

Faults saved_faults(const SaveCase& c, const Images& before, const Images& after) {
  Faults faults;
  if (c.finishes) return faults;
  const TableImage* l = table(after, "LISTA15.DBF");
  if (l == nullptr) return faults;
  for (std::size_t r = 0; r < l->size(); ++r) {
    if (!l->live(r) || l->number(r, "DECLANUM") != 0) continue;
    const long f = l->number(r, "RENTANUM");
    if (prepared(before, f)) continue;
    const auto b = family_states(before, f), a = family_states(after, f);
    const auto changed = [&](Return of) { return family_data(after, f, of) != family_data(before, f, of); };
    if (income_finished(b.first) && income_finished(a.first) && changed(Return::income))
      faults.push_back("family " + std::to_string(f) + ": the save leaves the income return finished (\"" + a.first +
                       "\") over data it changed" + data_difference(before, after, f, Return::income));
    if (wealth_finished(b.second) && wealth_finished(a.second) && changed(Return::wealth))
      faults.push_back("family " + std::to_string(f) + ": the save leaves the wealth return finished (\"" +
                       a.second + "\") over data it changed" + data_difference(before, after, f, Return::wealth));
  }
  return faults;
}

Faults killed_faults(const SaveCase& c, const Images& before, const Images& after, const Images& now) {
  Faults faults;
  records_as_before_or_after(c, before, after, now, faults);
  no_finished_return_over_changed_data(before, after, now, faults);
  no_asset_lost(before, after, now, faults);
  no_number_given_twice(before, after, now, faults);
  files_as_before_or_after(c, before, after, now, faults);
  if (c.killed_rule) c.killed_rule({before, after, now}, faults);
  return faults;
}

Faults whole_faults(const SaveCase& c, const Images& before, const Images& after, const Images& now) {
  Faults faults;
  if (c.whole_as_after) whole_as_after(c, after, now, faults);
  if (c.whole_rule) c.whole_rule({before, after, now}, faults);
  return faults;
}

namespace {

void whole_as_after(const SaveCase& c, const Images& after, const Images& now, Faults& faults) {
  const auto by_rule = [&c](const std::string& name) { return named_in(c.whole_by_rule, name); };
  for (const auto& [name, t] : after.tables) {
    if (by_rule(name)) continue;
    const TableImage* k = table(now, name);
    if (k == nullptr) {
      faults.push_back(name + " is gone");
    } else if (const std::string diff = live_difference(t, *k); !diff.empty()) {
      faults.push_back(name + " does not hold the live records of the first save:" + diff);
    }
  }
  for (const auto& [path, bytes] : after.files) {
    if (by_rule(path)) continue;
    const auto it = now.files.find(path);
    if (it == now.files.end() || it->second != bytes)
      faults.push_back(path + " is not as after the first save");
  }
  for (const auto& [path, bytes] : now.files)
    if (!after.files.contains(path) && !by_rule(path)) faults.push_back(path + " is left over");
}

}  // namespace

std::vector<SaveCase> every_save() {
  std::vector<SaveCase> all;
  for (auto rows : {register_saves, income_saves, wealth_saves, finish_saves, office_saves, efile_saves, maint_saves,
                    shell_saves}) {
    std::vector<SaveCase> part = rows();
    all.insert(all.end(), part.begin(), part.end());
  }
  return all;
}

namespace rows {

void build_office(const std::string& folder, const std::function<void(test_support::OfficeBuilder&)>& office) {
  test_support::OfficeBuilder b(folder);
  office(b);
  b.build();
}

void finished_family(test_support::OfficeBuilder& b, long number) {
  b.family(number)
      .declarant("GARCÍA, JUAN", "12345678Z")
      .set("ELEDECLAR", "I")
      .set("PATIMPRES", "- ")
      .set_person(1, "RENIMPRES", "- ")
      .set_person(1, "PATIMPRES", "- ");
}

void killed_run(const std::string& folder, const std::string& keys, test_support::FileOp op, int nth,
                const std::string& suffix) {
  const test_support::ChildEnd end = test_support::run_in_child([&] {
    Station st(folder);
    test_support::FaultInjector killer(
        test_support::Fault{.op = op, .nth = nth, .path_suffix = suffix, .crash = true});
    st.type(keys);
    try {
      app::run_program(st.s);
    } catch (const con::ScriptEnded&) {
    }
  });
  if (!end.killed()) throw std::runtime_error("the run in " + folder + " has no such call to be killed before");
}

std::vector<std::size_t> live_where(const TableImage& t, std::string_view field, std::string_view value) {
  std::vector<std::size_t> out;
  for (std::size_t r = 0; r < t.size(); ++r)
    if (t.live(r) && xb::alltrim(t.text(r, field)) == value) out.push_back(r);
  return out;
}

}  // namespace rows

}  // namespace app::test::saves

// The rows of the tax agency's files: the direct preparation and the batch runs.
#include <filesystem>
#include <set>
#include <utility>
#include <vector>

#include "killed_saves.hpp"
#include "support/key_scripts.hpp"

namespace app::test::saves {

using test_support::keys::open_family;

namespace {

// The folders of the two forms under the drive root (the data folder).
void form_folders(const std::string& folder) {
  std::filesystem::create_directories(folder + "/AEAT/100");
  std::filesystem::create_directories(folder + "/AEAT/714");
}

// Family `n` with both returns finished, its declarant's income return
// ordinary, neither return marked printed.
void finished(test_support::OfficeBuilder& b, long n) {
  rows::finished_family(b, n);
  b.family(n).set_person(1, "TIPDECLAR", "O").set_person(1, "RENIMPRES", "  ").set_person(1, "PATIMPRES", "  ");
}

// The distinct live rows of `table`.
std::set<std::string> distinct_rows(const Images& i, const std::string& table) {
  std::set<std::string> out;
  const auto t = i.tables.find(table);
  if (t == i.tables.end()) return out;
  for (std::size_t r = 0; r < t->second.size(); ++r)
    if (t->second.live(r)) out.insert(std::string(t->second.records[r]));
  return out;
}

// The list of prepared files takes a row for each file written, so a file the
// killed run wrote and the run typed again writes anew is listed twice: the
// list names the files of the first run, each once or more, and nothing else.
std::function<void(const Moment&, Faults&)> listed_again(const std::string& list) {
  return [list](const Moment& m, Faults& faults) {
    const std::set<std::string> now = distinct_rows(m.now, list), first = distinct_rows(m.after, list);
    if (now == first) return;
    std::string rows;
    for (const std::string& r : now)
      if (!first.contains(r)) rows += " \"" + r + "\"";
    faults.push_back(list + " does not name the files of the first run, and only them; others:" + rows);
  };
}

struct Form {
  std::string family_key;  // the return's key in the choice of option 8
  std::string list;        // the list of prepared files
  std::string temporaries; // a file's temporary under its folder, as a kill leaves it
};
const Form kIncome{"1", "INTERREN.DBF", "AEAT/100/.~100*.REN.*"};
const Form kWealth{"2", "INTERPAT.DBF", "AEAT/714/.~714*.PAT.*"};

// A preparation of `form`'s files for the finished `families`, typed as
// `keys`: the files are renamed into place, a kill may leave a file's
// temporary, and the list of prepared files names a file the killed run
// listed once more when the run is typed again.
SaveCase preparation(std::string name, std::vector<long> families, std::string keys, KeyWait save, KeyWait saved,
                     const Form& form) {
  SaveCase c{.name = std::move(name),
             .build =
                 [families](const std::string& folder) {
                   rows::build_office(folder, [&families](auto& b) {
                     for (const long f : families) finished(b, f);
                   });
                   form_folders(folder);
                 },
             .keys = std::move(keys),
             .save = std::move(save),
             .leftovers = {form.temporaries},
             .whole_rule = listed_again(form.list),
             .whole_by_rule = {form.list}};
  c.saved = std::move(saved);
  return c;
}

// Family-menu option 8 of family 5: the return prepared ("+") and marked
// printed ("+"); the save follows the preparation's question and ends at the
// choice asked again.
SaveCase direct(const std::string& name, const Form& form) {
  return preparation(name, {5}, open_family(5) + "8" + form.family_key + "++-", {"¿ PREPARAR ?", 1},
                     {"DECLARACION   [ ]", 1}, form);
}

// The batch run of main-menu option `keys` over families 5 and 6, every
// answer as offered (the whole range, every declaration, the earlier files
// kept), then printed ("+"): the save follows the choice of the run in the
// print menu (the run lock, then the families marked once the limits are
// typed) and ends at the print menu asked again.
SaveCase batch(const std::string& name, const std::string& keys, const Form& form) {
  return preparation(name, {5, 6}, keys + "{Enter}{Enter}{Enter}{Enter} +-", {"¿ OPCION ?", 2}, {"¿ OPCION ?", 1},
                     form);
}

}  // namespace

std::vector<SaveCase> efile_saves() {
  return {
      direct("Direct_Income", kIncome),
      direct("Direct_Wealth", kWealth),
      batch("Batch_Income", "26", kIncome),
      batch("Batch_Wealth", "34", kWealth),
  };
}

}  // namespace app::test::saves

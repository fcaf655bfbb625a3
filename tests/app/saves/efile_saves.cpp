// The rows of the tax agency's files: the direct preparation and the batch runs.
#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "killed_saves.hpp"
#include "support/key_scripts.hpp"
#include "support/temp_dir.hpp"
#include "xbase/dbf/table.hpp"
#include "xbase/num/strings.hpp"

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

struct Form {
  std::string family_key;   // the return's key in the choice of option 8
  std::string printed;      // the declarations' printed state
  std::string list;         // the list of prepared files
  std::string folder;       // the files' folder, as a path in the data folder
  std::string logical;      // the same folder as the list names it
  std::string model, extension;
  std::string temporaries;  // a file's temporary under its folder, as a kill leaves it
};
const Form kIncome{"1",   "RENIMPRES", "INTERREN.DBF", "AEAT/100/", "\\AEAT\\100\\",
                   "100", ".REN",      "AEAT/100/.~100*.REN.*"};
const Form kWealth{"2",   "PATIMPRES", "INTERPAT.DBF", "AEAT/714/", "\\AEAT\\714\\",
                   "714", ".PAT",      "AEAT/714/.~714*.PAT.*"};

// The name of the file of declarant 1 of family `n`.
std::string file_of(const Form& form, long n) {
  std::string number = std::to_string(n);
  number.insert(0, 3 - number.size(), '0');
  return form.model + number + "_1" + form.extension;
}

// The files a list of prepared files names, as it names them.
std::vector<std::string> listed(const Images& i, const Form& form) {
  std::vector<std::string> out;
  const auto t = i.tables.find(form.list);
  if (t == i.tables.end()) return out;
  for (std::size_t r = 0; r < t->second.size(); ++r)
    if (t->second.live(r)) out.push_back(xb::rtrim(t->second.text(r, "TEXTO")));
  return out;
}

bool names(const std::vector<std::string>& list, const std::string& file) {
  return std::find(list.begin(), list.end(), file) != list.end();
}

// The mark an erasing run writes beside the list before it erases the earlier
// files: the list's name with ".PEN".
std::string mark_of(const Form& form) { return form.list.substr(0, form.list.find('.')) + ".PEN"; }

// The files the mark left beside the list names (one a line, each ended by CR
// LF), which the next holder of the list erases unless a live row names them.
std::vector<std::string> marked(const Images& i, const Form& form) {
  std::vector<std::string> out;
  const auto it = i.files.find(mark_of(form));
  if (it == i.files.end()) return out;
  std::string_view bytes = it->second;
  for (std::size_t end = bytes.find("\r\n"); end != std::string_view::npos; end = bytes.find("\r\n")) {
    out.emplace_back(bytes.substr(0, end));
    bytes.remove_prefix(end + 2);
  }
  return out;
}

// A kill leaves no prepared file in the folder that the list does not name,
// unless the first save lists it and `listed_after` allows it (a file written
// and not listed yet is listed by the run typed again), or the mark left
// beside the list names it (an earlier file that a run erasing them had not
// erased yet, which the next holder of the list erases).
std::function<void(const Moment&, Faults&)> no_file_unlisted(const Form& form, bool listed_after = true) {
  return [form, listed_after](const Moment& m, Faults& faults) {
    const std::vector<std::string> now = listed(m.now, form);
    const std::vector<std::string> first = listed_after ? listed(m.after, form) : std::vector<std::string>{};
    const std::vector<std::string> to_erase = marked(m.now, form);
    for (const auto& [path, bytes] : m.now.files) {
      if (!path.starts_with(form.folder) || path.find('/', form.folder.size()) != std::string::npos) continue;
      const std::string name = path.substr(form.folder.size());
      if (name.starts_with('.')) continue;  // a temporary
      const std::string file = form.logical + name;
      if (!names(now, file) && !names(first, file) && !names(to_erase, file))
        faults.push_back(path + " stands in the folder unlisted by " + form.list);
    }
  };
}

// The list of a run that lists its files ahead, deleted, and recalls each row
// once the file is in place: every live row names a file standing in the
// folder, and every prepared file in the folder is named by a live row, by the
// first whole save's list (a file written whose row the run typed again
// recalls) or by the mark left beside the list.
std::function<void(const Moment&, Faults&)> listed_files_stand(const Form& form) {
  return [form, unlisted = no_file_unlisted(form)](const Moment& m, Faults& faults) {
    for (const std::string& file : listed(m.now, form)) {
      if (!file.starts_with(form.logical) || !m.now.files.contains(form.folder + file.substr(form.logical.size())))
        faults.push_back(form.list + " names " + file + ", which is not in the folder");
    }
    unlisted(m, faults);
  };
}

// A preparation of `form`'s files for the finished `families`, typed as
// `keys`: the files are renamed into place, and a kill may leave a file's
// temporary. The last family's CARACTER is `caracter`.
SaveCase preparation(std::string name, std::vector<long> families, std::string keys, KeyWait save, KeyWait saved,
                     const Form& form, const std::string& caracter = "  ") {
  SaveCase c{.name = std::move(name),
             .build =
                 [families, caracter](const std::string& folder) {
                   rows::build_office(folder, [&](auto& b) {
                     for (const long f : families) finished(b, f);
                     b.family(families.back()).set("CARACTER", caracter);
                   });
                   form_folders(folder);
                 },
             .keys = std::move(keys),
             .save = std::move(save),
             .leftovers = {form.temporaries},
             .killed_rule = no_file_unlisted(form)};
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
// answer as offered (the whole range, every declaration) but the erase
// answer, typed as `erase`, then printed ("+"): the save follows the choice of
// the run in the print menu (the run lock, then the families marked once the
// limits are typed) and ends at the print menu asked again. Family 6's
// CARACTER is `caracter`.
SaveCase batch(const std::string& name, const std::string& keys, const Form& form, const std::string& erase = "{Enter}",
               const std::string& caracter = "  ") {
  return preparation(name, {5, 6}, keys + "{Enter}{Enter}{Enter}" + erase + " +-", {"¿ OPCION ?", 2},
                     {"¿ OPCION ?", 1}, form, caracter);
}

// Whether a declaration of the image stands marked printed.
bool some_printed(const Images& i, const Form& form) {
  const TableImage& l = i.tables.at("LISTA15.DBF");
  for (std::size_t r = 0; r < l.size(); ++r)
    if (l.live(r) && l.number(r, "DECLANUM") > 0 && l.text(r, form.printed).starts_with('+')) return true;
  return false;
}

// The batch run with the earlier files erased ("+"): the list names the files
// of an earlier preparation of the families `earlier`, by default 5 and 6,
// which the run prepares again, and 9, which it does not prepare; each holds
// bytes of its own, so that a file found again is told from the one the run
// writes. The earlier files the run erases are named first in a mark
// beside the list, and the list is put in place from a work copy; a kill may
// leave both (and the mark's temporary), which the next holder of the list
// finishes and replaces.
// A kill in the marking of the declarations printed leaves some marked, whose
// files the run typed again does not prepare: typed with "+" it would erase
// them as earlier files. The clerk then types it keeping the earlier files,
// and it ends as the first save did (family 9's file went before the marking).
SaveCase erasing_batch(const std::string& name, const std::string& keys, const Form& form,
                       const std::vector<long>& earlier = {5, 9, 6}) {
  SaveCase c = batch(name, keys, form, "+");
  const SaveCase keeping = batch(name, keys, form);
  c.again = [form, erasing = c.keys, save = c.save, keeping = keeping.keys](const Images& now) {
    return SaveCase::Typing{some_printed(now, form) ? keeping : erasing, save};
  };
  c.leftovers.insert(c.leftovers.end(),
                     {form.list.substr(0, form.list.find('.')) + ".TMP", mark_of(form), ".~" + mark_of(form) + ".*"});
  c.killed_rule = no_file_unlisted(form, false);
  c.build = [build = c.build, form, earlier](const std::string& folder) {
    build(folder);
    xb::Table list = xb::Table::open(folder + "/" + form.list, xb::OpenMode::exclusive);
    for (const long n : earlier) {
      const std::string file = file_of(form, n);
      test_support::write_bytes(folder + "/" + form.folder + file, "an earlier preparation of " + file + "\r\n");
      list.append_blank();
      list.set_text("TEXTO", form.logical + file);
    }
    list.close();
  };
  return c;
}

// The erasing run whose own files are not in the folder before it (only
// family 9's earlier file is, listed): the run lists them ahead, deleted, and
// recalls each row once its file is in place, so that a kill leaves rows
// deleted that read neither as before nor as after the save. The list is
// named among the leftovers, which holds it to no record rule, and its own
// rule holds it instead: its live rows name files standing in the folder, and
// every file of the folder is listed, or is the first save's (its row
// recalled by the run typed again), or is named by the mark for the next
// holder of the list to erase.
SaveCase erasing_new_files(const std::string& name, const std::string& keys, const Form& form) {
  SaveCase c = erasing_batch(name, keys, form, {9});
  c.leftovers.push_back(form.list);
  c.killed_rule = listed_files_stand(form);
  return c;
}

// The batch run started again with the families as the killed run left them
// (not freed first): the run typed again meets the marks of the dead run and
// clears them itself. Family 6 carries the mark of a run that died before
// this one, which the first save clears.
SaveCase unfreed_batch(const std::string& name, const std::string& keys, const Form& form, const std::string& mark) {
  SaveCase c = batch(name, keys, form, "{Enter}", mark);
  c.no_freeing = true;
  return c;
}

}  // namespace

std::vector<SaveCase> efile_saves() {
  return {
      direct("Direct_Income", kIncome),
      direct("Direct_Wealth", kWealth),
      batch("Batch_Income", "26", kIncome),
      batch("Batch_Wealth", "34", kWealth),
      erasing_batch("Batch_Income_Erasing", "26", kIncome),
      erasing_batch("Batch_Wealth_Erasing", "34", kWealth),
      erasing_new_files("Batch_Income_Erasing_NewFiles", "26", kIncome),
      erasing_new_files("Batch_Wealth_Erasing_NewFiles", "34", kWealth),
      unfreed_batch("Batch_Income_Unfreed", "26", kIncome, "I "),
      unfreed_batch("Batch_Wealth_Unfreed", "34", kWealth, " P"),
  };
}

}  // namespace app::test::saves

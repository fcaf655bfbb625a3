// Every save of the program killed at each of its writes, as one table of
// cases. A case is a data folder, the keys a clerk types from the main menu,
// and the key wait after which the save writes. The table's one test runs
// each case:
//   1. once whole, counting the writes between that key wait and the next one
//      (or a later one the case names), with images of the folder taken at
//      both: the folder before the save and after it;
//   2. for each write, erasure and rename in turn, again in a child process
//      that a kill ends just before it; another station already running may
//      act then, as a case says (option 6.2 over the folder the kill left);
//      the program is then started again (the start repairs
//      what the dead station left and tells it), the families are freed as
//      option 5.1 frees them after a station died (its index rebuild apart:
//      the save typed again meets the indexes as the start left them), and the
//      folder is held to the rules below;
//   3. then the save is typed again on the restarted program, and the folder
//      after it must be the folder after the first whole save (as the case
//      changes it where a kill makes it differ by design).
// The rules, over the images taken by reading the files' bytes as another
// program reads them:
//  - every record of every table reads as before the save or as after it; the
//    states of a return (ELEDECLAR, PATIMPRES) may also read reopened, as a
//    save writes them first, a family's marks (CARACTER) as a station sets
//    them (reserved, in a batch run), which option 5.1 frees after a station
//    died, and the fields a case stores in steps may read anything; no record
//    past both ends is left;
//  - no finished return (ELEDECLAR "I", "S", "C"; PATIMPRES "-") stands over
//    data that are neither all as before nor all as after (a family's person
//    records and items, its invoices apart, and for the income return its free
//    wealth items and the wealth return's complementary data apart too, which
//    only the wealth return reads; a prepared
//    return is left alone by design and not held to it); nor, after the whole
//    save, over data it changed (unless the save is one that finishes returns);
//  - an asset held before and after (a wealth item: family, person, class,
//    text, value and last year's value) is held at least once: a moved one is
//    never lost;
//  - no number is given twice: the family counter is at least the highest
//    family, each invoice carries one number on all its lines (a line still
//    prepared beside numbered ones is an invoice a numbering run stopped in,
//    which the next run completes with their number), no number is carried by
//    two invoices, the settings file's counter is at least the highest number
//    given;
//  - every other file reads as before or as after (a copy renamed into place
//    shows it), or it is left over from the kill and the case names it.
// The tables and files that another station's act after the kill may change
// as it may after the whole save too (6.2 numbering an invoice that a kill
// left prepared) are held by the case's own rule instead of the first and the
// last of these. A case adds rules of its own where the save has more to keep.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "../shell/whole_program_test_support.hpp"
#include "support/fault_injection.hpp"
#include "support/office_builder.hpp"

namespace app::test::saves {

// One table of the folder, record by record, as its bytes say.
struct TableImage {
  struct Field {
    std::string name;
    std::size_t offset = 0;
    std::size_t length = 0;
  };
  std::vector<Field> fields;
  // Each record with its deletion mark first: views of the file's bytes (or of
  // a record a case put in its place with set_record), which every copy of the
  // image shares.
  std::vector<std::string_view> records;
  std::shared_ptr<const std::string> bytes;
  std::shared_ptr<std::deque<std::string>> replaced = std::make_shared<std::deque<std::string>>();

  // Record r (0-based) replaced by `record` in this image.
  void set_record(std::size_t r, std::string record) { records[r] = replaced->emplace_back(std::move(record)); }
  std::size_t size() const { return records.size(); }
  bool live(std::size_t r) const { return records[r].front() != '*'; }
  // Field `name` of record r (0-based) as stored; empty when the table has no such field.
  std::string text(std::size_t r, std::string_view name) const;
  // Field `name` read as a whole number (blank: 0).
  long number(std::size_t r, std::string_view name) const;
  // Record r with the fields `masked` blanked.
  std::string masked(std::size_t r, const std::vector<std::string>& masked) const;
};

// The folder's files: its tables by name, every other file (indexes and
// journals apart) by its path in the folder.
struct Images {
  std::map<std::string, TableImage> tables;
  std::map<std::string, std::string> files;
};
Images take_images(const std::string& folder);

// Every file and folder under `folder` (a folder's name ends with "/"), and
// the folder made to hold exactly those again.
using FolderCopy = std::map<std::string, std::string>;
FolderCopy copy_folder(const std::string& folder);
void put_folder_back(const std::string& folder, const FolderCopy& copy);

// A key wait: the `nth` (from 1) whose prompt line begins with `prompt`, or
// whose row `row` holds it.
struct KeyWait {
  std::string prompt;
  int nth = 1;
  int row = 0;  // 0: the prompt line
};

// What a case's own rule is given: the images before, after and now, and
// where to say what is wrong.
struct Moment {
  const Images& before;
  const Images& after;
  const Images& now;
};
using Faults = std::vector<std::string>;

struct SaveCase {
  std::string name = {};  // the test's name: letters, digits and '_'
  // Builds the office in the data folder (the shipped files are there).
  std::function<void(const std::string& folder)> build = {};
  // From the main menu, as typed; the program ends when they run out.
  std::string keys = {};
  // The key wait the save follows, and the one where it has ended (by default
  // the next key wait).
  KeyWait save = {};
  std::optional<KeyWait> saved = {};
  // Another station's act at the key wait the save follows, before the save
  // writes, in the whole run and in each run killed (a record changed under
  // the screen, as only a break of a family's reservation does); given the
  // data folder. The folder before the save is taken after it.
  std::function<void(const std::string& folder)> meanwhile = {};
  // Another station's act after each kill, before the program is started
  // again: a station already running (its start came before the kill, so it
  // finished nothing the dead one left), as option 6.2 run over the folder the
  // kill left; given the data folder. Not run after the whole save.
  std::function<void(const std::string& folder)> after_kill = {};
  // Tables (by name) and files (by path in the folder) that act may change
  // whatever the kill left (6.2 numbers an invoice a kill left prepared as it
  // would one never saved): `killed_rule` holds them instead of the rules of
  // records and of files as before or as after.
  std::vector<std::string> changed_after_kill = {};
  // The keys typed again after the restart and the key wait their save
  // follows; by default `keys` and `save`. Given the folder as the restart
  // left it, for a save that must not be typed the same way twice (a new item
  // already there is changed, not added again); no keys when the kill left
  // nothing to save again.
  struct Typing {
    std::string keys;
    KeyWait save;
    // The folder of the first save changed to the one this typing must leave,
    // where the kill makes it differ by design (an invoice number the kill
    // left given and unused is skipped, and the next one given); none: the
    // folder of the first save.
    std::function<void(Images& expected)> ends_as = {};
  };
  std::function<Typing(const Images& now)> again = {};
  // Files a kill may leave (by a suffix of their path, in which "*" stands for
  // any characters), which the next run replaces or removes; a work table
  // named here is held to nothing after a kill (its records are the next
  // run's to empty).
  std::vector<std::string> leftovers = {};
  // The case's own rules after a kill and after the save typed again.
  std::function<void(const Moment&, Faults&)> killed_rule = {};
  std::function<void(const Moment&, Faults&)> whole_rule = {};
  // The save typed again must leave the folder as the first whole save did;
  // false for a save that may end otherwise and whole (a new family given the
  // next number when a kill left the one before taken): `whole_rule` says.
  bool whole_as_after = true;
  // The save finishes returns: a return finished before it may stand finished
  // over the results it stores (the rule for the whole save is waived; a kill
  // is held to it all the same).
  bool finishes = false;
  // Fields (by name, of any table) that the save stores over several of its
  // writes, as finishing stores a return's results in two passes around the
  // calculation that reads the first: a kill may leave them neither as before
  // nor as after, and the rule of finished returns holds them instead (the
  // family's returns must stand reopened over them).
  std::vector<std::string> in_steps = {};
  // Started again without the families freed first (a case of option 5.1
  // itself, which frees them).
  bool no_freeing = false;
  // Tables (by name) and files (by path in the folder) that the save typed
  // again after a kill leaves otherwise than the first save did, by design (a
  // number a kill skipped is not given again): `whole_rule` holds them instead
  // of the comparison with the first save.
  std::vector<std::string> whole_by_rule = {};
  // The keys (and those typed again) are typed at the title screen's key wait
  // instead of the main menu, for the save made there (with no_freeing). A
  // save may also end with the program (the settings saved at its end): the
  // program's end is then where it has ended.
  bool from_title = false;
  // The save is the program's start itself (the installation of the tables,
  // the end of a year transfer a killed station left): it begins before the
  // program starts and has ended at its first key wait, and no keys are typed
  // again: the start after a kill must leave the folder exactly as the whole
  // start did (with no_freeing).
  bool at_start = false;
};

// A case is named by its name in the test's messages.
inline void PrintTo(const SaveCase& c, std::ostream* out) { *out << c.name; }

// The rows of the table, by part of the program.
std::vector<SaveCase> register_saves();
std::vector<SaveCase> income_saves();
std::vector<SaveCase> wealth_saves();
std::vector<SaveCase> finish_saves();
std::vector<SaveCase> office_saves();
std::vector<SaveCase> efile_saves();
std::vector<SaveCase> maint_saves();
std::vector<SaveCase> shell_saves();

std::vector<SaveCase> every_save();

// The rule of the whole save: a return finished before it and after it stands
// over data the save did not change (a save reopens what it changes).
Faults saved_faults(const SaveCase& c, const Images& before, const Images& after);

// The faults of the numbers given in one image (the rule "no number is given twice").
Faults number_faults(const Images& i);

// The rules of a kill, over the images (the case's own rule included).
Faults killed_faults(const SaveCase& c, const Images& before, const Images& after, const Images& now);
// The rules of the save typed again: the folder as after the first save.
Faults whole_faults(const SaveCase& c, const Images& before, const Images& after, const Images& now);

// Shared pieces of the rows.
namespace rows {

// Builds `office` over the shipped files of `folder`.
void build_office(const std::string& folder, const std::function<void(test_support::OfficeBuilder&)>& office);

// A family (number 5) whose returns are both finished and not yet prepared:
// the declarant alone.
void finished_family(test_support::OfficeBuilder& b, long number = 5);

// The whole program run on `folder` from its title screen with `keys`, in a
// child process that a kill ends before its call `nth` of `op` (on files whose
// path ends with `suffix`, "" any): the folder as a station switched off there
// leaves it. Throws when the run has no such call.
void killed_run(const std::string& folder, const std::string& keys, test_support::FileOp op, int nth,
                const std::string& suffix = "");

// Live records of `table` whose field `field` reads `value` (blanks around it ignored).
std::vector<std::size_t> live_where(const TableImage& t, std::string_view field, std::string_view value);

}  // namespace rows

}  // namespace app::test::saves

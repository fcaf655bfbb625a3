// The rows of the program's shell: the installations of the tables at the start, the settings at the end, the
// title line, the lists and the text outputs.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>

#include "killed_saves.hpp"
#include "support/shipped_files.hpp"
#include "support/temp_dir.hpp"
#include "xbase/dbf/table.hpp"
#include "xbase/mem/mem_file.hpp"

namespace app::test::saves {

namespace {

// The office's free line of the title screen, typed there a key wait a letter
// after Ins: the save follows the key wait of the Enter that ends it.
const std::string kTitleLine = "ASESORES";

// The office of a finished family, whose station shows text outputs with a
// viewer that only ends (the settings template made its file).
void office_with_a_viewer(const std::string& folder) {
  rows::build_office(folder, [](auto& b) { rows::finished_family(b); });
  xb::MemVars settings = xb::decode_mem(test_support::read_bytes(folder + "/RENMEMOR.RES"), "");
  settings.set("MMEMDIRWIN", xb::MemValue(std::string("true") + std::string(35, ' ')));
  test_support::write_bytes(folder + "/RENMEMOR.MEM", xb::encode_mem(settings));
}

namespace fs = std::filesystem;

// The shipped family template put (back) in `folder`.
void family_template(const std::string& folder) {
  fs::copy_file(test_support::shipped_files_dir() / "LISTA15.RES", fs::path(folder) / "LISTA15.RES",
                fs::copy_options::overwrite_existing);
}

// An upgrade within the year: the family template and its marker beside a
// family table of three families (one a couple), with the three backups of
// earlier upgrades, the oldest of which goes.
void upgrade_within_the_year(const std::string& folder) {
  rows::build_office(folder, [](test_support::OfficeBuilder& b) {
    b.family(3).declarant("GARCÍA LÓPEZ, ANA", "12345678Z");
    b.family(5).declarant("RUIZ, EVA", "11111111H").spouse("SANZ, LUIS", "87654321X");
    b.family(7).declarant("PÉREZ RUIZ, LUIS", "22222222J");
  });
  family_template(folder);
  test_support::write_bytes(folder + "/LISTA15.PAI", "");
  for (const char g : {'1', '2', '3'})
    test_support::write_bytes(folder + "/LISTA15.DB" + g, std::string("COPIA ") + g + "\r\n");
}

// A new year: last year's family table (of fewer than 256 fields) and item
// table beside this year's templates, with the tables of the year before
// set aside.
void new_year(const std::string& folder) {
  xb::Table families = xb::Table::create(folder + "/LISTA15.DBF", {{"RENTANUM", 'N', 3, 0},
                                                                    {"DECLANUM", 'N', 1, 0},
                                                                    {"DECLANOM", 'C', 35, 0},
                                                                    {"CARACTER", 'C', 2, 0},
                                                                    {"ELEDECLAR", 'C', 1, 0}});
  for (const auto& [family, person, name] : {std::tuple{3, 0, "GARCIA LOPEZ, ANA"}, std::tuple{3, 1, "GARCIA LOPEZ, ANA"},
                                             std::tuple{8, 0, "MARTIN, JOSE"}, std::tuple{8, 1, "MARTIN, JOSE"}}) {
    families.append_blank();
    families.set_number("RENTANUM", family);
    families.set_number("DECLANUM", person);
    families.set_text("DECLANOM", name);
  }
  families.close();
  xb::Table items = xb::Table::create(folder + "/RENTA15.DBF", {{"RENTANUM", 'N', 3, 0},
                                                                {"DECLANUM", 'N', 1, 0},
                                                                {"APARTADO", 'C', 2, 0},
                                                                {"CLAVE", 'C', 2, 0},
                                                                {"TEXTO", 'C', 30, 0}});
  for (const auto& [family, text] : {std::pair{3, "EMPRESA UNO"}, std::pair{8, "PISO CENTRO"}}) {
    items.append_blank();
    items.set_number("RENTANUM", family);
    items.set_number("DECLANUM", 1);
    items.set_text("APARTADO", "A ");
    items.set_text("TEXTO", text);
  }
  items.close();
  test_support::write_bytes(folder + "/LISTA15.PDF", "FAMILIAS DE HACE DOS AÑOS\r\n");
  test_support::write_bytes(folder + "/RENTA15.PDF", "PARTIDAS DE HACE DOS AÑOS\r\n");
}

// The start that installs the tables, killed at each of its writes, erasures
// and renames: the next start ends the installation, and the folder is the
// one the whole start leaves.
SaveCase installation(std::string name, std::function<void(const std::string&)> build) {
  return {.name = std::move(name),
          .build = std::move(build),
          .no_freeing = true,
          .at_start = true};
}

// The folder one uninterrupted start leaves from `folder` as it is now, the
// start made on a copy of it.
Images started_whole(const std::string& folder) {
  test_support::TempDir copy;
  for (const auto& e : fs::directory_iterator(folder))
    fs::copy(e.path(), copy.file(e.path().filename().string()), fs::copy_options::recursive);
  Station st(copy.path());
  st.type("{Alt+C}");
  try {
    app::run_program(st.s);
  } catch (const con::ScriptEnded&) {
  }
  return take_images(copy.path());
}

// Where `now` differs from `expected`: each table and file missing, other,
// or left over.
void differs_from(const Images& expected, const Images& now, Faults& faults) {
  for (const auto& [name, t] : expected.tables) {
    const auto it = now.tables.find(name);
    if (it == now.tables.end() ||
        !std::equal(it->second.records.begin(), it->second.records.end(), t.records.begin(), t.records.end()))
      faults.push_back(name + " is not as one uninterrupted installation leaves it");
  }
  for (const auto& [name, bytes] : expected.files) {
    const auto it = now.files.find(name);
    if (it == now.files.end() || it->second != bytes)
      faults.push_back(name + " is not as one uninterrupted installation leaves it");
  }
  for (const auto& [name, t] : now.tables)
    if (!expected.tables.contains(name)) faults.push_back(name + " is left over");
  for (const auto& [name, bytes] : now.files)
    if (!expected.files.contains(name)) faults.push_back(name + " is left over");
}

// The start that finishes an installation a station left killed before its
// call `nth` of `op` on `suffix`, after its mark: killed in turn at each of
// its own writes, erasures, renames and links, the next start ends it all the
// same, and leaves the folder as one uninterrupted installation of the folder
// first built does.
SaveCase installation_finished(std::string name, std::function<void(const std::string&)> build,
                               test_support::FileOp op, std::string suffix) {
  const auto whole = std::make_shared<std::optional<Images>>();
  SaveCase c = installation(std::move(name), [build = std::move(build), op, suffix = std::move(suffix),
                                              whole](const std::string& folder) {
    build(folder);
    *whole = started_whole(folder);
    rows::killed_run(folder, "", op, 1, suffix);
  });
  c.whole_rule = [whole](const Moment& m, Faults& faults) {
    if (*whole) differs_from(**whole, m.now, faults);
  };
  return c;
}

}  // namespace

std::vector<SaveCase> shell_saves() {
  const auto office = [](const std::string& folder) { rows::build_office(folder, [](auto& b) { rows::finished_family(b); }); };
  return {
      installation("Installation_Upgrade", upgrade_within_the_year),
      installation("Installation_NewYear", new_year),
      installation("Installation_First", [](const std::string&) {}),
      // Killed at the first step after the mark (the oldest backup's erasure),
      // in the middle of the chain (the second template's rename), and between
      // the tables of a new year.
      installation_finished("Installation_Upgrade_FinishedAtTheStart", upgrade_within_the_year,
                            test_support::FileOp::unlink, "LISTA15.DB3"),
      installation_finished("Installation_First_FinishedAtTheStart", [](const std::string&) {},
                            test_support::FileOp::rename, "RENTA15.RES"),
      installation_finished("Installation_NewYear_FinishedAtTheStart", new_year, test_support::FileOp::rename,
                            "RENTA15.PDF"),
      // The end of the run: every setting saved, MMEMABANDO "-", through a
      // copy renamed into place.
      {.name = "SettingsAtTheEnd",
       .build = office,
       .keys = "-+",
       .save = {"¿ SEGURO ?", 1},
       .no_freeing = true},
      // Ins at the title: the office's free line typed and the settings saved.
      {.name = "TitleLineEdited",
       .build = office,
       .keys = "{Ins}" + kTitleLine + "{Enter}",
       .save = {"Pulse cualquier tecla", 2 + static_cast<int>(kTitleLine.size())},
       .no_freeing = true,
       .from_title = true},
      // List 4.6 in name order: the work table RENALFAB filled, read in the
      // order of its name index and emptied, the list written to LISTOTAL.TXT
      // and shown. A kill leaves the work table's rows as far as they got,
      // which the next list in name order empties, and LISTOTAL.TXT as it was
      // with the new one's copy beside it, which the next run replaces (the
      // first list of that name makes the file empty to hold its lock: a kill
      // may leave it so).
      {.name = "ListByName",
       .build = office_with_a_viewer,
       .keys = "46{Enter}{Enter}+ ",
       .save = {"¿ CORRECTO ?", 1},
       .leftovers = {"RENALFAB.DBF", ".~LISTOTAL.TXT", "LISTOTAL.TXT"},
       .killed_rule =
           [](const Moment& m, Faults& faults) {
             const auto now = m.now.files.find("LISTOTAL.TXT");
             if (now == m.now.files.end() || now->second.empty()) return;
             for (const Images* i : {&m.before, &m.after})
               if (const auto it = i->files.find("LISTOTAL.TXT"); it != i->files.end() && it->second == now->second)
                 return;
             faults.push_back("LISTOTAL.TXT reads neither as before, as after nor empty");
           },
       .no_freeing = true},
  };
}

}  // namespace app::test::saves

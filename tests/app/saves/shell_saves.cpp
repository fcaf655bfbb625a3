// The rows of the program's shell: the settings at the end, the title line, the lists and the text outputs.
#include "killed_saves.hpp"
#include "support/temp_dir.hpp"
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

}  // namespace

std::vector<SaveCase> shell_saves() {
  const auto office = [](const std::string& folder) { rows::build_office(folder, [](auto& b) { rows::finished_family(b); }); };
  return {
      // The end of the run: every setting saved, MMEMABANDO "-", through a
      // copy renamed into place.
      {.name = "SettingsAtTheEnd",
       .build = office,
       .keys = "-+",
       .save = {"¿ SEGURO ?", 1},
       .renames = true,
       .no_freeing = true},
      // Ins at the title: the office's free line typed and the settings saved.
      {.name = "TitleLineEdited",
       .build = office,
       .keys = "{Ins}" + kTitleLine + "{Enter}",
       .save = {"Pulse cualquier tecla", 2 + static_cast<int>(kTitleLine.size())},
       .renames = true,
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

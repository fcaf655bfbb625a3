// The rows of file maintenance: the index rebuild, the year transfer, the deletion of a family, the settings screen, the import files.
#include <filesystem>
#include <set>
#include <stdexcept>

#include "app/income/activity_import.hpp"
#include "killed_saves.hpp"
#include "support/shipped_files.hpp"
#include "support/temp_dir.hpp"
#include "xbase/dbf/table.hpp"
#include "xbase/num/strings.hpp"

namespace app::test::saves {

namespace {

namespace fs = std::filesystem;

// The options' confirmation, after which each one writes.
const KeyWait kContinue{"¿ CONTINUAR ?", 1};
// The settings screen's question answered after the edit pass.
const KeyWait kSettingsAccepted{"¿ CORRECTO ?", 2};

// A finished family 5 with an income item and a wealth item.
void finished_with_items(test_support::OfficeBuilder& b) {
  rows::finished_family(b);
  b.item(5, 1, "A ").texto("EMPRESA UNO").valor(1, "20000.00");
  b.item(5, 1, "  ").clave("D ").texto("BANCO NORTE").valor("5000.00");
}

// Last year's office in "\RENTA14\" on the drive root (the data folder): two
// families, 3 with a deposit and its bank account, 7 with a flat; each made as
// this year's tables and named as last year's.
void last_year(const std::string& folder) {
  const fs::path old = fs::path(folder) / "RENTA14";
  fs::create_directory(old);
  for (const auto& e : fs::directory_iterator(folder))
    if (e.is_regular_file()) fs::copy_file(e.path(), old / e.path().filename());
  rows::build_office(old.string(), [](test_support::OfficeBuilder& b) {
    b.family(3).declarant("GARCÍA LÓPEZ, ANA", "12345678Z");
    b.family(7).declarant("PÉREZ RUIZ, LUIS", "87654321X");
    b.item(3, 1, "  ").clave("D ").texto("CAJA SUR").valor("8000.00");
    b.item(3, 1, "  ").clave("BA").texto("ES12 3456 7890");
    b.item(7, 1, "B ").texto("PISO").valor(2, "1.00").valor(1, "600.00");
  });
  fs::rename(old / "LISTA15.DBF", old / "LISTA14.DBF");
  fs::rename(old / "RENTA15.DBF", old / "RENTA14.DBF");
  for (const auto& e : fs::directory_iterator(old)) {
    const std::string name = e.path().filename().string();
    if (name != "LISTA14.DBF" && name != "RENTA14.DBF") fs::remove(e.path());
  }
}

// The families that the live records of a table of the folder belong to
// (none when the table is not there).
std::set<long> families_in(const Images& i, const std::string& table) {
  std::set<long> out;
  const auto it = i.tables.find(table);
  if (it == i.tables.end()) return out;
  const TableImage& t = it->second;
  for (std::size_t r = 0; r < t.size(); ++r)
    if (t.live(r)) out.insert(t.number(r, "RENTANUM"));
  return out;
}

// An import table of the other office programs holding one record of an
// earlier import, and its text file with two lines.
void import_pair(const std::string& folder) {
  xb::Table t = xb::Table::create(folder + "/EMPDN15.DBF", income::import_table_fields());
  t.append_blank();
  t.set_text("NUMERO", "   1");
  t.set_text("TEXTO", "ANTERIOR");
  t.close();
  const auto line = [](std::string_view numero, std::string_view texto) {
    return xb::padr(numero, 4) + xb::padr(texto, 60) + xb::padr("100.5", 130) + xb::padr("", 130) +
           xb::padr("7.00", 143) + "\r\n";
  };
  test_support::write_bytes(folder + "/EMPDN15.TXT", line("  12", "ACTIVIDAD UNO") + line("  13", "ACTIVIDAD DOS"));
}

}  // namespace

std::vector<SaveCase> maint_saves() {
  return {
      // 5.1: every index built into a work file and renamed over its index,
      // then the family reserved at a station that died freed.
      {.name = "IndexRebuild",
       .build =
           [](const std::string& folder) {
             rows::build_office(folder, [](auto& b) {
               finished_with_items(b);
               b.family(5).set("CARACTER", "R ");
             });
           },
       .keys = "51+-",
       .save = kContinue,
       .no_freeing = true},
      // 5.2: last year's two families and what of their items is carried
      // over replace this year's family 5 and its items. Killed between the
      // renames of the two tables, the start finishes the transfer: the
      // families and the items are both this year's or both last year's.
      {.name = "YearTransfer",
       .build =
           [](const std::string& folder) {
             last_year(folder);
             rows::build_office(folder, [](auto& b) { finished_with_items(b); });
           },
       .keys = "52{Enter}+-",
       .save = kContinue,
       .leftovers = {"LISTA15.TRA", "RENTA15.TRA"},
       .killed_rule =
           [](const Moment& m, Faults& faults) {
             const bool families_before = families_in(m.now, "LISTA15.DBF") == families_in(m.before, "LISTA15.DBF");
             const bool items_before = families_in(m.now, "RENTA15.DBF") == families_in(m.before, "RENTA15.DBF");
             if (families_before != items_before)
               faults.push_back(std::string("the families are ") + (families_before ? "this" : "last") +
                                " year's and the items " + (items_before ? "this" : "last") + " year's");
           }},
      // The start that finishes a transfer a station left killed between
      // the renames of its two tables (this year's items beside last year's
      // families, the mark TRASPASO.PEN): killed in turn at each of its own
      // writes, erasures and renames, the next start ends it all the same.
      {.name = "YearTransfer_FinishedAtTheStart",
       .build =
           [](const std::string& folder) {
             last_year(folder);
             rows::build_office(folder, [](auto& b) { finished_with_items(b); });
             rows::killed_run(folder, "{Enter}52{Enter}+", test_support::FileOp::rename, 2);
           },
       .no_freeing = true,
       .at_start = true},
      // The start that finds a transfer a station left killed after its mark,
      // before any rename (both work copies there), and the family template
      // of a new structure placed since with its marker: the transfer ended
      // first, then the transferred families moved into the new structure.
      // Killed in turn at each of its writes (the upgrade's work copy among
      // them), erasures, renames and links, the next start ends both all the
      // same: one year's families and items, of the new structure.
      {.name = "YearTransfer_LeftBeforeAStructureUpdate_AtTheStart",
       .build =
           [](const std::string& folder) {
             last_year(folder);
             rows::build_office(folder, [](auto& b) { finished_with_items(b); });
             // Killed before its families' work copy takes the table's name.
             rows::killed_run(folder, "{Enter}52{Enter}+", test_support::FileOp::rename, 1, "LISTA15.DBF");
             if (!fs::exists(fs::path(folder) / "TRASPASO.PEN") || !fs::exists(fs::path(folder) / "RENTA15.TRA"))
               throw std::runtime_error("the transfer left no mark beside its work copies");
             fs::copy_file(test_support::shipped_files_dir() / "LISTA15.RES", fs::path(folder) / "LISTA15.RES",
                           fs::copy_options::overwrite_existing);
             test_support::write_bytes(folder + "/LISTA15.PAI", "");
           },
       .no_freeing = true,
       .at_start = true},
      // 5.3: the finished family 5 deleted with its person record and items.
      // Killed half way, the family is still there to be deleted again.
      {.name = "FamilyDeleted",
       .build = [](const std::string& folder) { rows::build_office(folder, [](auto& b) { finished_with_items(b); }); },
       .keys = "535{Enter}+-",
       .save = kContinue,
       .again =
           [](const Images& now) {
             const TableImage& l = now.tables.at("LISTA15.DBF");
             const bool left = !rows::live_where(l, "RENTANUM", "5").empty();
             return SaveCase::Typing{left ? "535{Enter}+-" : "", kContinue};
           }},
      // 5.4: one declaration per preparation run asked for ("PDF Impresión
      // única") and the screen accepted: the settings file written anew and
      // renamed into place, and the marker of the outside step made from the
      // one the office installed with it.
      {.name = "SettingsScreen",
       .build =
           [](const std::string& folder) {
             rows::build_office(folder, [](auto&) {});
             test_support::write_bytes(folder + "/RENSOLO1.NEG", "UNA DECLARACION POR EJECUCION\r\n");
           },
       .keys = "54+" + enters(10) + "+{PgDn}{Enter}-",
       .save = kSettingsAccepted,
       .leftovers = {"RENSOLO1.TMP"},
       .no_freeing = true},
      // 5.5: an import table filled anew from its text file through a work
      // copy renamed over it.
      {.name = "ImportFiles",
       .build =
           [](const std::string& folder) {
             rows::build_office(folder, [](auto&) {});
             import_pair(folder);
           },
       .keys = "55+-",
       .save = kContinue,
       .leftovers = {"EMPDN15.TMP"},
       .no_freeing = true},
  };
}

}  // namespace app::test::saves

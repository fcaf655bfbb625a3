// The rows of the wealth-tax entry: the grid and the complementary data.
#include "killed_saves.hpp"
#include "support/key_scripts.hpp"
#include "xbase/num/strings.hpp"

namespace app::test::saves {

namespace {

using test_support::keys::open_family;

// The declarant's class E (stored "D ") revised in the grid.
const std::string kClassE = open_family(5) + "3E 1+";
// The grid accepted, then the person prompt, the class menu and the family
// menu left.
const std::string kAcceptAndLeave = "- ---";
const KeyWait kGridSaved{"¿ CORRECTO ?", 2};

// The texts of the live items of family 5, person 1, class `clave`, in the
// grid's order.
std::vector<std::string> class_texts(const Images& i, std::string_view clave) {
  const TableImage& t = i.tables.at("RENTA15.DBF");
  std::vector<std::string> out;
  for (const std::size_t r : rows::live_where(t, "RENTANUM", "5"))
    if (t.number(r, "DECLANUM") == 1 && t.text(r, "CLAVE") == clave && !xb::alltrim(t.text(r, "TEXTO")).empty())
      out.push_back(xb::rtrim(t.text(r, "TEXTO")));
  return out;
}

// The grid of class E typed over the rows `texts`: CAJA SUR's value 600,
// CAJA ESTE emptied, CAJA OESTE of 700 added when it is not there yet.
std::string grid_keys(const std::vector<std::string>& texts) {
  std::string keys = kClassE;
  bool added = false;
  for (const std::string& texto : texts) {
    if (texto == "CAJA SUR") keys += "{Enter}{Enter}600{Enter}";
    if (texto == "CAJA ESTE") keys += "{Ctrl+Y}{Enter}";
    if (texto == "CAJA OESTE") {
      keys += "{Down}";
      added = true;
    }
  }
  if (!added) keys += "CAJA OESTE{Enter}{Enter}700{Enter}";
  return keys + kAcceptAndLeave;
}

// The text of the income-linked item (section C1) of family 5 and whether the
// income return stands finished.
struct LinkedItem {
  std::string texto;
  bool finished = false;
};
LinkedItem linked_item(const Images& i) {
  LinkedItem out;
  const TableImage& t = i.tables.at("RENTA15.DBF");
  for (const std::size_t r : rows::live_where(t, "APARTADO", "C1")) out.texto = t.text(r, "TEXTO");
  const TableImage& l = i.tables.at("LISTA15.DBF");
  for (const std::size_t r : rows::live_where(l, "RENTANUM", "5"))
    if (l.number(r, "DECLANUM") == 0) {
      const std::string state = l.text(r, "ELEDECLAR");
      out.finished = state == "I" || state == "S" || state == "C";
    }
  return out;
}

// The income return is not left finished over an income item whose text the
// wealth grid changed.
void income_return_reopened(const Moment& m, Faults& faults) {
  const LinkedItem before = linked_item(m.before), now = linked_item(m.now);
  if (now.texto != before.texto && now.finished)
    faults.push_back("the income return stands finished over the income item whose text the grid changed");
}

}  // namespace

std::vector<SaveCase> wealth_saves() {
  return {
      // Entering the wealth data of a family whose wealth return is not
      // activated makes it pending.
      {.name = "WealthEntry_ActivatesTheReturn",
       .build =
           [](const std::string& folder) {
             rows::build_office(folder, [](auto& b) {
               b.family(5).declarant("GARCÍA, JUAN", "12345678Z").set("ELEDECLAR", "I").set("PATIMPRES", "0 ");
             });
           },
       .keys = open_family(5) + "3--",
       .save = {"¿ OPCION ?", 2}},
      // The grid of a finished family's class E: a row changed, a row emptied
      // and a row added. Typed again, the rows a kill left are taken as they
      // stand.
      {.name = "Grid_RowsChangedEmptiedAndAdded",
       .build =
           [](const std::string& folder) {
             rows::build_office(folder, [](auto& b) {
               rows::finished_family(b);
               b.item(5, 1, "  ").clave("D ").texto("CAJA SUR").valor("500.00").valorant("400.00");
               b.item(5, 1, "  ").clave("D ").texto("CAJA ESTE").valor("300.00");
             });
           },
       .keys = grid_keys({"CAJA SUR", "CAJA ESTE"}),
       .save = kGridSaved,
       .again = [](const Images& now) { return SaveCase::Typing{grid_keys(class_texts(now, "D ")), kGridSaved}; }},
      // The grid of a finished family rewrites the text and the value of an
      // asset that is also an income item (section C1) and empties another
      // (section C2), which stays an income item without wealth class. Typed
      // again once that one has left the class, the row emptied is a new one.
      {.name = "Grid_IncomeItemsRewrittenAndEmptied",
       .build =
           [](const std::string& folder) {
             rows::build_office(folder, [](auto& b) {
               rows::finished_family(b);
               b.item(5, 1, "C1").clave("D ").texto("BANCO NORTE").valor("8000.00").valor(1, "12.50");
               b.item(5, 1, "C2").clave("D ").texto("BANCO ESTE").valor("2000.00").valor(1, "5.00");
             });
           },
       .keys = kClassE + "{Ctrl+Y}BANCO SUR{Enter}{Enter}9000{Enter}{Ctrl+Y}{Enter}" + kAcceptAndLeave,
       .save = kGridSaved,
       .killed_rule = income_return_reopened,
       .whole_rule = income_return_reopened},
      // The complementary data of the declarant of a finished family: the
      // figures of the wealth return kept in the person's own record.
      {.name = "WealthComplementaryData_Revised",
       .build =
           [](const std::string& folder) { rows::build_office(folder, [](auto& b) { rows::finished_family(b); }); },
       .keys = open_family(5) + "3DC1+1000{Enter}" + enters(10) + " ---",
       .save = {"¿ CORRECTO ?", 2}},
  };
}

}  // namespace app::test::saves

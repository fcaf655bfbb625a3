// The rows of the income-tax entry: the items' saves.
#include "killed_saves.hpp"
#include "support/key_scripts.hpp"

namespace app::test::saves {

using test_support::keys::open_family;

namespace {

// The declarant's item C1 1 (menu code B1) revised, "+" at the band's class
// prompt, the first free item taken, and the item left with Esc.
const std::string kAdoptIntoItem1 = open_family(5) + "2B111{Enter}++1{Enter}{Esc}---";

}  // namespace

std::vector<SaveCase> income_saves() {
  return {
      // Item A 1 of a finished return changed from 20,000.00 to 25,000.00.
      {.name = "Item_Changed",
       .build =
           [](const std::string& folder) {
             rows::build_office(folder, [](auto& b) {
               rows::finished_family(b);
               b.item(5, 1, "A ").texto("EMPRESA UNO").valor(1, "20000.00");
             });
           },
       .keys = open_family(5) + "2A 11{Enter}+" + enters(6) + "25000{Enter}" + enters(13) + " ---",
       .save = {"¿ CORRECTO ?", 2}},
      // A new item A 2 of a finished return; typed again, the item a kill
      // left whole is revised, not added twice.
      {.name = "Item_New",
       .build =
           [](const std::string& folder) {
             rows::build_office(folder, [](auto& b) {
               rows::finished_family(b);
               b.item(5, 1, "A ").texto("EMPRESA UNO").valor(1, "20000.00");
             });
           },
       .keys = open_family(5) + "2A 1+EMPRESA DOS" + enters(6) + "12000{Enter}" + enters(13) + " ---",
       .save = {"¿ CORRECTO ?", 1},
       .again =
           [](const Images& now) {
             const TableImage& t = now.tables.at("RENTA15.DBF");
             if (rows::live_where(t, "RENTANUM", "5").size() < 2)
               return SaveCase::Typing{open_family(5) + "2A 1+EMPRESA DOS" + enters(6) + "12000{Enter}" + enters(13) +
                                           " ---",
                                       {"¿ CORRECTO ?", 1}};
             return SaveCase::Typing{open_family(5) + "2A 12{Enter}+" + enters(6) + "12000{Enter}" + enters(13) + " ---",
                                     {"¿ CORRECTO ?", 2}};
           }},
      // A free deposit of 5,000.00 adopted by the declarant's stored item C1 1
      // of a finished family: the asset goes into the item and the free record
      // is deleted. Typed again while the free record stands, it is adopted
      // again; once it is gone there is nothing left to adopt.
      {.name = "Adoption_IntoAStoredItem",
       .build =
           [](const std::string& folder) {
             rows::build_office(folder, [](auto& b) {
               rows::finished_family(b);
               b.item(5, 1, "C1").texto("CAJA SUR").valor("10.00").valorant("20.00");
               b.item(5, 1, "  ").clave("D ").texto("BANCO NORTE").valor("5000.00").valorant("1000.00");
             });
           },
       .keys = kAdoptIntoItem1,
       .save = {"¿ REGISTRO ?", 2, 21},
       .again =
           [](const Images& now) {
             const TableImage& t = now.tables.at("RENTA15.DBF");
             const bool free_left = !rows::live_where(t, "APARTADO", "").empty();
             return SaveCase::Typing{free_left ? kAdoptIntoItem1 : "", {"¿ REGISTRO ?", 2, 21}};
           }},
  };
}

}  // namespace app::test::saves

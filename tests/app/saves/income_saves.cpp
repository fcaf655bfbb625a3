// The rows of the income-tax entry: the items' saves.
#include "killed_saves.hpp"
#include "support/key_scripts.hpp"
#include "xbase/num/strings.hpp"

namespace app::test::saves {

using test_support::keys::open_family;

namespace {

// The declarant's item C1 1 (menu code B1) revised, "+" at the band's class
// prompt, the first free item taken, and the item left with Esc.
const std::string kAdoptIntoItem1 = open_family(5) + "2B111{Enter}++1{Enter}{Esc}---";

// A new item C1 of the declarant: "+" at the band's class prompt, the first
// free item taken, and the item left with Esc.
const std::string kAdoptByNewItem = open_family(5) + "2B11++1{Enter}{Esc}---";

// Item A 1 revised, its main text blanked and the emptied item accepted.
const std::string kDeleteItem1 = open_family(5) + "2A 11{Enter}+{Ctrl+Y}{Enter} ---";

// The adoption and the deletion typed again: the same keys while an item of
// section `apartado` ("" a free wealth item) stands, none once it is gone.
std::function<SaveCase::Typing(const Images&)> while_standing(std::string apartado, std::string keys, KeyWait save) {
  return [apartado, keys, save](const Images& now) {
    const bool standing = !rows::live_where(now.tables.at("RENTA15.DBF"), "APARTADO", apartado).empty();
    return SaveCase::Typing{standing ? keys : "", save};
  };
}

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
       .again = while_standing("", kAdoptIntoItem1, {"¿ REGISTRO ?", 2, 21})},
      // Item A 1 of a finished return deleted. Typed again while it stands, it
      // is deleted again; once it is gone there is nothing left to delete.
      {.name = "Item_Deleted",
       .build =
           [](const std::string& folder) {
             rows::build_office(folder, [](auto& b) {
               rows::finished_family(b);
               b.item(5, 1, "A ").texto("EMPRESA UNO").valor(1, "20000.00");
             });
           },
       .keys = kDeleteItem1,
       .save = {"¿ CORRECTO ?", 2},
       .again = while_standing("A", kDeleteItem1, {"¿ CORRECTO ?", 2})},
      // A free deposit adopted by a new item C1 of a finished family: the free
      // record becomes the item. Typed again while it is still free, it is
      // adopted again; once it is the item there is nothing left to adopt.
      {.name = "Adoption_ByANewItem",
       .build =
           [](const std::string& folder) {
             rows::build_office(folder, [](auto& b) {
               rows::finished_family(b);
               b.item(5, 1, "  ").clave("D ").texto("BANCO NORTE").valor("5000.00").valorant("1000.00");
             });
           },
       .keys = kAdoptByNewItem,
       .save = {"¿ REGISTRO ?", 2, 21},
       .again = while_standing("", kAdoptByNewItem, {"¿ REGISTRO ?", 2, 21})},
      // Entering the income data of a family whose income return is not
      // activated makes it pending.
      {.name = "IncomeEntry_ActivatesTheReturn",
       .build =
           [](const std::string& folder) {
             rows::build_office(folder, [](auto& b) {
               b.family(5).declarant("GARCÍA, JUAN", "12345678Z").set("ELEDECLAR", "0").set("PATIMPRES", "0 ");
             });
           },
       .keys = open_family(5) + "2--",
       .save = {"¿ OPCION ?", 2}},
      // The complementary data (section DC) of a finished return revised: the
      // description and the number of operations kept, [1] typed, then [2],
      // [3], [4], [24], [25], [30], 12 amounts, the reason key and [26] kept.
      {.name = "ComplementaryData_Revised",
       .build =
           [](const std::string& folder) {
             rows::build_office(folder, [](auto& b) {
               rows::finished_family(b);
               b.item(5, 1, "DC").texto(xb::padr("RETENCIONES EXTRANJERO", 30) + "1 3").valor(1, "10.00");
             });
           },
       .keys = open_family(5) + "2DC11{Enter}+{Enter}{Enter}25{Enter}" + enters(20) + " ---",
       .save = {"¿ CORRECTO ?", 2}},
      // A regional deduction (section DA) of a finished return revised, in the
      // layout of the declarant's community (La Rioja): the description and the
      // municipality kept, value 1 typed, values 2 to 5 kept.
      {.name = "RegionalDeduction_Revised",
       .build =
           [](const std::string& folder) {
             rows::build_office(folder, [](auto& b) {
               rows::finished_family(b);
               b.family(5).region(xb::Decimal(16));
               b.item(5, 1, "DA").texto(xb::padr("VIVIENDA JOVEN", 30) + "26001").valor(1, "100").valor(2, "200");
             });
           },
       .keys = open_family(5) + "2DA11{Enter}+{Enter}{Enter}150{Enter}" + enters(4) + " ---",
       .save = {"¿ CORRECTO ?", 2}},
      // The second page of a stored M4 item of a finished return revised: the
      // first page shown and accepted, the second shown, revised and saved on
      // its own.
      {.name = "TwoPageItem_SecondPageRevised",
       .build =
           [](const std::string& folder) {
             rows::build_office(folder, [](auto& b) {
               rows::finished_family(b);
               b.item(5, 1, "M4").texto("EDIFICIO    2013").valor(1, "10000").valor(2, "500").valor(15, "150");
             });
           },
       .keys = open_family(5) + "2M411{Enter} +10{Enter}" + enters(30) + " ---",
       .save = {"¿ CORRECTO ?", 3}},
  };
}

}  // namespace app::test::saves

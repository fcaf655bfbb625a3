// The rows of the family register: the cover pages' saves.
#include "killed_saves.hpp"
#include "support/key_scripts.hpp"
#include "xbase/num/strings.hpp"

namespace app::test::saves {

namespace {

using test_support::keys::open_family;

// Page 1 of the cover data up to the declarant's name, and after it to the
// spouse (the declarant's window typed: sex and birth).
const std::string kToDeclarantName = "1+" + enters(3);
const std::string kNameToSpouse = "{Enter}" + enters(4) + "1" + "01011970{Enter}{Enter}" + enters(12);
// Page 1 saved: the edit pass accepted; the save follows the second "¿ CORRECTO ?".
const KeyWait kPage1Saved{"¿ CORRECTO ?", 2};

// Page 1 saved with a spouse who files, her number typed as `nif` (none:
// the one shown kept).
std::string spouse_added(const std::string& nif) {
  return open_family(5) + kToDeclarantName + kNameToSpouse + "+" + nif + "{Enter}LÓPEZ, ANA" + enters(4) + "2" +
         "01011972{Enter}{Enter} {Enter}";
}

// Whether the family record of `family` names a spouse who files.
bool spouse_named(const Images& i, long family) {
  const TableImage& l = i.tables.at("LISTA15.DBF");
  for (const std::size_t r : rows::live_where(l, "RENTANUM", std::to_string(family)))
    if (l.number(r, "DECLANUM") == 0) return l.text(r, "CONYUCLA") == "+";
  return false;
}

// The family a new family's save made: the live family record named
// "MUÑOZ GARCÍA, ANA"; its number, 0 when none.
long new_family(const Images& i) {
  const TableImage& l = i.tables.at("LISTA15.DBF");
  for (std::size_t r = 0; r < l.size(); ++r)
    if (l.live(r) && l.number(r, "DECLANUM") == 0 && l.text(r, "DECLANOM") == pad("MUÑOZ GARCÍA, ANA", 35))
      return l.number(r, "RENTANUM");
  return 0;
}

// A new family saved again: when the kill left its family record, its page 1
// accepted again as it stands; otherwise made anew.
SaveCase::Typing new_family_again(const Images& now) {
  const long family = new_family(now);
  if (family == 0) return {"1" + kCreateFamily, {"Alta Número"}};
  return {"1" + test_support::keys::family_number(family) + "1+" + enters(6) + "08G201021970{Enter}{Enter}" +
              enters(12) + "   --",
          kPage1Saved};
}

// From the family menu: page 1 kept, page 2 revised with child 1 added
// (`filing` "+" or "-") and saved; the save follows the third "¿ CORRECTO ?".
std::string child_added(const std::string& filing) {
  return "1"
         " "                                                    // page 1 kept
         "+" +                                                  // page 2 revised
         filing + "{Enter}MUÑOZ, LOLA{Enter}0{Enter}1{Enter}"   // child 1
                  "215062010" +                                 // her window
         enters(4) + "..{Enter}{Enter} " + "--";                // the rest kept, saved
}
const KeyWait kPage2Saved{"¿ CORRECTO ?", 3};

}  // namespace

std::vector<SaveCase> register_saves() {
  const auto finished = [](const std::string& folder) { rows::build_office(folder, [](auto& b) { rows::finished_family(b); }); };
  return {
      // A new family typed on an empty office: its number given ("+" at
      // "Alta Número"), its record, the declarant's.
      {.name = "NewFamily",
       .build = [](const std::string&) {},
       .keys = "1" + kCreateFamily,
       .save = {"Alta Número"},
       .again = new_family_again,
       // A kill between the counter and the family record leaves the number
       // skipped: saved again, the family takes the next one. It ends with
       // one family and its declarant's record.
       .whole_rule =
           [](const Moment& m, Faults& faults) {
             const long family = new_family(m.now);
             const TableImage& l = m.now.tables.at("LISTA15.DBF");
             if (family == 0 || rows::live_where(l, "RENTANUM", std::to_string(family)).size() != 2 ||
                 rows::live_where(l, "DECLANOM", xb::rtrim(pad("MUÑOZ GARCÍA, ANA", 35))).size() != 2)
               faults.push_back("the new family is not one family record and its declarant's");
           },
       .whole_as_after = false},
      // A family taken at the family prompt: its reservation.
      {.name = "FamilyReserved",
       .build = finished,
       .keys = open_family(5) + "--",
       .save = {"¿ FAMILIA ?", 2}},
      {.name = "CoverPage1_SpouseAdded",
       .build = finished,
       .keys = spouse_added("87654321X"),
       .save = kPage1Saved,
       // A spouse the family already names keeps her number as it stands.
       .again = [](const Images& now) {
         return SaveCase::Typing{spouse_named(now, 5) ? spouse_added("") : spouse_added("87654321X"), kPage1Saved};
       }},
      {.name = "CoverPage1_DeclarantRenamed",
       .build = finished,
       .keys = open_family(5) + kToDeclarantName + "GARCÍA, JUANA" + kNameToSpouse + "{Enter} {Enter}",
       .save = kPage1Saved},
      // Page 2 of the finished family: a child who does not file added (she
      // changes the family's minimums), and one who files (her record appended).
      {.name = "CoverPage2_ChildAdded", .build = finished, .keys = open_family(5) + child_added("-"), .save = kPage2Saved},
      {.name = "CoverPage2_FilingChildAdded",
       .build = finished,
       .keys = open_family(5) + child_added("+"),
       .save = kPage2Saved},
      // A filing child of the finished family taken off (her record deleted).
      {.name = "CoverPage2_FilingChildRemoved",
       .build =
           [](const std::string& folder) {
             rows::build_office(folder, [](auto& b) {
               rows::finished_family(b);
               b.family(5).child(1, "GARCÍA, LUIS", true);
             });
           },
       .keys = open_family(5) + "1 + {Enter}{Enter}..{Enter}{Enter} --",
       .save = kPage2Saved},
  };
}

}  // namespace app::test::saves

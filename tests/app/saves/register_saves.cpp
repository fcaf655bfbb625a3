// The rows of the family register: the cover pages' saves.
#include "killed_saves.hpp"
#include "support/key_scripts.hpp"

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

}  // namespace

std::vector<SaveCase> register_saves() {
  const auto finished = [](const std::string& folder) { rows::build_office(folder, [](auto& b) { rows::finished_family(b); }); };
  return {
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
  };
}

}  // namespace app::test::saves

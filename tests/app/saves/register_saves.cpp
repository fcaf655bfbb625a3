// The rows of the family register: the cover pages' saves.
#include <algorithm>
#include <functional>

#include "killed_saves.hpp"
#include "support/key_scripts.hpp"
#include "xbase/dbf/table.hpp"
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

// The spouse added again: a spouse the family already names keeps her number
// as it stands.
SaveCase::Typing spouse_added_again(const Images& now) {
  return {spouse_named(now, 5) ? spouse_added("") : spouse_added("87654321X"), kPage1Saved};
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

// From the family menu: page 1 kept, page 2 revised with child 1 typed
// (`filing` "+" or "-") and saved; the save follows the third "¿ CORRECTO ?".
std::string child_typed(const std::string& filing) {
  return filing + "{Enter}MUÑOZ, LOLA{Enter}0{Enter}1{Enter}"  // child 1
                  "215062010" +                                // her window
         enters(4) + "..{Enter}{Enter} ";                      // the rest kept, saved
}
std::string child_added(const std::string& filing) {
  return "1"
         " "     // page 1 kept
         "+" +   // page 2 revised
         child_typed(filing) + "--";
}
const KeyWait kPage2Saved{"¿ CORRECTO ?", 3};

// A new family's page 1 from its period to the "¿ CORRECTO ?" of its save:
// the declarant, her window, the address, and a spouse who files with his
// region and window.
const std::string kNewCouplePage = "{Enter}{Enter}12345678Z{Enter}MUÑOZ GARCÍA, ANA{Enter}{Enter}{Enter}08G" +
                                   std::string("201021970{Enter}{Enter}") + enters(12) +
                                   "+87654321X{Enter}LÓPEZ, ANA{Enter}{Enter}{Enter}09" + "101011972{Enter}{Enter}";
// From the main menu: the new couple typed, numbered with "+", page 2 kept,
// the family menu and the family prompt left.
const std::string kCreateCouple = "1+" + kNewCouplePage + " " + "+" + " " + "--";

// The new couple saved again: when the kill left its family record, the
// family opened and its page 1 typed again (the spouse as the record names
// her); otherwise made anew.
SaveCase::Typing new_couple_again(const Images& now) {
  const long family = new_family(now);
  if (family == 0) return {kCreateCouple, {"Alta Número"}};
  return {"1" + test_support::keys::family_number(family) + "1+" + enters(6) + "08G201021970{Enter}{Enter}" +
              enters(12) + "+{Enter}LÓPEZ, ANA{Enter}{Enter}{Enter}09" + "101011972{Enter}{Enter}" + "  --",
          kPage1Saved};
}

// The live records of `family` in LISTA15 (their rows in the image), in record order.
std::vector<std::size_t> family_rows(const Images& i, long family) {
  return rows::live_where(i.tables.at("LISTA15.DBF"), "RENTANUM", std::to_string(family));
}

// A new family's save typed again ends with the family of the first save,
// whatever number it took: one family more than before, its records as the
// first save left them, its states those of a new family.
void ends_as_the_new_family(const Moment& m, Faults& faults) {
  const TableImage& l = m.now.tables.at("LISTA15.DBF");
  const TableImage& first = m.after.tables.at("LISTA15.DBF");
  const long family = new_family(m.now);
  if (family == 0 || rows::live_where(l, "DECLANUM", "0").size() != rows::live_where(first, "DECLANUM", "0").size()) {
    faults.push_back("the new family is not one family");
    return;
  }
  const std::vector<std::size_t> now = family_rows(m.now, family), after = family_rows(m.after, new_family(m.after));
  if (now.size() != after.size()) {
    faults.push_back("the new family holds " + std::to_string(now.size()) + " record(s) where the first save left " +
                     std::to_string(after.size()));
    return;
  }
  for (std::size_t r = 0; r < now.size(); ++r)
    for (const TableImage::Field& f : l.fields)
      if (f.name != "RENTANUM" && l.text(now[r], f.name) != first.text(after[r], f.name))
        faults.push_back("the new family's person " + l.text(now[r], "DECLANUM") + " has " + f.name + " \"" +
                         l.text(now[r], f.name) + "\" where the first save left \"" + first.text(after[r], f.name) +
                         "\"");
}

// Record r of `t` with field `name` set to `value`.
std::string with_field(const TableImage& t, std::size_t r, std::string_view name, std::string_view value) {
  std::string record(t.records[r]);
  for (const TableImage::Field& f : t.fields)
    if (f.name == name) record.replace(f.offset, f.length, xb::padr(std::string(value), static_cast<long>(f.length)));
  return record;
}

// Page 2 of the new family saved again: the family opened, child 1 typed as
// in the first save (`filing`). When the kill left no record of the filing
// child, nothing of the save was written, and the page typed again is that of
// a family already made, whose returns adding her record opens: the family
// record ends with its income returns open (ELEDECLAR " ") where the creation
// left them not activated.
std::function<SaveCase::Typing(const Images&)> new_family_page2_again(const std::string& filing) {
  return [filing](const Images& now) {
    const long family = new_family(now);
    const TableImage& l = now.tables.at("LISTA15.DBF");
    const std::vector<std::size_t> records = family_rows(now, family);
    const bool child_kept =
        std::any_of(records.begin(), records.end(), [&l](std::size_t r) { return l.number(r, "DECLANUM") == 3; });
    SaveCase::Typing typing{"1" + test_support::keys::family_number(family) + child_added(filing), kPage2Saved};
    if (filing == "+" && !child_kept)
      typing.ends_as = [family](Images& expected) {
        TableImage& e = expected.tables.at("LISTA15.DBF");
        for (const std::size_t r : family_rows(expected, family))
          if (e.number(r, "DECLANUM") == 0) e.set_record(r, with_field(e, r, "ELEDECLAR", " "));
      };
    return typing;
  };
}

// The record of person `declanum` of `family` marked deleted, as a cover save
// that took the person off leaves it.
void delete_person(const std::string& folder, long family, long declanum) {
  xb::Table t = xb::Table::open(folder + "/LISTA15.DBF", xb::OpenMode::exclusive);
  for (std::uint32_t r = 1; r <= t.record_count(); ++r) {
    t.go_to(r);
    if (t.number("RENTANUM") == xb::Decimal(family) && t.number("DECLANUM") == xb::Decimal(declanum)) {
      t.delete_record();
      t.flush();
    }
  }
  t.close();
}

// The finished family (rows::finished_family) with what `more` gives it,
// the record of person `person` finished too, and that record then marked
// deleted when `taken_off`.
std::function<void(const std::string&)> finished_with(int person,
                                                      std::function<void(test_support::FamilyBuilder&)> more,
                                                      bool taken_off = false) {
  return [=](const std::string& folder) {
    rows::build_office(folder, [&](test_support::OfficeBuilder& b) {
      rows::finished_family(b);
      more(b.family(5));
      b.family(5).set_person(person, "RENIMPRES", "- ").set_person(person, "PATIMPRES", "- ");
    });
    if (taken_off) delete_person(folder, 5, person);
  };
}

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
       // one family and its declarant's record, as the first save left them.
       .whole_rule =
           [](const Moment& m, Faults& faults) {
             const long family = new_family(m.now);
             const TableImage& l = m.now.tables.at("LISTA15.DBF");
             if (family == 0 || rows::live_where(l, "RENTANUM", std::to_string(family)).size() != 2 ||
                 rows::live_where(l, "DECLANOM", xb::rtrim(pad("MUÑOZ GARCÍA, ANA", 35))).size() != 2)
               faults.push_back("the new family is not one family record and its declarant's");
             ends_as_the_new_family(m, faults);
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
       .again = spouse_added_again},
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
      // A new family with a spouse who files: the family record appended by
      // its numbering names her (and the declarant) before their records are
      // appended. Saved again after a kill that left it, the family is opened
      // and its page 1 typed again; it ends as the first save left it, a new
      // family's states included.
      {.name = "NewFamily_SpouseFiles",
       .build = [](const std::string&) {},
       .keys = kCreateCouple,
       .save = {"Alta Número"},
       .again = new_couple_again,
       .whole_rule = ends_as_the_new_family,
       .whole_as_after = false},
      // Page 2 of a new family revised with a child who does not file, and
      // with one who files (her record appended), and the new family's states
      // written after it.
      {.name = "NewFamily_Page2_Child",
       .build = [](const std::string&) {},
       .keys = "1+" + kNewCouplePage + " ++" + child_typed("-") + "--",
       .save = kPage2Saved,
       .again = new_family_page2_again("-")},
      {.name = "NewFamily_Page2_FilingChild",
       .build = [](const std::string&) {},
       .keys = "1+" + kNewCouplePage + " ++" + child_typed("+") + "--",
       .save = kPage2Saved,
       .again = new_family_page2_again("+")},
      // The spouse of a finished couple taken off (her record deleted).
      {.name = "CoverPage1_SpouseRemoved",
       .build = finished_with(2, [](auto& f) { f.spouse("LÓPEZ, ANA", "87654321X").set("ELEDECLAR", "S"); }),
       .keys = open_family(5) + kToDeclarantName + kNameToSpouse + "  {Enter}",
       .save = kPage1Saved},
      // A spouse taken off earlier (her record deleted) added again: her
      // record recalled and filled.
      {.name = "CoverPage1_SpouseRecalled",
       .build = finished_with(2, [](auto& f) { f.spouse_not_named("LÓPEZ, ANA", "87654321X"); }, true),
       .keys = spouse_added("87654321X"),
       .save = kPage1Saved,
       .again = spouse_added_again},
      // A filing child taken off earlier (kept as one who does not file, her
      // record deleted) filing again: her record recalled and filled.
      {.name = "CoverPage2_FilingChildRecalled",
       .build = finished_with(3, [](auto& f) { f.child(1, "MUÑOZ, LOLA", true).set("HIJO1CLA", "-"); }, true),
       .keys = open_family(5) + child_added("+"),
       .save = kPage2Saved},
  };
}

}  // namespace app::test::saves

// A station switched off in the middle of a save, typed through the whole
// program: the save is killed before each of its writes in turn, the program
// is started again (the start-up window tells what it repaired), the families
// are freed as the office does after a station died (option 5.1), and the same
// save is typed again. Whatever write the kill came before, the tables never
// hold a person record without its data nor a finished return over changed
// data, and saving again ends whole.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/fault_injection.hpp"
#include "support/key_scripts.hpp"
#include "support/office_builder.hpp"
#include "support/temp_dir.hpp"
#include "whole_program_test_support.hpp"
#include "xbase/num/decimal.hpp"
#include "xbase/num/strings.hpp"

namespace app::test {
namespace {

using namespace test_support::keys;

// After a kill: the start-up window's key, the title screen, and option 5.1,
// which frees the family the dead station had reserved.
const std::string kRestart = "{Enter}" + kTitleToMainMenu + "51+-";

class KilledSavesTest : public WholeProgramFixture {
 protected:
  std::map<std::string, std::string> folder() const { return test_support::folder_files(dir.path()); }
  void put_back(const std::map<std::string, std::string>& saved) const {
    test_support::put_folder_back(dir.path(), saved);
  }

  // The writes of the save that follows the key wait numbered `acceptance`
  // among those showing "¿ CORRECTO ?", up to the next key wait, when the
  // whole program runs with `keys`.
  int writes_of_save(const std::string& keys, int acceptance) {
    std::optional<test_support::FaultInjector> count;
    int seen = 0, writes = -1;
    start(keys, [&](const Shot& shot) {
      if (count) {
        writes = count->calls(test_support::FileOp::write);
        count.reset();
      }
      if (shot.prompt().starts_with("¿ CORRECTO ?") && ++seen == acceptance)
        count.emplace(test_support::Fault{.op = test_support::FileOp::write, .nth = 0});
    });
    return writes;
  }

  // The same run in a child process that ends before the save's write `nth`.
  void killed_before_write(const std::string& keys, int acceptance, int nth) {
    const test_support::ChildEnd end = test_support::run_in_child([&] {
      std::optional<test_support::FaultInjector> kill;
      int seen = 0;
      start(keys, [&](const Shot& shot) {
        if (shot.prompt().starts_with("¿ CORRECTO ?") && ++seen == acceptance)
          kill.emplace(test_support::Fault{.op = test_support::FileOp::write, .nth = nth, .crash = true});
      });
    });
    ASSERT_TRUE(end.killed()) << "the save has a write " << nth;
  }

  // For each write of the save in turn: the folder as `built`, the program run
  // with `keys` and killed before that write, then started again with
  // `again`. `repaired` sees the tables as the start left them (at the window
  // of repairs, which must show); `whole` sees them at the end.
  void kill_at_every_write(const std::string& keys, int acceptance, const std::string& again,
                           const std::function<void()>& repaired, const std::function<void()>& whole) {
    const std::map<std::string, std::string> built = folder();
    const int writes = writes_of_save(keys, acceptance);
    ASSERT_GT(writes, 1);
    for (int n = 1; n <= writes; ++n) {
      SCOPED_TRACE(testing::Message() << "killed before write " << n << " of " << writes);
      put_back(built);
      killed_before_write(keys, acceptance, n);
      bool told = false;
      EXPECT_EQ(start(again,
                      [&](const Shot&) {
                        if (told) return;
                        told = true;
                        ASSERT_EQ(repair_windows().size(), 1u) << "the start tells the repairs";
                        repaired();
                      }),
                0);
      whole();
    }
  }

  // The live records of family `family` in LISTA15, as another program reads it.
  std::vector<std::map<std::string, std::string>> live_persons(long family) const {
    xb::Table t = xb::Table::open(path("LISTA15.DBF"), xb::OpenMode::shared);
    std::vector<std::map<std::string, std::string>> out;
    for (std::uint32_t r = 1; r <= t.record_count(); ++r) {
      t.go_to(r);
      if (t.deleted() || t.number("RENTANUM") != family) continue;
      std::map<std::string, std::string> p;
      for (const char* f : {"DECLANUM", "DECLANOM", "CONYUCLA", "CONYUNOM", "ELEDECLAR", "PATIMPRES"})
        p[f] = xb::rtrim(t.text(f));
      out.push_back(std::move(p));
    }
    return out;
  }
  // The live items of family `family` in RENTA15: amount n of each.
  std::vector<xb::Decimal> item_amounts(long family, int n) const {
    xb::Table t = xb::Table::open(path("RENTA15.DBF"), xb::OpenMode::shared);
    std::vector<xb::Decimal> out;
    for (std::uint32_t r = 1; r <= t.record_count(); ++r) {
      t.go_to(r);
      if (!t.deleted() && t.number("RENTANUM") == family) out.push_back(t.number("VALOR" + std::to_string(n)));
    }
    return out;
  }
  // A family whose returns are both finished and not yet prepared.
  static void finished_family(test_support::OfficeBuilder& b) {
    b.family(5)
        .declarant("GARCÍA, JUAN", "12345678Z")
        .set("ELEDECLAR", "I")
        .set("PATIMPRES", "- ")
        .set_person(1, "RENIMPRES", "- ")
        .set_person(1, "PATIMPRES", "- ");
  }
};

// Page 1 of the cover data up to the declarant's name, and after it to the
// spouse (the declarant's window typed: sex and birth).
const std::string kToDeclarantName = "1+" + enters(3);
const std::string kNameToSpouse = "{Enter}" + enters(4) + "1" + "01011970{Enter}{Enter}" + enters(12);

// A save of cover page 1 of a single declarant whose returns are finished:
// whatever write the kill came before, every person record is whole, the family
// names no spouse without a record, and once anything has changed both returns
// are open again.
TEST_F(KilledSavesTest, ACoverPageOneSaveLeavesNoPersonWithoutDataNorAFinishedReturnOverChangedData) {
  struct Case {
    std::string what;
    std::string page1;                                              // from the family menu to the saved page 1
    std::vector<std::pair<std::string, std::string>> persons;       // DECLANUM and name at the end
  };
  const std::vector<Case> cases = {
      {"a spouse added",
       kToDeclarantName + kNameToSpouse + "+87654321X{Enter}LÓPEZ, ANA" + enters(4) + "2" + "01011972{Enter}{Enter}",
       {{"0", "GARCÍA, JUAN"}, {"1", "GARCÍA, JUAN"}, {"2", "LÓPEZ, ANA"}}},
      {"the declarant's name changed", kToDeclarantName + "GARCÍA, JUANA" + kNameToSpouse + "{Enter}",
       {{"0", "GARCÍA, JUANA"}, {"1", "GARCÍA, JUANA"}}},
  };
  const std::map<std::string, std::string> shipped = folder();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    put_back(shipped);
    test_support::OfficeBuilder b(dir.path());
    finished_family(b);
    b.build();
    const auto before = live_persons(5);
    const std::string page1 = c.page1 + " " + "{Enter}";  // page 1 saved, page 2 kept

    kill_at_every_write(
        kTitleToMainMenu + open_family(5) + page1 + kLeaveFamilyAndProgram, 2,
        kRestart + open_family(5) + page1 + kLeaveFamilyAndProgram,
        [&] {
          auto now = live_persons(5);
          bool spouse = false;
          for (const auto& p : now) {
            EXPECT_NE(p.at("DECLANOM"), "") << "person " << p.at("DECLANUM") << " has its data";
            spouse = spouse || p.at("DECLANUM") == "2";
          }
          EXPECT_TRUE(spouse || now.at(0).at("CONYUCLA") != "+") << "the family names a spouse who has a record";
          const auto states = now.at(0);
          for (auto& p : now) p.erase("ELEDECLAR"), p.erase("PATIMPRES");
          auto was = before;
          for (auto& p : was) p.erase("ELEDECLAR"), p.erase("PATIMPRES");
          if (now != was) {
            EXPECT_EQ(states.at("ELEDECLAR"), "") << "reopened before the data changed";
            EXPECT_EQ(states.at("PATIMPRES"), "");
          }
        },
        [&] {
          std::vector<std::pair<std::string, std::string>> persons;
          for (const auto& p : live_persons(5)) persons.emplace_back(p.at("DECLANUM"), p.at("DECLANOM"));
          std::vector<std::pair<std::string, std::string>> wanted;
          for (const auto& [n, name] : c.persons) wanted.emplace_back(n, cp(name));
          EXPECT_EQ(persons, wanted) << "one record a person, with its data";
          EXPECT_EQ(live_persons(5).at(0).at("ELEDECLAR"), "");
        });
  }
}

// Item A 1 of a finished income return changed from 20,000.00 to 25,000.00
// and accepted; the kill comes while the save writes, with the clerk still at
// the item prompt.
TEST_F(KilledSavesTest, AnItemChangedUnderAFinishedReturnLeavesItReopenedOrTheItemAsItWas) {
  test_support::OfficeBuilder b(dir.path());
  finished_family(b);
  b.item(5, 1, "A ").texto("EMPRESA UNO").valor(1, "20000.00");
  b.build();
  const std::string item = "2A 11{Enter}+" + enters(6) + "25000{Enter}" + enters(13) + " " +  // revised, accepted
                           "---";  // item prompt, person, section menu
  using xb::Decimal;

  kill_at_every_write(
      kTitleToMainMenu + open_family(5) + item + kLeaveFamilyAndProgram, 2,
      kRestart + open_family(5) + item + kLeaveFamilyAndProgram,
      [&] {
        const std::vector<Decimal> amounts = item_amounts(5, 1);
        ASSERT_EQ(amounts.size(), 1u);
        const auto family = live_persons(5).at(0);
        if (amounts[0] != Decimal(20000)) {
          EXPECT_EQ(amounts[0], Decimal(25000));
          EXPECT_EQ(family.at("ELEDECLAR"), "") << "never finished over a changed item";
          EXPECT_EQ(family.at("PATIMPRES"), "");
        }
      },
      [&] {
        EXPECT_EQ(item_amounts(5, 1), std::vector<Decimal>{Decimal(25000)});
        EXPECT_EQ(live_persons(5).at(0).at("ELEDECLAR"), "");
      });
}

}  // namespace
}  // namespace app::test

// The second record of page 1 of the form-100 import file, as written for a
// family typed into the family table: descendant and ascendant rows with their
// cohabitation codes for each of the couple's returns, deceased persons, the
// children who file their own return, the other parent of children in shared
// custody, the period, the kind of return, the region, the assignment and the
// kind of complementary return. Fields are checked at their record positions.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../income/income_test_support.hpp"
#include "app/display/item_loaders.hpp"
#include "app/efile/page1.hpp"
#include "record_test_support.hpp"
#include "support/office_builder.hpp"
#include "xbase/num/date.hpp"

namespace {

using app::efile::test::record_at;
using app::test::Station;

constexpr std::size_t kPage1bLength = 9 + 1239;  // tag and indicator, then the fields

const std::string kEmptyDescendant = std::string(49, ' ') + std::string(17, '0') + "  ";
const std::string kEmptyAscendant = std::string(49, ' ') + std::string(9, '0') + "  ";

xb::Date day(int d, int m, int y) { return xb::Date::from_ymd(y, m, d); }

// Descendant row n (1-12), ascendant row n (1-4).
std::string descendant(const std::string& record, std::size_t n) { return record_at(record, 10 + 68 * (n - 1), 68); }
std::string ascendant(const std::string& record, std::size_t n) { return record_at(record, 956 + 60 * (n - 1), 60); }

// A child or relative: slot fields of the family record.
void slot(test_support::FamilyBuilder& f, const std::string& prefix, const std::string& name, const std::string& fam,
          const std::string& con, const std::string& nif = "") {
  f.set(prefix + "NOM", name).set(prefix + "FAM", fam).set(prefix + "CON", con);
  if (!nif.empty()) f.set(prefix + "DNI", nif);
}

class Page1bTest : public app::test::IncomeFixture {
 protected:
  // The record of return `mdeclar` of the open family.
  std::string record(Station& st, const std::string& mdeclar) {
    app::display::ColumnArrays cols;
    app::efile::Declaration d(st.s, cols, mdeclar, mdeclar == "0" ? "012" : mdeclar);
    app::efile::RecordOut out;
    app::efile::IMPR1B(d, out);
    EXPECT_EQ(out.bytes.size(), kPage1bLength) << mdeclar;
    EXPECT_TRUE(out.overflows.empty()) << mdeclar;
    EXPECT_EQ(std::count(out.bytes.begin(), out.bytes.end(), '<'), 1) << "only the tag opens";
    EXPECT_EQ(record_at(out.bytes, 1, 9), "<T10002> ");
    return out.bytes;
  }
};

// Without a spouse every child lives with the holder: code "1", "3" for the
// child in shared custody, whose other parent fills the custody block; the
// deceased child's row number and date; no period, assignment or
// complementary data.
TEST_F(Page1bTest, ThreeChildrenOneInSharedCustodyWithoutSpouse) {
  Station& st = on_family([](test_support::OfficeBuilder& b) {
    auto& f = b.family(5);
    slot(f, "HIJO1", "RUIZ PEÑA, LUIS", "0", "1", "1234567L");
    f.set("HIJO1NAC", day(3, 4, 2005)).set("HIJO1DIS", "2");
    slot(f, "HIJO2", "RUIZ PEÑA, ANA", "0", "1", "NO TIENE");
    f.set("HIJO2FAL", day(9, 10, 2015));
    slot(f, "HIJO3", "RUIZ GIL, PAU", "6", "1");
    f.set("HIJO3ADO", day(1, 2, 2010));
    f.set("CUSTODNIF", " 8765432 X").set("CUSTODNOM", "GIL<SOTO>/PEPE");
  });
  const std::string r = record(st, "1");
  EXPECT_EQ(descendant(r, 1), "01234567LRUIZ PE\xD1" "A  LUIS" + std::string(25, ' ') + "03042005" + "00000000" + "21 ");
  EXPECT_EQ(descendant(r, 2), std::string(9, ' ') + "RUIZ PE\xD1" "A  ANA" + std::string(26, ' ') + std::string(16, '0') +
                                  "01 ");
  EXPECT_EQ(record_at(descendant(r, 3), 50, 19), "00000000" "01022010" "03 ");
  for (std::size_t n = 4; n <= 12; ++n) EXPECT_EQ(descendant(r, n), kEmptyDescendant) << n;
  EXPECT_EQ(record_at(r, 826, 20), "02" "09102015" "00" "00000000");
  EXPECT_EQ(record_at(r, 846, 36), std::string(36, ' '));
  EXPECT_EQ(record_at(r, 882, 50), "08765432XGIL SOTO  PEPE" + std::string(26, ' ') + "0");
  EXPECT_EQ(record_at(r, 932, 24), std::string(24, ' '));
  for (std::size_t n = 1; n <= 4; ++n) EXPECT_EQ(ascendant(r, n), kEmptyAscendant) << n;
  EXPECT_EQ(record_at(r, 1196, 34),
            std::string(9, ' ') + std::string(8, '0') + std::string(9, ' ') + std::string(8, '0'));
  EXPECT_EQ(record_at(r, 1230, 19), "00000000" "1" "12" "  " "000000");  // period 31-12-2015
}

// Cohabitation "0" (with the couple), "1", "2" and "-" for each of the
// couple's returns: descendant codes (shared custody "3"/"4"), the ascendants
// each return lists and their codes, a relative who is not an ascendant listed
// among the descendants, the region of the spouse's own record.
TEST_F(Page1bTest, CohabitationCodesFollowTheReturn) {
  Station& st = on_family([](test_support::OfficeBuilder& b) {
    auto& f = b.family(5).spouse("SANZ, LUIS", "87654321X");
    slot(f, "HIJO1", "SANZ RUIZ, A", "0", "0");
    slot(f, "HIJO2", "SANZ RUIZ, B", "0", "1");
    slot(f, "HIJO3", "SANZ RUIZ, C", "3", "2");
    slot(f, "HIJO4", "SANZ RUIZ, D", "0", "-");
    slot(f, "HIJO5", "SANZ RUIZ, E", "6", "2");
    slot(f, "OTRO1", "RUIZ, ABUELA", "5", "0", "1111111H");
    slot(f, "OTRO2", "RUIZ, ABUELO", "5", "1");
    f.set("OTRO2RED", xb::Decimal(1)).set("OTRO2NAC", day(2, 1, 1940)).set("OTRO2DIS", "3");
    slot(f, "OTRO3", "SANZ, ABUELA", "5", "2", "22222222J");
    f.set("OTRO3FAL", day(15, 8, 2015));
    slot(f, "OTRO4", "SANZ, SOBRINO", "1", "2");
    f.set("PERIODO", day(30, 6, 2015)).set("DECLAASI", "2");
    f.set_person(2, "COMUNIDAD", xb::Decimal(9));
  });
  struct Case {
    std::string mdeclar;
    std::string codes;       // cohabitation code of descendant rows 1-5 (D, E, relative)
    std::string families;    // family codes of the same rows
    std::string ascendants;  // the names' first letters of the listed ascendants
    std::string asc_codes;
    std::string region;
  };
  const std::vector<Case> cases = {
      {"0", "11442", "    1", "RRS", "112", "12"},
      {"1", "11442", "    1", "RR", "11", "12"},
      {"2", "12331", "    1", "RS", "11", "09"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("MDECLAR " + c.mdeclar);
    const std::string r = record(st, c.mdeclar);
    // Rows: children 1, 2, 3, 5 (4 lives apart), then the nephew.
    for (std::size_t n = 1; n <= 5; ++n) {
      const std::string row = descendant(r, n);
      EXPECT_EQ(row.substr(66, 1), c.codes.substr(n - 1, 1)) << n;
      EXPECT_EQ(row.substr(67, 1), c.families.substr(n - 1, 1)) << n;
    }
    EXPECT_EQ(record_at(descendant(r, 4), 10, 12), "SANZ RUIZ  E");
    EXPECT_EQ(record_at(descendant(r, 5), 10, 13), "SANZ  SOBRINO");
    EXPECT_EQ(descendant(r, 6), kEmptyDescendant);
    for (std::size_t n = 1; n <= 4; ++n) {
      const std::string row = ascendant(r, n);
      if (n > c.ascendants.size()) {
        EXPECT_EQ(row, kEmptyAscendant) << n;
        continue;
      }
      EXPECT_EQ(row.substr(9, 1), c.ascendants.substr(n - 1, 1)) << n;
      EXPECT_EQ(row.substr(58, 1), c.asc_codes.substr(n - 1, 1)) << n;
    }
    EXPECT_EQ(record_at(r, 1230, 8), "30062015");
    EXPECT_EQ(record_at(r, 1239, 4), c.region + " X");
  }
  // The ascendant rows of the joint return in full: NIF, disability and the
  // number of others he lives with + 1; the deceased ascendant by NIF.
  const std::string joint = record(st, "0");
  EXPECT_EQ(ascendant(joint, 1).substr(0, 9), "01111111H");
  EXPECT_EQ(ascendant(joint, 2), "000000000RUIZ  ABUELO" + std::string(28, ' ') + "02011940" "3" "1" "2");
  EXPECT_EQ(ascendant(joint, 3).substr(57, 3), "02 ");
  EXPECT_EQ(record_at(joint, 1196, 34), "22222222J" "15082015" + std::string(9, ' ') + "00000000");
  EXPECT_EQ(record_at(record(st, "1"), 1196, 9), std::string(9, ' '));  // the spouse's side's ascendant is not listed
}

// A joint return lists the NIFs of the first four children who file their own
// return (a blank NIF as nine zeros); the parents' own returns leave the
// places blank; a child's own return has no rows at all.
TEST_F(Page1bTest, FilingChildrenOfTheJointReturn) {
  Station& st = on_family([](test_support::OfficeBuilder& b) {
    auto& f = b.family(5).spouse("SANZ, LUIS", "87654321X");
    f.child(1, "SANZ RUIZ, A", true, "11111111H");
    f.child(2, "SANZ RUIZ, B", true);
    f.child(3, "SANZ RUIZ, C", true, "3333333P");
    f.child(4, "SANZ RUIZ, D", true, "44444444A");
    f.child(5, "SANZ RUIZ, E", true, "55555555K");
    for (const char* n : {"1", "2", "3", "4", "5"}) f.set(std::string("HIJO") + n + "CON", "1");
    f.set("ELEDECLAR", "C");
  });
  const std::string joint = record(st, "0");
  EXPECT_EQ(record_at(joint, 846, 36), "11111111H" "000000000" "03333333P" "44444444A");
  EXPECT_EQ(record_at(joint, 1238, 1), "2");
  EXPECT_EQ(record_at(descendant(joint, 5), 10, 12), "SANZ RUIZ  E");
  EXPECT_EQ(record_at(record(st, "1"), 846, 36), std::string(36, ' '));

  const std::string own = record(st, "4");  // child 2's own return
  for (std::size_t n = 1; n <= 12; ++n) EXPECT_EQ(descendant(own, n), kEmptyDescendant) << n;
  for (std::size_t n = 1; n <= 4; ++n) EXPECT_EQ(ascendant(own, n), kEmptyAscendant) << n;
  EXPECT_EQ(record_at(own, 826, 20), std::string(20, '0'));
  EXPECT_EQ(record_at(own, 846, 36), std::string(36, ' '));
}

// Three filing children: their NIFs in the first three places, the fourth blank.
TEST_F(Page1bTest, ThreeFilingChildrenLeaveTheFourthPlaceBlank) {
  Station& st = on_family([](test_support::OfficeBuilder& b) {
    auto& f = b.family(5).spouse("SANZ, LUIS", "87654321X");
    f.child(1, "SANZ RUIZ, A", true, "11111111H");
    f.child(2, "SANZ RUIZ, B", false, "22222222J");
    f.child(3, "SANZ RUIZ, C", true, "33333333P");
    f.child(4, "SANZ RUIZ, D", true, "44444444A");
  });
  EXPECT_EQ(record_at(record(st, "0"), 846, 36), "11111111H" "33333333P" "44444444A" + std::string(9, ' '));
}

// Six children and four other descendants fill ten rows; rows 11 and 12 stay
// in the empty pattern.
TEST_F(Page1bTest, TenSlotsFillTenRows) {
  Station& st = on_family([](test_support::OfficeBuilder& b) {
    auto& f = b.family(5);
    for (int n = 1; n <= 6; ++n) slot(f, "HIJO" + std::to_string(n), "HIJO " + std::string(1, char('A' + n - 1)), "0", "1");
    for (int n = 1; n <= 4; ++n) slot(f, "OTRO" + std::to_string(n), "NIETO " + std::string(1, char('A' + n - 1)), "1", "1");
  });
  const std::string r = record(st, "1");
  for (std::size_t n = 1; n <= 10; ++n) {
    EXPECT_EQ(record_at(descendant(r, n), 10, 7), n <= 6 ? "HIJO " + std::string(1, char('A' + n - 1)) + " "
                                                  : "NIETO " + std::string(1, char('A' + n - 7)))
        << n;
    EXPECT_EQ(descendant(r, n).substr(65, 3), n <= 6 ? "01 " : "011") << n;  // family code "1": grandchildren
  }
  EXPECT_EQ(descendant(r, 11), kEmptyDescendant);
  EXPECT_EQ(descendant(r, 12), kEmptyDescendant);
}

// The kind of complementary return from the "DC" items: the declarant's own
// items for a member's return, every person's for the joint return, where a
// kind "1" wins; otherwise the first kind found. Flag 3 needs a negative
// quota, flag 6 (kind "3") a quota of 0 or more.
TEST_F(Page1bTest, ComplementaryKindFlags) {
  Station& st = on_family([](test_support::OfficeBuilder& b) {
    b.family(5).spouse("SANZ, LUIS", "87654321X").child(1, "SANZ RUIZ, A", true).child(2, "SANZ RUIZ, B", true);
    b.family(5).set_person(1, "CUOTA", xb::Decimal(-10)).set_person(4, "CUOTA", xb::Decimal(-1));
    const std::string pad(32, ' ');
    b.item(5, 1, "DC").texto(pad + "5");
    b.item(5, 1, "DC").texto(pad + "2");
    b.item(5, 2, "DC").texto(pad + "1");
    b.item(5, 3, "DC").texto(pad + "3");
    b.item(5, 4, "DC").texto(pad + "3");
    b.item(5, 1, "A ").texto(pad + "1");  // not complementary data
  });
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"1", "001010"}, {"2", "100000"}, {"3", "000001"}, {"4", "001000"}, {"0", "100000"},
  };
  for (const auto& [mdeclar, flags] : cases) EXPECT_EQ(record_at(record(st, mdeclar), 1243, 6), flags) << mdeclar;
}

}  // namespace

// Golden files of whole form-714 import files, prepared the way the office
// prepares them (family-menu option 8, "2", on a fixed work date and software
// maker's NIF), each compared byte for byte with the one kept in
// tests/app/efile/golden/ and checked line by line against the record lengths:
//
//   deposit   a declarant with one bank deposit;
//   couple    a couple with real estate held in common and their own, shares
//             and debts, the real estate and the debts over two sheets: one
//             file per spouse.
//
// Run with QUIRMEDA_UPDATE_GOLDEN=1 to rewrite the golden files; read every
// record of a rewritten file before keeping it.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "../income/income_test_support.hpp"
#include "app/efile/direct.hpp"
#include "app/efile/wealth_file.hpp"
#include "record_test_support.hpp"
#include "support/golden.hpp"
#include "support/office_builder.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using app::efile::test::text_at;
using app::test::Station;
using test_support::OfficeBuilder;

// The length of record `record` (tags included) in the page table; 0 when unknown.
int record_length(int record) {
  for (const app::efile::PageSpec& p : app::efile::wealth_pages())
    if (p.record == record) return p.length;
  return 0;
}

// Header, auxiliary block and first record on line 1, one record per line, the
// trailer last, CR LF after each and nothing after; the records' numbers as
// "nn" + indicator.
std::vector<std::string> expect_well_formed(const std::string& bytes) {
  std::vector<std::string> tags;
  std::vector<std::string> lines;
  std::size_t from = 0;
  for (std::size_t end = bytes.find("\r\n"); end != std::string::npos; end = bytes.find("\r\n", from)) {
    lines.push_back(bytes.substr(from, end - from));
    from = end + 2;
  }
  EXPECT_EQ(from, bytes.size());
  if (lines.size() < 2) {
    ADD_FAILURE() << "too few lines";
    return tags;
  }
  EXPECT_EQ(lines.back(), "</T714020150A0000>");
  lines.pop_back();
  EXPECT_EQ(lines.front().substr(0, 17), "<T714020150A0000>");
  lines.front().erase(0, 17 + 311);
  for (const std::string& l : lines) {
    const int record = std::stoi(l.substr(5, 2));
    EXPECT_TRUE(l.starts_with("<T714") && l.ends_with("</T714" + l.substr(5, 2) + ">")) << l.substr(0, 10);
    EXPECT_EQ(l.size(), static_cast<std::size_t>(record_length(record))) << "record " << record;
    tags.push_back(l.substr(5, 2) + l.substr(8, 1));
  }
  return tags;
}

// Records 08 of a file (every sheet), field part from position 10.
std::vector<std::string> debt_records(const std::string& bytes) {
  std::vector<std::string> out;
  for (std::size_t at = bytes.find("<T71408>"); at != std::string::npos; at = bytes.find("<T71408>", at + 1))
    out.push_back(bytes.substr(at, 1796));
  return out;
}
// The line amounts of box DE (11 lines of 62 + 13 from position 950), in cents.
long long debts_listed(const std::string& bytes) {
  long long sum = 0;
  for (const std::string& r : debt_records(bytes))
    for (int line = 0; line < 11; ++line)
      sum += std::stoll(r.substr(static_cast<std::size_t>(949 + line * 75 + 62), 13));
  return sum;
}
// The class total after the box (position 1775), in cents; 0 without page 8.
long long debts_total(const std::string& bytes) {
  const std::vector<std::string> r = debt_records(bytes);
  return r.empty() ? 0 : std::stoll(r.front().substr(1774, 13));
}

struct WealthCase {
  std::string name;
  std::function<void(OfficeBuilder&)> family;
  std::vector<std::string> files;
  std::vector<std::vector<std::string>> records;  // per file
  friend void PrintTo(const WealthCase& c, std::ostream* os) { *os << c.name; }
};

class WealthGoldenTest : public app::test::IncomeFixture, public ::testing::WithParamInterface<WealthCase> {};

TEST_P(WealthGoldenTest, TheFinishedWealthReturnIsPreparedAsTheGoldenFiles) {
  const WealthCase& c = GetParam();
  Station& st = on_family([&c](OfficeBuilder& b) {
    b.family(5).region(12).set("PATIMPRES", "- ").set_person(1, "PATIMPRES", "- ");
    c.family(b);
  });
  st.s.MFECHA = xb::Date::from_ymd(2016, 6, 20);
  st.s.MMEMNIFSOF = "B12345674";
  st.s.MMEMLENGU = "C";
  const fs::path folder = fs::path(dir.path()) / "AEAT" / "714";
  fs::create_directories(folder);

  run(st, "2++-", [&st] { app::efile::IMPRDIRE(st.s); });

  for (std::size_t i = 0; i < c.files.size(); ++i) {
    SCOPED_TRACE(c.files[i]);
    const fs::path f = folder / c.files[i];
    ASSERT_TRUE(fs::exists(f));
    const std::string bytes = test_support::read_bytes(f.string());
    EXPECT_EQ(expect_well_formed(bytes), c.records[i]);
    test_support::expect_golden("efile", c.name + "_" + c.files[i], bytes);
    // The debts listed in box DE over every sheet add up to the class total
    // the calculation gave the declarant (the couple's joint debts at half).
    EXPECT_EQ(debts_listed(bytes), debts_total(bytes));
  }
}

// A joint real estate item of the couple (member 0) or a member's own.
void urban(OfficeBuilder& b, int member, const std::string& ref, const std::string& where, const char* value) {
  b.item(5, member, "  ").clave("A ").texto(text_at({{1, "P"}, {2, "O"}, {3, ref}, {23, where}})).valor(value);
}

INSTANTIATE_TEST_SUITE_P(
    Returns, WealthGoldenTest,
    ::testing::Values(
        WealthCase{"deposit",
                   [](OfficeBuilder& b) {
                     b.item(5, 1, "  ")
                         .clave("D ")
                         .texto(text_at({{1, "BANCO DEL NORTE SA"}, {39, "21000418450200051332"}}))
                         .valor("25340.18");
                   },
                   {"714005_1.PAT"},
                   {{"01 ", "04 ", "09 ", "10 ", "11 "}}},
        WealthCase{
            "couple",
            [](OfficeBuilder& b) {
              b.family(5).spouse("SANZ, LUIS", "87654321X").set_person(2, "PATIMPRES", "- ");
              b.item(5, 0, "  ")
                  .clave("A ")
                  .texto(text_at({{1, "P"}, {2, "H"}, {3, "9872023VH5797S0001WX"}, {23, "C MAYOR 3 MADRID"}}))
                  .valor("420000.00");
              for (int i = 1; i <= 9; ++i)
                urban(b, i % 2 == 0 ? 0 : 1, "12345" + std::to_string(i) + "7AB1234C0001XY",
                      "LOCAL " + std::to_string(i), "60000.00");
              urban(b, 2, "NO CONSTA", "PLAZA GARAJE", "15000.00");
              b.item(5, 1, "  ").clave("F1").texto("TELEFONICA SA 1200 ACCIONES").valor("16800.00");
              b.item(5, 2, "  ").clave("F2").texto("FONDO RENTA FIJA").valor("40210.55");
              for (int i = 1; i <= 12; ++i)
                b.item(5, i <= 6 ? 0 : 1, "  ").clave("DE").texto("PRESTAMO " + std::to_string(i)).valor("3000.00");
            },
            {"714005_1.PAT", "714005_2.PAT"},
            {{"01 ", "02 ", "02C", "05 ", "08 ", "08C", "09 ", "10 ", "11 "},
             {"01 ", "02 ", "05 ", "08 ", "09 ", "10 ", "11 "}}}),
    [](const ::testing::TestParamInfo<WealthCase>& p) { return p.param.name; });

}  // namespace

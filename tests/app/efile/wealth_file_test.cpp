// The envelope of the form-714 import file as the tax agency's program reads
// it: header, the form's own auxiliary block, one record per flagged page and
// sheet under the page's number ("11" for page D) and length, the trailer; the
// file listed in INTERPAT, whose erase touches only form-714 files.
#include "app/efile/wealth_file.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "../income/income_test_support.hpp"
#include "support/temp_dir.hpp"
#include "record_test_support.hpp"
#include "xbase/dbf/table.hpp"

namespace {

namespace fs = std::filesystem;
using app::efile::Declaration;
using app::efile::PageSpec;
using app::efile::PrepRun;
using app::efile::RecordOut;
using app::efile::Written;

// Page 2 on three sheets, each marked with the sheet the envelope asked for.
void page2_on_three_sheets(Declaration& d, RecordOut& out) {
  // On the first sheet the writer raises MPAGCOMP to 3, so the envelope asks for sheets 2 and 3 as
  // well; each record body is only the sheet digit plus blanks, and the records must come out at
  // 1485 bytes once the envelope's 18 bytes are added.
  if (d.MPAGACTU == 1) d.MPAGCOMP = 3;
  out.bytes += std::to_string(d.MPAGACTU);
  out.bytes.append(1485 - 18 - 1, ' ');
}

// Copies the wealth page table and swaps in a writer wherever the code matches exactly, padding
// included (as in "2 "); an empty list leaves every page's own writer in place.
std::vector<PageSpec> wealth_pages_with(
    std::initializer_list<std::pair<std::string_view, app::efile::PageWriter>> replaced) {
  std::vector<PageSpec> pages(app::efile::wealth_pages().begin(), app::efile::wealth_pages().end());
  for (PageSpec& p : pages)
    for (const auto& [code, writer] : replaced)
      if (p.code == code) p.writer = writer;
  return pages;
}

// The file's lines without their CR LF; the last one must be followed by one.
std::vector<std::string> lines_of(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  // Each CR LF ends one line; a file with no CR LF at all gives no lines.
  for (std::size_t end = bytes.find("\r\n"); end != std::string::npos; end = bytes.find("\r\n", from)) {
    lines.push_back(bytes.substr(from, end - from));
    from = end + 2;
  }
  // A trailer without its CR LF, or anything after it, leaves `from` short of the size and fails
  // here.
  EXPECT_EQ(from, bytes.size()) << "bytes after the last CR LF";
  return lines;
}

// Each record as "nn" + indicator + ":" + length, checking its closing tag.
std::vector<std::string> records(std::vector<std::string> lines) {
  std::vector<std::string> out;
  if (lines.empty()) return out;
  lines.front().erase(0, 17 + 311);
  lines.pop_back();  // the trailer
  for (const std::string& l : lines) {
    EXPECT_TRUE(l.starts_with("<T714") && l.ends_with("</T714" + l.substr(5, 2) + ">")) << l.substr(0, 12);
    // For example, a line "<T71401…" of 809 bytes with a blank indicator gives "01 :809".
    out.push_back(l.substr(5, 2) + l.substr(8, 1) + ":" + std::to_string(l.size()));
  }
  return out;
}

class WealthFileTest : public app::test::IncomeFixture {
 protected:
  // Family 5 holds only the declarant. The wealth folder is created up front, so F_FICHEPAT has
  // somewhere to write.
  void SetUp() override {
    IncomeFixture::SetUp();
    test_support::OfficeBuilder b(dir.path());
    b.family(5).declarant("RUIZ, EVA", "12345678Z");
    b.build();
    fs::create_directories(folder());
  }

  // A station on family 5 whose wealth calculation flagged `pages`.
  app::test::Station& prepared(std::initializer_list<int> pages) {
    app::test::Station& st = started();
    st.s.MNUMERO = 5;
    // A_PAGINAPA is indexed by page number; a 1 flags a page the calculation produced, and
    // unflagged pages write no record.
    for (int p : pages) st.s.A_PAGINAPA[static_cast<std::size_t>(p)] = 1;
    return st;
  }

  Written write(app::test::Station& st, const std::vector<PageSpec>& pages, const PrepRun& run_info = {}) {
    app::display::ColumnArrays cols;
    Declaration d(st.s, cols, "1", "1");
    // No keys are fed, so F_FICHEPAT runs without a prompt being answered. M_DISCO is read
    // afterwards to get the path the file was listed under.
    const Written w = run(st, "", [&] { return app::efile::F_FICHEPAT(d, run_info, pages); });
    disco = d.M_DISCO;
    return w;
  }

  fs::path folder() const { return fs::path(dir.path()) / "AEAT" / "714"; }
  std::string file() const { return test_support::read_bytes((folder() / "714005_1.PAT").string()); }

  std::vector<std::string> listed() const { return app::efile::test::listed_rows(path("INTERPAT.DBF")); }

  std::string disco;
};

TEST_F(WealthFileTest, AReturnOfIdentificationSummaryAndLiquidationOnly) {
  app::test::Station& st = prepared({1, 9, 10});
  st.s.MMEMLENGU = "C";
  st.s.MMEMNIFSOF = "B1234567X";
  ASSERT_EQ(write(st, wealth_pages_with({})), Written::kYes);
  EXPECT_EQ(disco, "\\AEAT\\714\\714005_1.PAT");
  EXPECT_EQ(listed(), std::vector<std::string>{"\\AEAT\\714\\714005_1.PAT"});

  const std::string bytes = file();
  const std::vector<std::string> lines = lines_of(bytes);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines.front().size(), 17u + 311u + 809u);
  EXPECT_EQ(lines.front().substr(0, 17), "<T714020150A0000>");
  EXPECT_EQ(lines.front().substr(17, 311), "<AUX>" + std::string(30, ' ') + "C" + std::string(39, ' ') + "1.00" +
                                               std::string(4, ' ') + "B1234567X" + std::string(213, ' ') + "</AUX>");
  EXPECT_EQ(lines.back(), "</T714020150A0000>");
  EXPECT_EQ(records(lines), (std::vector<std::string>{"01 :809", "09 :408", "10 :321", "11 :145"}));
  // No 0x1A end-of-file byte is allowed anywhere in the file.
  EXPECT_EQ(bytes.find('\x1a'), std::string::npos);
}

TEST_F(WealthFileTest, EveryPageUnderItsNumberAndAPageOverItsSheets) {
  app::test::Station& st = prepared({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  // Pages 1 to 10 are all flagged; only page 2 is written on three sheets, the first sheet with a
  // blank indicator and the later ones with "C".
  ASSERT_EQ(write(st, wealth_pages_with({{"2 ", page2_on_three_sheets}})), Written::kYes);
  const std::vector<std::string> recs = records(lines_of(file()));
  EXPECT_EQ(recs,
            (std::vector<std::string>{"01 :809", "02 :1485", "02C:1485", "02C:1485", "03 :1731", "04 :2146", "05 :2083",
                                      "06 :1263", "07 :1754", "08 :1796", "09 :408", "10 :321", "11 :145"}));
}

TEST_F(WealthFileTest, TheEraseAnswerLeavesOnlyThisRunsFileListed) {
  const fs::path old_file = folder() / "714009_2.PAT";
  const fs::path income = fs::path(dir.path()) / "AEAT" / "100" / "100009_2.REN";
  fs::create_directories(income.parent_path());
  test_support::write_bytes(old_file.string(), "old");
  test_support::write_bytes(income.string(), "old");
  {
    // INTERPAT is seeded with an older wealth file, an income file and a relative path to the data
    // table before the run starts.
    xb::Table t = xb::Table::open(path("INTERPAT.DBF"), xb::OpenMode::exclusive);
    for (const char* row : {"\\AEAT\\714\\714009_2.PAT", "\\AEAT\\100\\100009_2.REN", "..\\..\\RENTA15.DBF"}) {
      ASSERT_TRUE(t.append_blank());
      t.set_text("TEXTO", row);
    }
    t.close();
  }
  app::test::Station& st = prepared({1, 9, 10});
  // M_COPIA "+" is the erase answer, so the listed form-714 files are removed before this run's
  // file is written.
  ASSERT_EQ(write(st, wealth_pages_with({}), PrepRun{.MCANTIDAD = 1, .MCANTIDEC = 0, .M_COPIA = "+"}), Written::kYes);
  EXPECT_FALSE(fs::exists(old_file));
  EXPECT_TRUE(fs::exists(income));  // a form-100 file is never erased by the wealth list
  // A listed row that is not a form-714 path is left on disk, even though the erase drops it from
  // the list.
  EXPECT_TRUE(fs::exists(path("RENTA15.DBF")));
  EXPECT_EQ(listed(), std::vector<std::string>{"\\AEAT\\714\\714005_1.PAT"});
}

}  // namespace

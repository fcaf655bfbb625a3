// The envelope of the form-100 import file as the tax agency's program reads
// it: header, auxiliary block, one record per flagged page and sheet under the
// right record number and length, the trailer; the file put in place whole or
// not at all; and the list of prepared files INTERREN, its erase of earlier
// files (only files of the folder) and its exclusive use by one station.
#include "app/efile/income_file.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "../income/income_test_support.hpp"
#include "record_test_support.hpp"
#include "support/fault_injection.hpp"
#include "xbase/dbf/table.hpp"

namespace {

namespace fs = std::filesystem;
using app::efile::Declaration;
using app::efile::PageSpec;
using app::efile::PrepRun;
using app::efile::RecordOut;
using app::efile::Written;

// ---- Reading a written file back ----------------------------------------------------

// One record: number, sheet indicator, length (tags included), field part.
struct Rec {
  std::string number;
  // Stays '?' when read_record rejects the line, so a summary shows such a line as "?" next to its
  // length.
  char indicator = '?';
  // The whole line's length, opening tag, indicator and closing tag included, as the page table
  // counts it.
  std::size_t length = 0;
  std::string body;
};

// Problems go into `faults` instead of failing the test at once, so a test compares the list with
// an empty one and sees every problem of a file together.
struct FileShape {
  std::string header;  // 17 bytes
  std::string aux;     // 311 bytes
  std::vector<Rec> records;
  std::string trailer;  // the last line
  bool ends_with_crlf = false;
  std::vector<std::string> faults;
};

// A record line is "<T100nn" + '>' + indicator + body + "</T100nn>": 9 bytes before the body and 9
// after, so the body is the length minus 18. For example, "<T10004>C" + 832 bytes + "</T10004>" is
// 850. The 18-byte minimum also keeps the substr calls below in range.
Rec read_record(std::string_view line, std::vector<std::string>& faults) {
  Rec r;
  r.length = line.size();
  if (line.size() < 18 || line.substr(0, 4) != "<T10" || line[7] != '>') {
    faults.push_back("not a record: " + std::string(line.substr(0, 20)));
    return r;
  }
  r.number = std::string(line.substr(5, 2));
  // A blank for a record's first sheet, 'C' for each further sheet of the same page (see "04C"
  // below).
  r.indicator = line[8];
  const std::string close = "</T100" + r.number + ">";
  if (line.substr(line.size() - 9) != close) faults.push_back("record " + r.number + " closed by the wrong tag");
  r.body = std::string(line.substr(9, line.size() - 18));
  // A '<' or '>' in the body means a record ended early or two records ran together.
  if (r.body.find('<') != std::string::npos || r.body.find('>') != std::string::npos)
    faults.push_back("a tag inside record " + r.number);
  return r;
}

FileShape read_shape(const std::string& bytes) {
  FileShape f;
  f.ends_with_crlf = bytes.size() >= 2 && bytes.substr(bytes.size() - 2) == "\r\n";
  std::vector<std::string> lines;
  std::size_t from = 0;
  // Each search starts after the previous CR LF, so an empty line still counts as a line.
  for (std::size_t at = bytes.find("\r\n"); at != std::string::npos; at = bytes.find("\r\n", from)) {
    lines.push_back(bytes.substr(from, at - from));
    from = at + 2;
  }
  // A file whose last line lacks CR LF gets this fault, and that line is not read at all.
  if (from != bytes.size()) f.faults.push_back("bytes after the last CR LF");
  if (lines.size() < 2) {
    f.faults.push_back("fewer than two lines");
    return f;
  }
  f.header = lines[0].substr(0, 17);
  f.aux = lines[0].substr(17, 311);
  lines[0] = lines[0].substr(std::min<std::size_t>(lines[0].size(), 328));
  f.trailer = lines.back();
  lines.pop_back();
  for (const std::string& line : lines) f.records.push_back(read_record(line, f.faults));
  return f;
}

// "nn" + indicator + ":" + length of each record.
std::vector<std::string> summary(const FileShape& f) {
  std::vector<std::string> out;
  // For example, "04C:850" for the second sheet of record 04.
  for (const Rec& r : f.records) out.push_back(r.number + r.indicator + ":" + std::to_string(r.length));
  return out;
}

std::string file_bytes(const fs::path& p) {
  // Binary mode keeps the CR LF pairs as written.
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// ---- Page writers of the tests -------------------------------------------------------

void blank_page1(Declaration&, RecordOut& out) {
  // Page 1 writes two records. It fills record 01's body, closes it, then opens record 02 with its
  // blank indicator, so the envelope supplies only 01's opening tag and 02's closing tag: 8 + 1 +
  // 1239 + 9 = 1257.
  out.bytes.append(1806 - 18, ' ');
  out.bytes += "</T10001>\r\n<T10002> ";
  out.bytes.append(1257 - 18, ' ');
}
// Page 2 goes under record 03, 629 bytes long.
void blank_page2(Declaration&, RecordOut& out) { out.bytes.append(629 - 18, ' '); }

// Page 3 on three sheets, each marked with the sheet the envelope asked for.
void page3_on_three_sheets(Declaration& d, RecordOut& out) {
  // On sheet 1 the writer tells the envelope there are three sheets. Each sheet starts with its
  // own number, which the test reads back as "123".
  if (d.MPAGACTU == 1) d.MPAGCOMP = 3;
  out.bytes += std::to_string(d.MPAGACTU);
  out.bytes.append(850 - 18 - 1, ' ');
}
// Page 19 on two sheets.
void two_sheets(Declaration& d, RecordOut& out) {
  // Page 19 goes under record 20, which stays unmarked on its second sheet.
  if (d.MPAGACTU == 1) d.MPAGCOMP = 2;
  out.bytes.append(1855 - 18, ' ');
}
// Page 3 one byte short.
void short_page(Declaration&, RecordOut& out) { out.bytes.append(850 - 18 - 1, ' '); }
// Page 5 with a number too wide for its field (written as 9s).
void too_wide(Declaration&, RecordOut& out) {
  // Records an overflow at the offset where the 9s start. The padding still totals 1040, so only
  // the overflow report differs from a good page.
  out.overflows.push_back({10, 5, out.bytes.size()});
  out.bytes += "99999";
  out.bytes.append(1040 - 18 - 5, ' ');
}

// The production table with the writers of `replaced` pages swapped.
std::vector<PageSpec> income_pages_with(
    std::initializer_list<std::pair<std::string_view, app::efile::PageWriter>> replaced) {
  // A copy of the production table. Pages 1 and 2 always get the blank writers above, so only the
  // swapped pages differ from it. Codes are two characters, a one-digit page padded with a blank
  // ("3 ").
  std::vector<PageSpec> pages(app::efile::income_pages().begin(), app::efile::income_pages().end());
  for (PageSpec& p : pages) {
    if (p.code == "1 ") p.writer = blank_page1;
    if (p.code == "2 ") p.writer = blank_page2;
    for (const auto& [code, writer] : replaced)
      if (p.code == code) p.writer = writer;
  }
  return pages;
}

// ---- The fixture ----------------------------------------------------------------------

class IncomeFileTest : public app::test::IncomeFixture {
 protected:
  // Family 5 with one declarant, plus the AEAT/100 folder under the test directory, where every
  // write lands unless a test moves `unidad`.
  void SetUp() override {
    IncomeFixture::SetUp();
    test_support::OfficeBuilder b(dir.path());
    b.family(5).declarant("RUIZ, EVA", "12345678Z");
    b.build();
    fs::create_directories(income_folder(dir.path()));
  }

  // A station on family 5 whose calculation flagged `pages` (1 and D are always written).
  app::test::Station& prepared(std::initializer_list<int> pages, long community = 12) {
    app::test::Station& st = started();
    // Family 5 and declarant digit "1" give the default file name 100005_1.REN.
    st.s.MNUMERO = 5;
    st.s.MCOMUNIDAD = community;
    // A_PAGINA is indexed by page number; 1 flags the page as computed.
    for (int p : pages) st.s.A_PAGINA[static_cast<std::size_t>(p)] = 1;
    return st;
  }

  // F_FICHEREN of declarant `digit` with `keys` typed.
  Written write(app::test::Station& st, const std::vector<PageSpec>& pages, const std::string& keys = "",
                const PrepRun& run_info = {}, std::string digit = "1") {
    // M_DISCO is read only after F_FICHEREN returns and is kept in `disco`, the file's path as
    // listed, e.g. "\AEAT\100\100005_1.REN".
    app::display::ColumnArrays cols;
    Declaration d(st.s, cols, digit, digit);
    const Written w = run(st, keys, [&] { return app::efile::F_FICHEREN(d, run_info, pages); });
    disco = d.M_DISCO;
    return w;
  }

  fs::path income_folder(const fs::path& root) const { return root / "AEAT" / "100"; }

  // TEXTO of every row of INTERREN, without trailing blanks.
  std::vector<std::string> listed() const { return app::efile::test::listed_rows(path("INTERREN.DBF")); }

  // Seeds INTERREN with earlier rows directly, opened exclusive, as if an earlier run had listed
  // them.
  void list_rows(const std::vector<std::string>& rows) {
    xb::Table t = xb::Table::open(path("INTERREN.DBF"), xb::OpenMode::exclusive);
    for (const std::string& text : rows) {
      ASSERT_TRUE(t.append_blank());
      t.set_text("TEXTO", text);
    }
    t.close();
  }

  std::string disco;
};

// ---- The file's structure -------------------------------------------------------------

struct ShapeCase {
  const char* name;
  std::vector<int> pages;
  long community;
  std::vector<std::string> records;
};

// Every case rewrites 100005_1.REN on the same fixture. Page 20's record depends on the community:
// 9 gives 24; 14 gives 25 at 1232; 13 and 21 give 25 at 635; 0, 1, 5 and 8 give 21, 21, 22 and 23.
// Record 26 (page D) closes every file.
TEST_F(IncomeFileTest, WritesTheFlaggedPagesUnderTheirRecordsAndLengths) {
  const std::vector<ShapeCase> cases = {
      {"pages 1, 10-16 and D",
       {10, 11, 12, 13, 14, 15, 16},
       12,
       {"01 :1806", "02 :1257", "11 :684", "12 :475", "13 :577", "14 :433", "15 :710", "16 :604", "17 :182",
        "26 :202"}},
      {"community 9", {20}, 9, {"01 :1806", "02 :1257", "24 :817", "26 :202"}},
      {"community 14", {20}, 14, {"01 :1806", "02 :1257", "25 :1232", "26 :202"}},
      {"community 13", {20}, 13, {"01 :1806", "02 :1257", "25 :635", "26 :202"}},
      {"community 21", {20}, 21, {"01 :1806", "02 :1257", "25 :635", "26 :202"}},
      {"community 0", {20}, 0, {"01 :1806", "02 :1257", "21 :790", "26 :202"}},
      {"community 5", {20}, 5, {"01 :1806", "02 :1257", "22 :639", "26 :202"}},
      {"community 8", {20}, 8, {"01 :1806", "02 :1257", "23 :700", "26 :202"}},
      {"every page",
       {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20},
       1,
       {"01 :1806", "02 :1257", "03 :629", "04 :850", "05 :1242", "06 :1040", "07 :1294", "08 :1107", "09 :971",
        "10 :1301", "11 :684", "12 :475", "13 :577", "14 :433", "15 :710", "16 :604", "17 :182", "18 :565",
        "19 :538", "20 :1855", "21 :790", "26 :202"}},
  };
  for (const ShapeCase& c : cases) {
    SCOPED_TRACE(c.name);
    app::test::Station& st = prepared({}, c.community);
    for (int p : c.pages) st.s.A_PAGINA[static_cast<std::size_t>(p)] = 1;
    st.s.MMEMNIFSOF = "B1234567X";
    ASSERT_EQ(write(st, income_pages_with({})), Written::kYes);
    EXPECT_EQ(disco, "\\AEAT\\100\\100005_1.REN");
    const FileShape f = read_shape(file_bytes(income_folder(dir.path()) / "100005_1.REN"));
    EXPECT_EQ(f.faults, std::vector<std::string>{});
    EXPECT_EQ(f.header, "<T100020150A0000>");
    // 5 + 70 + 4 + 4 + 9 + 213 + 6 = 311 bytes, with the software maker's NIF at offset 83.
    EXPECT_EQ(f.aux, "<AUX>" + std::string(70, ' ') + "1.20" + std::string(4, ' ') + "B1234567X" +
                         std::string(213, ' ') + "</AUX>");
    EXPECT_EQ(summary(f), c.records);
    EXPECT_EQ(f.trailer, "</T100020150A0000>");
    EXPECT_TRUE(f.ends_with_crlf);
  }
}

TEST_F(IncomeFileTest, NamesTheFileByFamilyAndDeclarant) {
  // The name is the form (100), the family padded to three digits and the declarant digit; both
  // files stay listed, in the order written.
  for (const std::string digit : {"0", "3"}) {
    app::test::Station& st = prepared({});
    ASSERT_EQ(write(st, income_pages_with({}), "", {}, digit), Written::kYes);
    const std::string name = "100005_" + digit + ".REN";
    EXPECT_EQ(disco, "\\AEAT\\100\\" + name);
    EXPECT_TRUE(fs::exists(income_folder(dir.path()) / name)) << name;
  }
  EXPECT_EQ(listed(), (std::vector<std::string>{"\\AEAT\\100\\100005_0.REN", "\\AEAT\\100\\100005_3.REN"}));
}

TEST_F(IncomeFileTest, RepeatsAPageOverItsSheetsAndKeepsPage19Plain) {
  app::test::Station& st = prepared({3, 19});
  // Page 3 under record 04 on three sheets (blank, C, C); page 19 under record 20 twice, both
  // unmarked.
  ASSERT_EQ(write(st, income_pages_with({{"3 ", page3_on_three_sheets}, {"19", two_sheets}})), Written::kYes);
  const FileShape f = read_shape(file_bytes(income_folder(dir.path()) / "100005_1.REN"));
  EXPECT_EQ(f.faults, std::vector<std::string>{});
  EXPECT_EQ(summary(f), (std::vector<std::string>{"01 :1806", "02 :1257", "04 :850", "04C:850", "04C:850",
                                                  "20 :1855", "20 :1855", "26 :202"}));
  // The writer saw the sheet being written.
  EXPECT_EQ(f.records[2].body.substr(0, 1) + f.records[3].body.substr(0, 1) + f.records[4].body.substr(0, 1), "123");
}

TEST_F(IncomeFileTest, AWriterOfTheWrongLengthIsAFaultAndLeavesNoFile) {
  app::test::Station& st = prepared({3});
  // A writer of the wrong length throws, and neither the file nor its row is left behind.
  EXPECT_THROW(write(st, income_pages_with({{"3 ", short_page}})), std::logic_error);
  EXPECT_FALSE(fs::exists(income_folder(dir.path()) / "100005_1.REN"));
  EXPECT_EQ(listed(), std::vector<std::string>{});
}

TEST_F(IncomeFileTest, ATooWideNumberIsReportedAfterTheFileIsWritten) {
  app::test::Station& st = prepared({5});
  // "{Enter}" dismisses the overflow message, which comes only after the file is in place and
  // listed.
  ASSERT_EQ(write(st, income_pages_with({{"5 ", too_wide}}), "{Enter}"), Written::kYes);
  EXPECT_NE(shot_with_prompt("¡ DATO DEMASIADO LARGO EN PAGINA 5 !"), nullptr);
  EXPECT_TRUE(fs::exists(income_folder(dir.path()) / "100005_1.REN"));
  EXPECT_EQ(listed(), std::vector<std::string>{"\\AEAT\\100\\100005_1.REN"});
}

// ---- Where the file lands, and when it cannot ----------------------------------------

TEST_F(IncomeFileTest, AMissingFolderIsReportedAndNothingIsListedOrCreated) {
  // A drive without an AEAT folder. The write fails instead of creating the folder.
  const fs::path root = fs::path(dir.path()) / "drive";
  fs::create_directories(root);
  app::test::Station& st = prepared({});
  st.s.unidad = root;
  EXPECT_EQ(write(st, income_pages_with({}), "{Enter}"), Written::kFailed);
  EXPECT_NE(shot_with_prompt("¡ NO SE PUEDE CREAR \\AEAT\\100\\100005_1.REN !"), nullptr);
  EXPECT_EQ(listed(), std::vector<std::string>{});
  EXPECT_FALSE(fs::exists(root / "AEAT"));
}

// ---- The list of prepared files -------------------------------------------------------

struct EraseCase {
  const char* name;
  // M_COPIA; "+" asks for the earlier files to be erased.
  std::string copia;
  int done;  // MCANTIDEC
  bool erased;
};

// Only a run's first declaration (MCANTIDEC 0) with "+" erases. Rows that escape the folder (".."
// steps, form 714's folder, a relative path) must leave their targets alone, whether or not the
// earlier files go.
TEST_F(IncomeFileTest, EraseOfEarlierFilesTouchesOnlyTheFilesOfTheFolder) {
  const std::vector<EraseCase> cases = {
      {"first declaration with +", "+", 0, true},
      {"first declaration without +", " ", 0, false},
      {"later declaration with +", "+", 1, false},
  };
  const std::vector<std::string> old_rows = {
      "\\AEAT\\100\\100001_1.REN", "\\AEAT\\100\\..\\..\\X.DBF", "\\AEAT\\714\\714001_1.PAT", "..\\..\\X.DBF",
      "\\AEAT\\100\\100002_1.REN"};
  for (const EraseCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own drive, numbered by its index in `cases`.
    const fs::path root = fs::path(dir.path()) / ("drive" + std::to_string(&c - cases.data()));
    fs::create_directories(income_folder(root));
    fs::create_directories(root / "AEAT" / "714");
    const std::vector<fs::path> outside = {root / "X.DBF", root / "AEAT" / "714" / "714001_1.PAT",
                                           fs::path(dir.path()).parent_path() / "X.DBF"};
    const fs::path earlier = income_folder(root) / "100001_1.REN";
    for (const fs::path& p : {earlier, outside[0], outside[1]}) std::ofstream(p) << "x";
    const bool had_outside = fs::exists(outside[2]);
    {
      // The list lives in the shared directory, so each case empties it first.
      xb::Table t = xb::Table::open(path("INTERREN.DBF"), xb::OpenMode::exclusive);
      t.zap();
      t.close();
    }
    list_rows(old_rows);

    app::test::Station& st = prepared({});
    st.s.unidad = root;
    ASSERT_EQ(write(st, income_pages_with({}), "", {.MCANTIDAD = 2, .MCANTIDEC = c.done, .M_COPIA = c.copia}),
              Written::kYes);
    EXPECT_EQ(fs::exists(earlier), !c.erased);
    EXPECT_TRUE(fs::exists(outside[0]));
    EXPECT_TRUE(fs::exists(outside[1]));
    EXPECT_EQ(fs::exists(outside[2]), had_outside);
    EXPECT_TRUE(fs::exists(income_folder(root) / "100005_1.REN"));
    // An erase also clears the old rows; otherwise they stay, and the new file is added after
    // them.
    std::vector<std::string> want = c.erased ? std::vector<std::string>{} : old_rows;
    want.push_back("\\AEAT\\100\\100005_1.REN");
    EXPECT_EQ(listed(), want);
  }
}

// The erase answer with the run's files given: an earlier file of the run
// stays, with its bytes, until the run writes it anew; the others go; the list
// names the run's files from the first declaration on, and its work copy is
// gone.
TEST_F(IncomeFileTest, TheEraseLeavesTheRunsOwnFilesAndTheListNamesThem) {
  const fs::path folder = income_folder(dir.path());
  for (const char* name : {"100005_1.REN", "100009_1.REN", "100006_1.REN"}) std::ofstream(folder / name) << "earlier";
  list_rows({"\\AEAT\\100\\100005_1.REN", "\\AEAT\\100\\100009_1.REN", "\\AEAT\\100\\100006_1.REN"});
  const std::vector<std::string> run_files = {"\\AEAT\\100\\100005_1.REN", "\\AEAT\\100\\100006_1.REN"};

  app::test::Station& st = prepared({});
  // The run's first declaration: 100009 is erased, 100006 is kept with its bytes and 100005 is
  // rewritten. The list already names both run files, although 100006 is written only by the next
  // call.
  ASSERT_EQ(write(st, income_pages_with({}), "", {.MCANTIDAD = 2, .MCANTIDEC = 0, .M_COPIA = "+", .files = run_files}),
            Written::kYes);
  EXPECT_FALSE(fs::exists(folder / "100009_1.REN"));
  EXPECT_EQ(file_bytes(folder / "100006_1.REN"), "earlier");
  EXPECT_NE(file_bytes(folder / "100005_1.REN"), "earlier");
  EXPECT_EQ(listed(), run_files);
  EXPECT_FALSE(fs::exists(path("INTERREN.TMP")));

  // The second declaration (MCANTIDEC 1) writes family 6 and leaves the list as it is.
  st.s.MNUMERO = 6;
  ASSERT_EQ(write(st, income_pages_with({}), "", {.MCANTIDAD = 2, .MCANTIDEC = 1, .M_COPIA = "+", .files = run_files}),
            Written::kYes);
  EXPECT_NE(file_bytes(folder / "100006_1.REN"), "earlier");
  EXPECT_EQ(listed(), run_files);
}

// An erasing run that cannot write a file it listed ahead takes its row back
// while no file of that name is there; an earlier file kept stays listed.
TEST_F(IncomeFileTest, AFileTheErasingRunCannotWriteIsListedOnlyWhileItsEarlierFileIsThere) {
  // The file cannot be put in place in either case. Without a folder it cannot be created; with an
  // earlier file, the injector refuses the first rename onto 100005_1.REN.
  for (const bool earlier : {false, true}) {
    SCOPED_TRACE(earlier ? "an earlier file, its replacement refused" : "no folder");
    const fs::path root = fs::path(dir.path()) / (earlier ? "drive1" : "drive0");
    if (earlier) {
      fs::create_directories(income_folder(root));
      std::ofstream(income_folder(root) / "100005_1.REN") << "earlier";
    } else {
      fs::create_directories(root);
    }
    {
      xb::Table t = xb::Table::open(path("INTERREN.DBF"), xb::OpenMode::exclusive);
      t.zap();
      t.close();
    }
    list_rows({"\\AEAT\\100\\100005_1.REN"});
    app::test::Station& st = prepared({});
    st.s.unidad = root;
    const PrepRun run{.MCANTIDAD = 2, .MCANTIDEC = 0, .M_COPIA = "+", .files = {"\\AEAT\\100\\100005_1.REN"}};
    Written w = Written::kYes;
    {
      test_support::FaultInjector refuse(
          {.op = test_support::FileOp::rename, .nth = 1, .path_suffix = "AEAT/100/100005_1.REN"});
      w = write(st, income_pages_with({}), "{Enter}", run);
    }
    EXPECT_EQ(w, Written::kFailed);
    EXPECT_NE(shot_with_prompt("¡ NO SE PUEDE CREAR \\AEAT\\100\\100005_1.REN !"), nullptr);
    // The row listed ahead stays only when an earlier file of that name is still there.
    EXPECT_EQ(listed(), earlier ? std::vector<std::string>{"\\AEAT\\100\\100005_1.REN"} : std::vector<std::string>{});
    if (earlier) {
      EXPECT_EQ(file_bytes(income_folder(root) / "100005_1.REN"), "earlier");
    }
  }
}

// A declaration prepared again replaces its file, which the list names once.
TEST_F(IncomeFileTest, AFilePreparedAgainIsListedOnce) {
  // Digits 1, 0 and 1 again: the repeat replaces 100005_1.REN and adds no second row, so the list
  // keeps its first-written order.
  app::test::Station& st = prepared({});
  ASSERT_EQ(write(st, income_pages_with({})), Written::kYes);
  ASSERT_EQ(write(st, income_pages_with({}), "", {}, "0"), Written::kYes);
  ASSERT_EQ(write(st, income_pages_with({})), Written::kYes);
  EXPECT_EQ(listed(), (std::vector<std::string>{"\\AEAT\\100\\100005_1.REN", "\\AEAT\\100\\100005_0.REN"}));
}

TEST_F(IncomeFileTest, AListHeldByAnotherStationWaitsAndMinusAbandons) {
  app::test::Station& st = prepared({});
  xb::Table other = xb::Table::open(path("INTERREN.DBF"), xb::OpenMode::exclusive);
  // While another holder has the list open exclusive, the station waits; "x" changes nothing, and
  // "-" abandons without writing the file.
  EXPECT_EQ(write(st, income_pages_with({}), "{Wait}x{Wait}-"), Written::kAbandoned);
  other.close();
  EXPECT_NE(showing(23, "¡ LISTA DE FICHEROS EN USO !  (-) Abandonar"), nullptr);
  EXPECT_FALSE(fs::exists(income_folder(dir.path()) / "100005_1.REN"));
  EXPECT_EQ(listed(), std::vector<std::string>{});
}

TEST_F(IncomeFileTest, AMissingListIsCreatedWithItsOneRow) {
  // Without INTERREN, the write creates it with a single character field TEXTO, 40 wide, and lists
  // its file there.
  fs::remove(path("INTERREN.DBF"));
  app::test::Station& st = prepared({});
  ASSERT_EQ(write(st, income_pages_with({})), Written::kYes);
  xb::Table t = xb::Table::open(path("INTERREN.DBF"), xb::OpenMode::shared);
  ASSERT_EQ(t.field_count(), 1);
  EXPECT_EQ(t.field(1).name, "TEXTO");
  EXPECT_EQ(t.field(1).type, 'C');
  EXPECT_EQ(t.field(1).width, 40);
  t.close();
  EXPECT_EQ(listed(), std::vector<std::string>{"\\AEAT\\100\\100005_1.REN"});
}

}  // namespace

// The readable sources of the shipped files: what each line may say, the errors
// a wrong line gives (file and line), and a build that fails writes nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/data/screen_texts.hpp"
#include "app/data/shipped_data.hpp"
#include "app/data/table_layouts.hpp"
#include "support/shipped_files.hpp"
#include "support/temp_dir.hpp"
#include "xbase/dbf/table.hpp"

namespace {

namespace fs = std::filesystem;
using test_support::TempDir;

// Each problem becomes one "file:line: message" line, so a failed assertion prints every problem
// found, not only the first.
std::string joined(const std::vector<app::SourceProblem>& problems) {
  std::string s;
  for (const auto& p : problems) s += p.file + ":" + std::to_string(p.line) + ": " + p.message + "\n";
  return s;
}

// ---- Field lists ---------------------------------------------------------------------

TEST(FieldListSource, ReadsFieldsCommentsAndPositionChecks) {
  std::vector<app::SourceProblem> problems;
  // The parser appends to the problem list and still returns the fields it could read. Comment
  // lines, blank lines, trailing "#" comments and a CRLF ending are all accepted. A line "@ n"
  // checks that the next field is field n: "@ 1" holds before CLAVE, but "@2" comes after VALOR,
  // which is already field 2, so it is refused.
  const app::FieldList list = app::parse_field_list(
      "# a table\n"
      "\n"
      "@ 1\n"
      "CLAVE  C 2      # the key\n"
      "VALOR  N 13 2\r\n"
      "@2\n"  // wrong: VALOR was field 2
      "FECHA  D 8 0\n",
      "t.fields", problems);
  // A failed position check costs nothing but its own problem: FECHA after it is still read as the
  // third field.
  ASSERT_EQ(problems.size(), 1u) << joined(problems);
  EXPECT_EQ(problems[0].line, 6);
  EXPECT_NE(problems[0].message.find("the next field is field 3"), std::string::npos);
  ASSERT_EQ(list.fields.size(), 3u);
  EXPECT_EQ(list.fields[1].name, "VALOR");
  EXPECT_EQ(list.fields[1].type, 'N');
  EXPECT_EQ(list.fields[1].width, 13);
  EXPECT_EQ(list.fields[1].decimals, 2);
  // lines holds the source line of each field, in field order. Comments, blanks and position lines
  // have no entry, so an error found later in a field can point back to its line.
  EXPECT_EQ(list.lines, (std::vector<int>{4, 5, 7}));
}

TEST(FieldListSource, RefusesFieldsATableCannotHold) {
  const struct {
    const char* line;
    const char* says;
  } cases[] = {
      {"clave C 2", "upper-case"},          {"CLAVEDEMASIADO C 2", "upper-case"},
      {"CLAVE X 2", "none of C, N, D, L"},  {"CLAVE C 255", "1 to 254"},
      {"CLAVE C 0", "1 to 254"},            {"VALOR N 21", "1 to 20"},
      {"VALOR N 4 3", "0 to 2 decimals"},   {"FECHA D 6", "8 wide"},
      {"SI L 2", "1 wide"},                 {"CLAVE C", "NAME TYPE WIDTH"},
      {"CLAVE C dos", "whole numbers"},     {"@ x", "position line"},
  };
  for (const auto& c : cases) {
    std::vector<app::SourceProblem> problems;
    app::parse_field_list(std::string("A C 1\n") + c.line + "\n", "t.fields", problems);
    ASSERT_EQ(problems.size(), 1u) << c.line;
    EXPECT_EQ(problems[0].line, 2) << c.line;
    EXPECT_NE(problems[0].message.find(c.says), std::string::npos) << c.line << " -> " << problems[0].message;
  }
  // A name used a second time gives one problem, not one for each use.
  std::vector<app::SourceProblem> problems;
  app::parse_field_list("A C 1\nA N 2\n", "t.fields", problems);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].message.find("used twice"), std::string::npos);
}

// ---- Screen texts --------------------------------------------------------------------

TEST(ScreenTextSource, RecordsAndBlankRunsInOrderMadeCodePage850) {
  // A record line is a two-character key, "|" and the text, with the text converted from UTF-8 to
  // code page 850. "@blank "CC" n" adds n records with that key and empty text. The comment and
  // the blank line add nothing, which gives 1 + 2 + 1 = 4 records.
  std::vector<app::SourceProblem> problems;
  const app::ScreenTextSource src = app::parse_screen_texts(
      "# comment\n"
      "1 |T\xC3\x8DTULO \xE2\x94\x80 CATALU\xC3\x91" "A\n"  // "TÍTULO ─ CATALUÑA"
      "@blank \"1 \" 2\n"
      "\n"
      "ca|  sangrado  \n",
      "t.txt", problems);
  ASSERT_TRUE(problems.empty()) << joined(problems);
  ASSERT_EQ(src.records.size(), 4u);
  EXPECT_EQ(src.records[0].clave, "1 ");
  EXPECT_EQ(src.records[0].texto, "T\xD6TULO \xC4 CATALU\xA5" "A");  // Í D6, ─ C4, Ñ A5
  EXPECT_EQ(src.records[1].clave, "1 ");
  EXPECT_EQ(src.records[2].texto, "");
  // Only the key and "|" are taken off; blanks on either side of the text stay.
  EXPECT_EQ(src.records[3].texto, "  sangrado  ");  // the text as written, blanks included
  // Both records made by "@blank" carry that directive's line, 3.
  EXPECT_EQ(src.lines, (std::vector<int>{2, 3, 3, 5}));
}

// The cases cover a key that is not two characters wide, a character code page 850 lacks, a tab,
// broken UTF-8, an unquoted key, a count of zero, a three-character key and a misspelt directive.
// The text after "|" is kept as written, so a tab inside it is refused.
TEST(ScreenTextSource, RefusesLinesThatAreNoRecords) {
  const struct {
    const char* line;
    const char* says;
  } cases[] = {
      {"1 texto", "a record line is CC|text"},
      {"1|texto", "a record line is CC|text"},
      {"1 |precio 5 \xE2\x82\xAC", "code page 850 lacks"},  // the euro sign
      {"1 |a\tb", "control character"},
      {"1 |\xC3(", "not valid UTF-8"},
      {"@blank 1 3", "@blank \"CC\" n"},
      {"@blank \"1 \" 0", "@blank \"CC\" n"},
      {"@blank \"abc\" 2", "two plain characters"},
      {"@blanco \"1 \" 2", "@blank \"CC\" n"},
  };
  for (const auto& c : cases) {
    std::vector<app::SourceProblem> problems;
    app::parse_screen_texts(std::string("A |ok\n") + c.line + "\n", "t.txt", problems);
    ASSERT_EQ(problems.size(), 1u) << c.line;
    EXPECT_EQ(problems[0].file, "t.txt");
    EXPECT_EQ(problems[0].line, 2) << c.line;
    EXPECT_NE(problems[0].message.find(c.says), std::string::npos) << c.line << " -> " << problems[0].message;
  }
}

// A valid table for check_screen_texts: the 16 fixed records and every page.
std::vector<app::ScreenText> minimal_table() {
  // The 16 fixed records have the blank key "  ". After them come, for each page in kScreenPages
  // and in that order, as many records with the page's key as the page declares. Record 1 ends in
  // "  0" at positions 61 to 63, a form the check accepts; " x1" is refused below.
  std::vector<app::ScreenText> t(16, {"  ", ""});
  t[0].texto = std::string(60, ' ') + "  0";
  for (const app::ScreenPage& p : app::kScreenPages)
    for (int i = 0; i < p.records; ++i) t.push_back({std::string(p.clave), ""});
  return t;
}

TEST(ScreenTextCheck, AMinimalTableIsAccepted) { EXPECT_TRUE(app::check_screen_texts(minimal_table()).empty()); }

TEST(ScreenTextCheck, FindsWhatWouldMisleadTheReaders) {
  // Problems are rendered as "record: message". Record numbers count from 1, so index 16 is
  // reported as record 17.
  auto problems_of = [](std::vector<app::ScreenText> t) {
    std::string s;
    for (const app::TextProblem& p : app::check_screen_texts(t))
      s += std::to_string(p.record) + ": " + p.message + "\n";
    return s;
  };
  const std::size_t first_page = 16;  // index of the first page record ("0 ")
  {
    auto t = minimal_table();
    // Removing the first page record leaves page "0 " with 17 records, one fewer than the 18 its
    // readers step over. The run is now short, even though no key is out of order.
    t.erase(t.begin() + static_cast<std::ptrdiff_t>(first_page));  // "0 " one record short
    EXPECT_NE(problems_of(t).find("page \"0 \" (income-tax section menu) has 17 records; its readers step over 18"),
              std::string::npos)
        << problems_of(t);
  }
  {
    auto t = minimal_table();
    // A key may occur in only one run. A second "0 " after other pages is reported, even though
    // the first run is complete.
    t.push_back({"0 ", ""});  // "0 " again at the end: two runs
    EXPECT_NE(problems_of(t).find("continues here after other pages"), std::string::npos);
  }
  {
    auto t = minimal_table();
    t.push_back({"ZZ", ""});
    EXPECT_NE(problems_of(t).find("\"ZZ\" is no page"), std::string::npos);
  }
  {
    auto t = minimal_table();
    // Too wide a text is reported on the record that holds it, here 17, with the width found.
    t[first_page].texto = std::string(79, 'x');
    EXPECT_NE(problems_of(t).find("17: the text is 79 characters wide"), std::string::npos) << problems_of(t);
  }
  {
    auto t = minimal_table();
    // The key "0 " sorts after the blank keys of records 2 to 16. One change therefore gives two
    // problems: a fixed record with the wrong key, and a key order that fails.
    t[0].clave = "0 ";  // record 1 no longer first in key order, nor a fixed record
    const std::string p = problems_of(t);
    EXPECT_NE(p.find("1: fixed record 1 has the key \"0 \""), std::string::npos) << p;
    EXPECT_NE(p.find("sorts before record 1's key"), std::string::npos) << p;
  }
  {
    auto t = minimal_table();
    t[0].texto = std::string(60, ' ') + " x1";
    // "CONCEPTO" plus 22 blanks fills positions 1 to 30. That puts "*+" at 31 and 32 and "    60.0
    // " at 33 to 42, and the check refuses both of those places in record 2.
    t[1].texto = "CONCEPTO" + std::string(22, ' ') + "*+" + "    60.0  ";
    const std::string p = problems_of(t);
    EXPECT_NE(p.find("1: positions 61-63 of record 1 hold \" x1\""), std::string::npos) << p;
    EXPECT_NE(p.find("2: invoice concept 2: position 31 holds '*'"), std::string::npos) << p;
    EXPECT_NE(p.find("2: invoice concept 2: positions 33-42"), std::string::npos) << p;
  }
  {
    // With fewer records than the fixed part needs, the check reports the shortfall.
    std::vector<app::ScreenText> t(5, {"  ", ""});
    EXPECT_NE(problems_of(t).find("the fixed records need 16"), std::string::npos);
  }
}

// ---- Settings ----------------------------------------------------------------------

TEST(SettingsSource, ReadsEveryTypeWithPaddingAndEscapes) {
  std::vector<app::SourceProblem> problems;
  const xb::MemVars vars = app::parse_settings(
      "# settings\n"
      "MMEMAVISO  C   \"\\x07\"        # the bell\n"
      "MMEMDIRWIN C20 \"C:\\\\WIN \\\"X\\\"\"\n"
      "MMEMLINEA1 C5  \"Año\"\n"
      "MMEMPAGINA N   72\n"
      "MMEMTASA   N   0.50\n"
      "MMEMFECHA  D   \"\"\n"
      "MMEMDIA    D   \"31-12-2015\"\n"
      "MMEMSI     L   T\n",
      "m.txt", problems);
  ASSERT_TRUE(problems.empty()) << joined(problems);
  EXPECT_EQ(*vars.text("MMEMAVISO"), "\x07");
  EXPECT_EQ(*vars.text("MMEMDIRWIN"), "C:\\WIN \"X\"" + std::string(10, ' '));
  EXPECT_EQ(*vars.text("MMEMLINEA1"), "A\xA4o  ");  // ñ is A4 in code page 850
  EXPECT_EQ(*vars.number("MMEMPAGINA"), xb::Decimal(72));
  EXPECT_EQ(*vars.number("MMEMTASA"), *xb::Decimal::parse("0.5"));
  EXPECT_TRUE(vars.date("MMEMFECHA")->empty());
  EXPECT_EQ(*vars.date("MMEMDIA"), xb::Date::from_ymd(2015, 12, 31));
  EXPECT_TRUE(*vars.logical("MMEMSI"));
  // In the order of the file.
  EXPECT_EQ(vars.begin()->name, "MMEMAVISO");
}

// Every case follows "MMEMA C "a"", so the last case repeats that name and must be reported as set
// twice. Dates are checked as real calendar days, so 31-02-2015 is refused.
TEST(SettingsSource, RefusesWhatTheFileCannotHold) {
  const struct {
    const char* line;
    const char* says;
  } cases[] = {
      {"MNUMERO C \"x\"", "a setting's name is MMEM"},
      {"MMEMX C x", "double quotes"},
      {"MMEMX C \"C:\\WIN\"", "unknown escape \\W"},
      {"MMEMX C \"abc", "no closing"},
      {"MMEMX C2 \"abc\"", "wider than 2"},
      {"MMEMX C0 \"\"", "neither C nor C followed by a width"},
      {"MMEMX N doce", "not a number"},
      {"MMEMX N 12 13", "after the value"},
      {"MMEMX D \"31-02-2015\"", "no date dd-mm-yyyy"},
      {"MMEMX L S", "T or F"},
      {"MMEMX Q \"a\"", "none of C, C<width>, N, D, L"},
      {"MMEMX C \"\xE2\x82\xAC\"", "code page 850 lacks"},
      {"MMEMA C \"b\"", "set twice"},
  };
  for (const auto& c : cases) {
    std::vector<app::SourceProblem> problems;
    app::parse_settings(std::string("MMEMA C \"a\"\n") + c.line + "\n", "m.txt", problems);
    ASSERT_EQ(problems.size(), 1u) << c.line;
    EXPECT_EQ(problems[0].line, 2) << c.line;
    EXPECT_NE(problems[0].message.find(c.says), std::string::npos) << c.line << " -> " << problems[0].message;
  }
}

// ---- Layout checks ----------------------------------------------------------------------

TEST(LayoutCheck, NamesTheFieldThatIsOutOfPlace) {
  std::vector<xb::FieldDesc> fields;
  // The table has 54 one-wide character fields. The layout wants VALOR1 at field 11 as N with 2
  // decimals, at least 13 wide, and fields up to 55, so both the type and the count fail.
  for (int n = 1; n <= 54; ++n) fields.push_back({"F" + std::to_string(n), 'C', 1, 0});
  const std::vector<app::LayoutProblem> problems = app::check_renta15_layout(fields);
  ASSERT_FALSE(problems.empty());
  bool field_11 = false;
  for (const auto& p : problems)
    if (p.field == 11 && p.message.find("need VALOR1 N,2 (at least 13 wide)") != std::string::npos) field_11 = true;
  EXPECT_TRUE(field_11);
  // The field count is checked first. It is reported against field 0, not against a field number.
  EXPECT_EQ(problems.front().field, 0);  // 54 fields: too few for VALOR45
  EXPECT_NE(problems.front().message.find("fields 11 to 55"), std::string::npos);
}

// ---- Building ------------------------------------------------------------------------

// A copy of the real sources to spoil.
class BuildFromSources : public ::testing::Test {
 protected:
  // Each test gets its own copy of every real source in src_, which it may spoil without touching
  // the originals.
  void SetUp() override {
    for (const auto& entry : fs::directory_iterator(test_support::data_sources_dir()))
      fs::copy_file(entry.path(), src_.file(entry.path().filename().string()));
  }
  void append(const std::string& name, const std::string& text) {
    std::ofstream(src_.file(name), std::ios::app) << text;
  }
  // The first occurrence of from is replaced. The assertion stops the test if the text is not
  // there, so a changed source cannot go unspoilt without notice.
  void replace_line(const std::string& name, const std::string& from, const std::string& to) {
    std::string text = test_support::read_bytes(src_.file(name));
    const std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
    test_support::write_bytes(src_.file(name), text);
  }

  TempDir src_;
  TempDir out_;
};

TEST_F(BuildFromSources, AWrongSourceLeavesTheEarlierFilesAndSaysWhere) {
  // A good build comes first, and the bytes of each shipped file are kept to compare after the
  // failed build.
  app::build_shipped_data(src_.path(), out_.path());
  std::vector<std::string> before;
  for (const std::string& f : app::shipped_files()) before.push_back(test_support::read_bytes(out_.file(f)));

  // One record too many on page "fa" (the last line of the file), a bad setting.
  append("rentexto.txt", "fa|una linea de mas\n");
  // The two faults sit in two files, so the expected error must gather problems from both before
  // giving up.
  replace_line("renmemor.txt", "MMEMPAGINA  N    72", "MMEMPAGINA  N    setenta");
  try {
    app::build_shipped_data(src_.path(), out_.path());
    FAIL() << "built from wrong sources";
  } catch (const app::DataSourceError& e) {
    const std::string what = e.what();
    EXPECT_NE(what.find("rentexto.txt:"), std::string::npos) << what;
    EXPECT_NE(what.find("page \"fa\" (invoice screen) has 19 records; its readers step over 18"), std::string::npos)
        << what;
    EXPECT_NE(what.find("renmemor.txt:"), std::string::npos) << what;
    EXPECT_NE(what.find("MMEMPAGINA: \"setenta\" is not a number"), std::string::npos) << what;
    // Exactly two problems: each bad source reports only its own fault.
    EXPECT_EQ(e.problems().size(), 2u) << what;
  }
  // The failed build leaves every earlier output byte for byte. It also adds nothing to the
  // directory, not even a leftover file.
  for (std::size_t i = 0; i < before.size(); ++i)
    EXPECT_EQ(test_support::read_bytes(out_.file(app::shipped_files()[i])), before[i]) << app::shipped_files()[i];
  EXPECT_EQ(std::distance(fs::directory_iterator(out_.path()), fs::directory_iterator()),
            static_cast<std::ptrdiff_t>(app::shipped_files().size()))
      << "nothing but the shipped files";
}

TEST_F(BuildFromSources, LayoutProblemsPointAtTheSourceLine) {
  // Only the decimals change, 2 to 0. The layout check then refuses field 11, and its problem must
  // carry the source file and line of VALOR1 in renta15.fields.
  replace_line("renta15.fields", "VALOR1     N  13 2", "VALOR1     N  13 0");
  try {
    app::build_shipped_data(src_.path(), out_.path());
    FAIL() << "built a wrong layout";
  } catch (const app::DataSourceError& e) {
    ASSERT_EQ(e.problems().size(), 1u) << e.what();
    const app::SourceProblem& p = e.problems()[0];
    std::ifstream in(p.file);
    std::string line;
    // The test reads the file named in the problem up to the reported line. That line must be the
    // VALOR1 line.
    for (int i = 0; i < p.line; ++i) std::getline(in, line);
    EXPECT_EQ(line.substr(0, 6), "VALOR1") << e.what();
    EXPECT_NE(p.message.find("field 11 is VALOR1 N 13"), std::string::npos) << p.message;
  }
  // A build that fails writes nothing, so the output directory stays empty.
  EXPECT_TRUE(fs::is_empty(out_.path()));
}

TEST_F(BuildFromSources, RateRowsAreWrittenInTheirOrder) {
  // The rate source is replaced by two "|"-separated rows in which empty columns are allowed. The
  // build writes into a subdirectory that does not exist yet.
  test_support::write_bytes(src_.file("rentabla.txt"),
                            "# two rows\n"
                            "3 |721.2 |12500.00|PERSONAL ASAL.|PERSONAL NO AS.|||||  |1500.50|2000|||||\n"
                            "7 |      |0|||||||      |0.26|0.13|||||\n");
  app::build_shipped_data(src_.path(), out_.path() + "/nueva");
  xb::Table t = xb::Table::open(out_.path() + "/nueva/RENTABLA.DBF", xb::OpenMode::shared);
  ASSERT_EQ(t.record_count(), 2u);
  t.go_to(1);
  EXPECT_EQ(t.text("CLAVE"), "3 ");
  EXPECT_EQ(t.text("IAE"), "721.2 ");
  EXPECT_EQ(t.number("EXCESO"), *xb::Decimal::parse("12500"));
  // Fields can be read by name or by number, counting from 1. Character fields come back padded
  // with blanks to their width, here 15.
  EXPECT_EQ(t.text(4), "PERSONAL ASAL. ");
  // raw gives the stored bytes: a number right-aligned in its width with its two decimals, "
  // 1500.50".
  EXPECT_EQ(t.raw(11), "  1500.50");
  EXPECT_EQ(t.number(12), xb::Decimal(2000));
  t.go_to(2);
  EXPECT_EQ(t.raw(11), "     0.26");

  // A row appended after good rows is refused just the same, and the whole build throws.
  append("rentabla.txt", "7 |x|0\n");
  EXPECT_THROW(app::build_shipped_data(src_.path(), out_.path()), app::DataSourceError);
}

TEST_F(BuildFromSources, AMissingSourceIsNamed) {
  // With one source gone, the error names that file and says it cannot be read.
  fs::remove(src_.file("renmemor.txt"));
  try {
    app::build_shipped_data(src_.path(), out_.path());
    FAIL();
  } catch (const app::DataSourceError& e) {
    EXPECT_NE(std::string(e.what()).find("renmemor.txt: cannot be read"), std::string::npos) << e.what();
  }
}

}  // namespace

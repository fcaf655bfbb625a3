/*
 * Pins down the variable file format byte for byte, along with the code around it. encode_mem
 * turns a MemVars list into records, each a 32-byte header followed by its value, and ends the
 * data with a single 0x1A. decode_mem reads them back, keeping only names that start with a given
 * prefix; it refuses corrupt data with the record number, its byte offset and the fault. MemVars
 * checks names, keeps insertion order, overwrites in place, filters by wildcard and merges another
 * list over defaults. save_mem_file, write_mem_file and read_mem_file apply this to files, and
 * several tests rebuild expected files from golden() entries by their position.
 */
#include "xbase/mem/mem_file.hpp"

#include "support/temp_dir.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace xb {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// Bytes from a list of values, for fixtures written byte by byte.
std::string b(std::initializer_list<int> bytes) {
  // Each int is cast to char, so fixtures pass byte values from 0 to 255.
  std::string s;
  for (int v : bytes) s.push_back(static_cast<char>(v));
  return s;
}

// A 32-byte record header as the layout describes it: the name zero-padded in
// bytes 0-10, the type in 11, bytes 16 and 17, zeros elsewhere.
std::string header(std::string_view name, int type, int b16, int b17) {
  // Starting from 32 zero bytes leaves the name padding and all other bytes zero. Byte 16 is a
  // text's length counting its closing zero, with byte 17 as the high byte; for numbers the two
  // bytes are width and decimals. An 11-character name fills bytes 0-10 with no zero left.
  std::string h(32, '\0');
  h.replace(0, name.size(), name);
  h[11] = static_cast<char>(type);
  h[16] = static_cast<char>(b16);
  h[17] = static_cast<char>(b17);
  return h;
}

// Takes day, month, year and reorders them for from_ymd, so fixtures read like their labels.
Date dmy(int d, int m, int y) { return Date::from_ymd(y, m, d); }

// ---- the layout, byte for byte ----

struct Golden {
  const char* what;
  MemVar var;
  // A record without the closing 0x1A, which each test appends itself.
  std::string bytes;
};

// Built on first call and kept as a static. Tests refer to entries by position: 0 is the
// spelled-out text, 2 the RENTA14 text and 9 the date, so reordering the list changes those tests.
const std::vector<Golden>& golden() {
  static const std::vector<Golden> g = {
      {"text, spelled out in full",
       {"MMEMABANDO", "-"},
       b({0x4d, 0x4d, 0x45, 0x4d, 0x41, 0x42, 0x41, 0x4e, 0x44, 0x4f, 0x00, 0xc3, 0x00, 0x00,
          0x00, 0x00, 0x02, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x2d, 0x00})},
      {"empty text", {"MMEM3BLO2", ""}, header("MMEM3BLO2", 0xC3, 0x01, 0x00) + b({0x00})},
      {"text", {"MMEMDIRANT", "RENTA14"}, header("MMEMDIRANT", 0xC3, 0x08, 0x00) + "RENTA14" + b({0})},
      {"text kept at its full width",
       {"MMEMDIRWIN", "C:\\WINDOWS\\NOTEPAD                     "},
       header("MMEMDIRWIN", 0xC3, 0x28, 0x00) + "C:\\WINDOWS\\NOTEPAD                     " + b({0})},
      {"text of code page 850 bytes",
       {"MMEMLUGAR", "La Coru\xA4" "a"},
       header("MMEMLUGAR", 0xC3, 0x0A, 0x00) + "La Coru\xA4" "a" + b({0})},
      {"integral number: width 10, no decimals",
       {"MMEMPAGINA", 72},
       header("MMEMPAGINA", 0xCE, 0x0A, 0x00) + b({0, 0, 0, 0, 0, 0, 0x52, 0x40})},
      {"one", {"MMEMCURSOR", 1}, header("MMEMCURSOR", 0xCE, 0x0A, 0x00) + b({0, 0, 0, 0, 0, 0, 0xf0, 0x3f})},
      {"number with decimals: width 10, 2 decimals",
       {"MMEMRET", *Decimal::parse("21.5")},
       header("MMEMRET", 0xCE, 0x0A, 0x02) + b({0, 0, 0, 0, 0, 0x80, 0x35, 0x40})},
      {"negative number with two decimals",
       {"MMEMIVA", *Decimal::parse("-0.25")},
       header("MMEMIVA", 0xCE, 0x0A, 0x02) + b({0, 0, 0, 0, 0, 0, 0xd0, 0xbf})},
      {"date 31-12-2015 = day 2457388",
       {"MMEMFECHA", dmy(31, 12, 2015)},
       header("MMEMFECHA", 0xC4, 0x01, 0x00) + b({0x00, 0x00, 0x00, 0x00, 0x96, 0xbf, 0x42, 0x41})},
      {"empty date = day 0", {"MMEMFEC0", Date()}, header("MMEMFEC0", 0xC4, 0x01, 0x00) + std::string(8, '\0')},
      {"logical", {"MMEMSI", true}, header("MMEMSI", 0xCC, 0x01, 0x00) + b({0x01})},
  };
  return g;
}

// Each entry alone must encode to its bytes plus 0x1A and decode back equal. A text record is 32
// header bytes plus length bytes: '-' has length 2, giving 34 bytes, and '' has length 1, giving
// 33. 1-1-2015 as day 2457024 is 364 days before the 2457388 used for 31-12-2015.
TEST(MemLayout, EachValueByteForByte) {
  for (const Golden& g : golden()) {
    SCOPED_TRACE(g.what);
    MemVars one;
    one.set(g.var.name, g.var.value);
    EXPECT_EQ(encode_mem(one), g.bytes + b({0x1A}));
    EXPECT_EQ(decode_mem(g.bytes + b({0x1A}), "MMEM"), one);
  }
  EXPECT_EQ(golden()[0].bytes.size(), 34u);
  EXPECT_EQ(golden()[1].bytes.size(), 33u);
  EXPECT_EQ(dmy(1, 1, 2015).jdn(), 2457024);
}

// Records follow one another with no padding, in insertion order, and decoding keeps file order.
// An empty list encodes to the single 0x1A.
TEST(MemLayout, WholeFileInOrderClosedBy1A) {
  MemVars all;
  std::string file;
  for (const Golden& g : golden()) {
    all.set(g.var.name, g.var.value);
    file += g.bytes;
  }
  file += b({0x1A});
  EXPECT_EQ(encode_mem(all), file);
  MemVars back = decode_mem(file, "MMEM");
  EXPECT_EQ(back, all);
  EXPECT_EQ(back.begin()->name, "MMEMABANDO");
  EXPECT_EQ(encode_mem(MemVars()), b({0x1A}));
}

// What other writers put in a file, and a reader must take.
TEST(MemRead, ToleratesWhatOtherWritersLeave) {
  std::string text = header("MMEMLENGU", 0xC3, 2, 0) + "C" + b({0});
  // Reserved bytes not zero, bytes after the name's zero, a width and
  // decimals that do not fit the value (readers ignore them).
  std::string num = header("MMEMNUMERO", 0xCE, 5, 0) + b({0, 0, 0, 0, 0, 0x88, 0xc3, 0x40});
  // Bytes 12 and 20 lie outside the name, the type and bytes 16-17, so setting them must not
  // change the value read.
  num[12] = '\x7f';
  num[20] = '\x01';
  // This date record's 9 and 9 in bytes 16-17 are ignored as well.
  std::string date = header("MMEMFECHA", 0xC4, 9, 9) + b({0, 0, 0, 0, 0x96, 0xbf, 0x42, 0x41});
  date[9] = 'Z';
  date[8] = '\0';  // name "MMEMFECH", then garbage before byte 10
  // A logical byte of 2, neither 0 nor 1, still reads as true.
  std::string flag = header("MMEMOK", 0xCC, 1, 0) + b({0x02});

  // The reader takes the end of the data in place of a closing 0x1A.
  MemVars v = decode_mem(text + num + date + flag, "MMEM");  // no final 1A
  EXPECT_EQ(*v.text("MMEMLENGU"), "C");
  EXPECT_EQ(*v.number("MMEMNUMERO"), Decimal(10000));
  EXPECT_EQ(*v.date("MMEMFECH"), dmy(31, 12, 2015));
  EXPECT_TRUE(*v.logical("MMEMOK"));

  // Bytes after the 1A are not records.
  EXPECT_EQ(decode_mem(text + b({0x1A}) + "junk", "MMEM").size(), 1u);
}

// Filtering by prefix comes before a value is checked: MLONG's NaN is skipped under 'MMEM'. With
// an empty prefix every name is taken, so the NaN is read and refused.
TEST(MemRead, HandsBackOnlyNamesOfThePrefix) {
  // A later record of a name wins; other names are skipped even when their
  // value would be refused (a NaN number).
  std::string file = header("MLONG", 0xCE, 10, 0) + b({0, 0, 0, 0, 0, 0, 0xf8, 0x7f}) +
                     header("MMEMLENGU", 0xC3, 2, 0) + "E" + b({0}) +
                     header("XMMEM", 0xC3, 2, 0) + "X" + b({0}) +
                     header("MMEMLENGU", 0xC3, 2, 0) + "G" + b({0}) + b({0x1A});
  MemVars v = decode_mem(file, "MMEM");
  ASSERT_EQ(v.size(), 1u);
  EXPECT_EQ(*v.text("MMEMLENGU"), "G");
  EXPECT_THROW(decode_mem(file, ""), MemError);  // all names: the NaN is refused
}

TEST(MemRead, RefusesACorruptFileSayingWhereAndWhat) {
  const std::string ok = header("MMEMA", 0xC3, 2, 0) + "-" + b({0});  // 34 bytes
  struct Case {
    const char* what;
    std::string bytes;
    std::size_t offset;
    const char* message;
  };
  // Records are counted from 1, and offset() is where the bad record starts. Example: after the
  // 34-byte ok record, the next header starts at byte 34; its 8-byte text needs bytes 66-73, but
  // the data is 34+32+4 = 70 bytes. A length of 0x02 with high byte 0x01 is 2 + 256 = 258. The
  // type byte is shown in hex: 'C' is 0x43.
  const Case cases[] = {
      {"header cut off", ok + std::string(10, 'M'), 34,
       "record 2 at byte 34: the file ends inside the 32-byte record header (10 bytes left)"},
      {"text runs past the end", ok + header("MMEMB", 0xC3, 0x08, 0) + "RENT", 34,
       "record 2 (MMEMB) at byte 34: its value of 8 bytes runs past the end of the file (70 bytes)"},
      {"text length in the high byte", header("MMEMB", 0xC3, 0x02, 0x01) + "-" + b({0, 0x1A}), 0,
       "value of 258 bytes runs past the end"},
      {"number cut off", header("MMEMN", 0xCE, 10, 0) + b({0, 0, 0, 0}), 0, "value of 8 bytes"},
      {"logical missing", ok + header("MMEML", 0xCC, 1, 0), 34, "value of 1 bytes"},
      {"type without its high bit", header("MMEMA", 'C', 2, 0) + "-" + b({0}), 0,
       "record 1 (MMEMA) at byte 0: unknown type byte 43"},
      {"lower-case name", ok + header("mmemb", 0xC3, 2, 0) + "-" + b({0}), 34,
       "\"mmemb\" is not a variable name"},
      {"control byte in the name", header("MM\x07M", 0xC3, 2, 0) + "-" + b({0}), 0, "\"MM<07>M\""},
      {"empty name", header("", 0xC3, 2, 0) + "-" + b({0}), 0, "\"\" is not a variable name"},
      {"name of 11 characters", header("MMEMABCDEFG", 0xC3, 2, 0) + "-" + b({0}), 0,
       "not closed by a zero byte within its 11 bytes"},
      {"text length 0", header("MMEMA", 0xC3, 0, 0) + b({0x1A}), 0, "text length of 0"},
      {"text without its zero", header("MMEMA", 0xC3, 2, 0) + "-+" + b({0x1A}), 0,
       "the text is not closed by a zero byte"},
      {"number NaN", header("MMEMN", 0xCE, 10, 0) + b({0, 0, 0, 0, 0, 0, 0xf8, 0x7f}), 0,
       "the number is not finite or out of range"},
      {"number 1e300", header("MMEMN", 0xCE, 10, 0) + b({0x9c, 0x75, 0x88, 0x3c, 0xe4, 0x37, 0x7e, 0x7e}), 0,
       "out of range"},
      {"half a day", header("MMEMF", 0xC4, 1, 0) + b({0, 0, 0, 0x40, 0x96, 0xbf, 0x42, 0x41}), 0,
       "the date is not a day number from 0 to 5373484"},
      {"negative day", header("MMEMF", 0xC4, 1, 0) + b({0, 0, 0, 0, 0, 0, 0xf0, 0xbf}), 0,
       "the date is not a day number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      decode_mem(c.bytes, "MMEM");
      ADD_FAILURE() << "accepted";
    } catch (const MemError& e) {
      EXPECT_THAT(e.what(), HasSubstr(c.message));
      EXPECT_EQ(e.offset(), c.offset);
    }
  }
}

TEST(MemRead, NumbersComeBackAsTheirDecimals) {
  // 0.1 + 0.2 as a double is 0.30000000000000004; the reader keeps 9 decimals.
  MemVars v = decode_mem(header("MMEMX", 0xCE, 12, 1) + b({0x34, 0x33, 0x33, 0x33, 0x33, 0x33, 0xd3, 0x3f}),
                         "MMEM");
  // The reader keeps at most 9 decimals, so the noise of the double is dropped; 0.185 and -9999.99
  // must then survive a round trip exactly.
  EXPECT_EQ(v.number("MMEMX")->to_string(), "0.3");
  MemVars w;
  w.set("MMEMY", *Decimal::parse("0.185"));
  w.set("MMEMZ", *Decimal::parse("-9999.99"));
  EXPECT_EQ(decode_mem(encode_mem(w), ""), w);
}

// Bytes 16-17 hold the length plus the closing zero, so 65534 characters + 1 = 65535 (FF FF) is
// the most that fits, and 65535 characters are refused. A number of 10^18 is refused as well.
TEST(MemWrite, RefusesValuesTheFormatCannotHold) {
  MemVars long_text;
  long_text.set("MMEMT", std::string(65535, 'x'));
  EXPECT_THROW(encode_mem(long_text), MemError);
  long_text.set("MMEMT", std::string(65534, 'x'));  // the longest: length FF FF
  EXPECT_EQ(encode_mem(long_text).substr(16, 2), b({0xFF, 0xFF}));

  MemVars big;
  big.set("MMEMN", Decimal(1000000000000000000LL));
  EXPECT_THROW(encode_mem(big), MemError);
}

// ---- the variable list ----

TEST(MemVarsList, NamesAreCheckedAndKeptInOrder) {
  MemVars v;
  // Each bad name breaks one rule: it is empty, lower case, 11 characters long, starts with a
  // digit, holds a space or holds a byte above 127. '_M9' shows that a leading underscore is
  // allowed.
  for (const char* bad : {"", "mmem", "MMEMLINEA10", "1BLO", "MM EM", "MMEM\xA5"})
    EXPECT_THROW(v.set(bad, "x"), MemError) << bad;
  v.set("MMEMA", "1");
  v.set("_M9", 2);
  v.set("MMEMA", true);  // overwritten in place, type and all
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(v.begin()->name, "MMEMA");
  // The typed getters return null when the stored type differs; MMEMA is now logical, so text()
  // gives nullptr.
  EXPECT_EQ(v.text("MMEMA"), nullptr);
  EXPECT_TRUE(*v.logical("MMEMA"));
  EXPECT_EQ(mem_type(*v.find("_M9")), 'N');
  EXPECT_TRUE(v.erase("_M9"));
  EXPECT_FALSE(v.erase("_M9"));
}

// '*' matches any run of characters, including none, and '?' exactly one. The whole name must
// match, so 'MMEM*' rejects 'XMMEM'. 'A*B*C' fails on 'ACB' because no C follows a B.
TEST(MemVarsList, WildcardPatterns) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  };
  const Case cases[] = {
      {"MMEM*", "MMEMLENGU", true}, {"MMEM*", "MMEM", true},     {"MMEM*", "MLONG", false},
      {"MMEM*", "XMMEM", false},    {"M?EM*", "MXEMA", true},    {"*BLO2", "MMEM3BLO2", true},
      {"*BLO2", "MMEM3BLO1", false}, {"A*B*C", "AXBYBZC", true}, {"A*B*C", "AXBYC", true},
      {"A*B*C", "ACB", false},      {"*", "", true},             {"?", "", false},
  };
  for (const Case& c : cases) EXPECT_EQ(mem_name_like(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

// merge() adds or replaces the file's variables and removes none, so defaults missing from the
// file survive; set() after merge() then overrides the file.
TEST(MemVarsList, RestoreIsAdditive) {
  MemVars settings;  // defaults given before the restore
  settings.set("MMEMLENGU", "E");
  settings.set("MMEMDIRANT", "-");
  settings.set("MLONG", 66);
  MemVars file;
  file.set("MMEMDIRANT", "RENTA13");
  file.set("MMEMPAGINA", 72);
  settings.merge(file);
  EXPECT_EQ(*settings.text("MMEMLENGU"), "E");  // absent from the file: the default stays
  EXPECT_EQ(*settings.text("MMEMDIRANT"), "RENTA13");
  EXPECT_EQ(*settings.number("MMEMPAGINA"), Decimal(72));
  EXPECT_EQ(*settings.number("MLONG"), Decimal(66));
  settings.set("MMEMDIRANT", "RENTA14");  // a forced value applied after the restore wins
  EXPECT_EQ(*settings.text("MMEMDIRANT"), "RENTA14");
}

// ---- files ----

class MemFileTest : public ::testing::Test {
 protected:
  static std::string slurp(const fs::path& p) { return test_support::read_bytes(p); }
  static void spit(const fs::path& p, const std::string& bytes) { test_support::write_bytes(p, bytes); }
  std::vector<std::string> listing() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    return names;
  }

  test_support::TempDir tmp_;
  // Members initialize in declaration order, so tmp_ already exists when dir_ copies its path.
  fs::path dir_ = tmp_.path();
};

// Only names matching the pattern are written, so MLONG is dropped; the file must be the golden
// entries 0 and 9 in insertion order, then 0x1A.
TEST_F(MemFileTest, SaveWritesOnlyThePatternAndReadsBack) {
  MemVars session;
  session.set("MMEMABANDO", "-");
  session.set("MLONG", 72);
  session.set("MMEMFECHA", dmy(31, 12, 2015));
  fs::path file = dir_ / "RENMEMOR.MEM";
  save_mem_file(file, session, "MMEM*");

  EXPECT_EQ(slurp(file), golden()[0].bytes + golden()[9].bytes + b({0x1A}));
  MemVars back = read_mem_file(file, "MMEM");
  EXPECT_EQ(back, session.like("MMEM*"));
  EXPECT_THAT(listing(), ::testing::ElementsAre("RENMEMOR.MEM"));  // no temporary file left
}

TEST_F(MemFileTest, ReplacesTheFileKeepingItsPermissions) {
  fs::path file = dir_ / "RENMEMOR.MEM";
  spit(file, std::string(500, 'x'));
  ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
  MemVars v;
  v.set("MMEMA", "1");
  write_mem_file(file, v);
  EXPECT_EQ(slurp(file), encode_mem(v));  // shorter than the old file: nothing of it left
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  // Masking with 07777 keeps the permission and special bits and drops the file-type bits.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// A 70000-byte text is over the 65534 limit, so encoding fails before the target changes. A save
// into a missing folder must name that folder.
TEST_F(MemFileTest, AFailedWriteLeavesTheOldFile) {
  fs::path file = dir_ / "RENMEMOR.MEM";
  const std::string old = golden()[2].bytes + b({0x1A});
  spit(file, old);
  MemVars bad;
  bad.set("MMEMA", "ok");
  bad.set("MMEMT", std::string(70000, 'x'));
  EXPECT_THROW(write_mem_file(file, bad), MemError);
  EXPECT_EQ(slurp(file), old);
  EXPECT_THAT(listing(), ::testing::ElementsAre("RENMEMOR.MEM"));

  try {
    write_mem_file(dir_ / "NO_SUCH_DIR" / "RENMEMOR.MEM", bad.like("MMEMA"));
    ADD_FAILURE() << "wrote into a missing folder";
  } catch (const MemError& e) {
    EXPECT_THAT(e.what(), HasSubstr("NO_SUCH_DIR"));
  }
}

// A missing file fails at open. Entry 2 is 32 + 8 = 40 bytes, so cutting it to 36 leaves only 4 of
// MMEMDIRANT's 8 value bytes, and record 1 at byte 0 is refused.
TEST_F(MemFileTest, ReadErrorsNameTheFile) {
  fs::path file = dir_ / "RENMEMOR.MEM";
  try {
    read_mem_file(file, "MMEM");
    ADD_FAILURE() << "read a missing file";
  } catch (const MemError& e) {
    EXPECT_THAT(e.what(), HasSubstr("RENMEMOR.MEM: cannot open"));
  }
  const std::string truncated = golden()[2].bytes.substr(0, 36);
  spit(file, truncated);
  try {
    read_mem_file(file, "MMEM");
    ADD_FAILURE() << "read a truncated file";
  } catch (const MemError& e) {
    EXPECT_THAT(e.what(), HasSubstr("RENMEMOR.MEM: record 1 (MMEMDIRANT) at byte 0"));
  }
  EXPECT_EQ(slurp(file), truncated);  // a refused file is left as it is
}

}  // namespace
}  // namespace xb

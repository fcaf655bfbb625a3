// The table layout on disk: a hand-made table read by us, a table we create
// compared byte for byte, many fields, field texts, corrupt and odd-sized files.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <optional>
#include <string>

#include "dbf_test_support.hpp"
#include "support/fault_injection.hpp"
#include "support/values.hpp"
#include "xbase/dbf/table.hpp"

namespace xb {
namespace {

using dbf_test::TempDir;
using dbf_test::read_bytes;
using dbf_test::write_bytes;

using test_support::dec;

TEST(TableFormat, ReadsHandMadeTable) {
  TempDir dir;
  write_bytes(dir / "SAMPLE.DBF", dbf_test::sample_table());
  Table t = Table::open(dir / "SAMPLE.DBF", OpenMode::shared);
  EXPECT_TRUE(t.warnings().empty());
  EXPECT_EQ(t.field_count(), 4);
  EXPECT_EQ(t.header_length(), 161u);
  EXPECT_EQ(t.record_length(), 27u);
  EXPECT_EQ(t.record_count(), 3u);
  const FieldDesc& importe = t.field(2);
  EXPECT_EQ(importe.name, "IMPORTE");
  EXPECT_EQ(importe.type, 'N');
  EXPECT_EQ(importe.width, 9);
  EXPECT_EQ(importe.decimals, 2);
  EXPECT_EQ(t.field_number("fecha"), 3);
  EXPECT_EQ(t.field_number("NOPE"), 0);

  ASSERT_EQ(t.recno(), 1u);  // opening goes to the first record
  EXPECT_FALSE(t.deleted());
  EXPECT_EQ(t.text("nombre"), "Mu\xA4oz   ");
  EXPECT_EQ(t.number("IMPORTE"), dec("-1234.5"));
  EXPECT_EQ(t.date(3), Date::from_ymd(2015, 12, 31));
  EXPECT_TRUE(t.logical("VIVO"));

  ASSERT_TRUE(t.go_to(2));  // deleted records are reached by number
  EXPECT_TRUE(t.deleted());
  EXPECT_EQ(t.raw(1), "BORRADO ");
  EXPECT_EQ(t.number(2), Decimal());
  EXPECT_TRUE(t.date(3).empty());
  EXPECT_FALSE(t.logical(4));

  ASSERT_TRUE(t.go_to(3));  // a blank record reads blank, 0, empty, false
  EXPECT_FALSE(t.deleted());
  EXPECT_EQ(t.number(2), Decimal());
  EXPECT_TRUE(t.date(3).empty());
  EXPECT_FALSE(t.logical(4));

  EXPECT_THROW(t.number(1), DbfError);  // NOMBRE is not numeric
  EXPECT_THROW(t.text(5), DbfError);
  EXPECT_THROW(t.text("NOPE"), DbfError);
}

TEST(TableFormat, PhantomRecordPastTheEnd) {
  TempDir dir;
  write_bytes(dir / "SAMPLE.DBF", dbf_test::sample_table());
  Table t = Table::open(dir / "SAMPLE.DBF", OpenMode::exclusive);
  for (std::uint32_t n : {4u, 100u, 0u}) {
    SCOPED_TRACE(n);
    EXPECT_FALSE(t.go_to(n));
    EXPECT_TRUE(t.eof());
    EXPECT_EQ(t.recno(), 4u);
    EXPECT_FALSE(t.deleted());
    EXPECT_EQ(t.text(1), std::string(8, ' '));
    EXPECT_EQ(t.number(2), Decimal());
    EXPECT_TRUE(t.date(3).empty());
    EXPECT_FALSE(t.logical(4));
    try {
      t.set_text(1, "X");
      ADD_FAILURE() << "a write on the phantom record was accepted";
    } catch (const DbfError& e) {
      EXPECT_EQ(e.code(), DbfErrc::bad_argument);
    }
  }
}

TEST(TableFormat, CreatedTableMatchesTheLayoutByteForByte) {
  TempDir dir;
  const Ymd before = today_ymd();
  {
    Table t = Table::create(dir / "SAMPLE.DBF", {{"nombre", 'C', 8, 0},
                                                  {"IMPORTE", 'N', 9, 2},
                                                  {"FECHA", 'D', 8, 0},
                                                  {"VIVO", 'L', 1, 0}});
    EXPECT_EQ(t.field(1).name, "NOMBRE");  // names are upper-cased
    const std::string empty = read_bytes(dir / "SAMPLE.DBF");
    const Ymd d = today_ymd();
    EXPECT_EQ(empty, dbf_test::sample_header(0, d.year - 1900, d.month, d.day) + "\x1A");

    ASSERT_EQ(t.append_blank(), 1u);
    t.set_text("NOMBRE", "Mu\xA4oz");
    t.set_number("IMPORTE", dec("-1234.5"));
    t.set_date("FECHA", Date::from_ymd(2015, 12, 31));
    t.set_logical("VIVO", true);
    t.close();
  }
  const Ymd after = today_ymd();
  const std::string got = read_bytes(dir / "SAMPLE.DBF");
  const std::string tail = dbf_test::kSampleRecord1 + "\x1A";
  EXPECT_TRUE(got == dbf_test::sample_header(1, before.year - 1900, before.month, before.day) + tail ||
              got == dbf_test::sample_header(1, after.year - 1900, after.month, after.day) + tail);
}

TEST(TableFormat, TwoHundredSixtyFields) {
  TempDir dir;
  std::vector<FieldDesc> fields;
  for (int i = 1; i <= 260; ++i) fields.push_back({"F" + std::to_string(i), i % 2 ? 'C' : 'N', 3, 0});
  {
    Table t = Table::create(dir / "WIDE.DBF", fields);
    ASSERT_TRUE(t.append_blank());
    t.set_text(1, "abc");
    t.set_number(260, 260);
    t.close();
  }
  const std::string b = read_bytes(dir / "WIDE.DBF");
  const std::size_t header_length = 32 + 260 * 32 + 1;  // 8353: above one byte's worth of fields
  ASSERT_EQ(b.size(), header_length + 1 + 260 * 3 + 1);
  EXPECT_EQ(static_cast<unsigned char>(b[8]) | static_cast<unsigned char>(b[9]) << 8, header_length);
  EXPECT_EQ(b[header_length - 1], '\x0D');
  EXPECT_EQ(b.compare(32 + 259 * 32, 5, std::string("F260\0", 5)), 0);

  Table t = Table::open(dir / "WIDE.DBF", OpenMode::shared);
  EXPECT_EQ(t.field_count(), 260);
  EXPECT_EQ(t.header_length(), header_length);
  EXPECT_EQ(t.field(260).name, "F260");
  EXPECT_EQ(t.field_number("f257"), 257);
  EXPECT_EQ(t.text(1), "abc");
  EXPECT_EQ(t.raw(260), "260");
}

TEST(TableFormat, NumberTexts) {
  struct Case {
    const char* value;
    int width, decimals;
    const char* text;  // nullptr: does not fit
  };
  const Case cases[] = {
      {"1.005", 5, 2, " 1.01"},   {"-2.675", 6, 2, " -2.68"}, {"-0.004", 5, 2, " 0.00"},
      {"0.5", 4, 2, "0.50"},      {"12", 3, 0, " 12"},        {"-99", 3, 0, "-99"},
      {"2.5", 3, 0, "  3"},       {"-9.99", 5, 2, "-9.99"},   {"0", 9, 2, "     0.00"},
      {"123.456", 5, 2, nullptr}, {"99.995", 5, 2, nullptr},  {"-100", 3, 0, nullptr},
      {"1234", 3, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.value) + " in N(" + std::to_string(c.width) + "," + std::to_string(c.decimals) + ")");
    std::optional<std::string> got = format_number(dec(c.value), c.width, c.decimals);
    if (c.text == nullptr) {
      EXPECT_FALSE(got.has_value()) << *got;
    } else {
      EXPECT_EQ(got, std::string(c.text));
    }
  }
  EXPECT_EQ(parse_number("  -12.50"), dec("-12.5"));
  EXPECT_EQ(parse_number("     "), Decimal());
  EXPECT_FALSE(parse_number("*****").has_value());
  EXPECT_EQ(parse_date("20160229"), Date::from_ymd(2016, 2, 29));
  EXPECT_TRUE(parse_date("20150229").empty());
  EXPECT_TRUE(parse_date("2015 229").empty());
}

TEST(TableFormat, NumberTooWideIsAnErrorAndWritesNothing) {
  TempDir dir;
  write_bytes(dir / "SAMPLE.DBF", dbf_test::sample_table());
  Table t = Table::open(dir / "SAMPLE.DBF", OpenMode::exclusive);
  const std::string record = std::string(t.record_bytes());
  try {
    t.set_number("IMPORTE", dec("1234567.785"));  // "1234567.79" is 10 wide
    ADD_FAILURE() << "no overflow reported";
  } catch (const DbfError& e) {
    EXPECT_EQ(e.code(), DbfErrc::overflow);
    EXPECT_NE(std::string(e.what()).find("IMPORTE N(9,2)"), std::string::npos) << e.what();
  }
  EXPECT_EQ(t.record_bytes(), record);
  t.set_number("IMPORTE", dec("-99999.994"));  // "-99999.99" just fits
  EXPECT_EQ(t.raw(2), "-99999.99");
  t.close();
  EXPECT_EQ(read_bytes(dir / "SAMPLE.DBF").substr(161 + 9, 9), "-99999.99");
}

// Each case spoils the sample table; opening it must fail with a clear message and
// leave every byte of the file as it was.
TEST(TableFormat, CorruptTablesAreRefusedAndLeftUntouched) {
  struct Case {
    const char* what;
    std::function<void(std::string&)> spoil;
    const char* message;
  };
  auto at = [](std::size_t i, int v) { return [=](std::string& b) { b[i] = static_cast<char>(v); }; };
  const std::size_t d1 = 32, d2 = 64, d3 = 96;  // descriptors of NOMBRE, IMPORTE, FECHA
  const Case cases[] = {
      {"empty file", [](std::string& b) { b.clear(); }, "less than a table header"},
      {"cut header", [](std::string& b) { b.resize(31); }, "less than a table header"},
      {"cut field list", [](std::string& b) { b.resize(100); }, "runs past the end of the file"},
      {"version", at(0, 0x30), "version byte 0x30"},
      {"header length too small", at(8, 0x20), "too small"},
      {"header length too big", at(9, 0xFF), "runs past the end of the file"},
      {"header length vs fields", at(8, 0xA1 + 32), "does not match 4 fields"},
      {"no end mark", at(160, ' '), "runs past header length"},
      {"record length", at(10, 28), "record length 28"},
      {"memo field", at(d2 + 11, 'M'), "type 'M'"},
      {"numeric width 0", at(d2 + 16, 0), "width 0"},
      {"too many decimals", at(d2 + 17, 8), "8 decimals in width 9"},
      {"date width", at(d3 + 16, 7), "a date field is 8 wide"},
      {"empty name", at(d1, 0), "empty name"},
      {"name too long", [&](std::string& b) { b.replace(d1, 11, "ABCDEFGHIJK"); }, "more than 10 characters"},
      {"bad name", at(d1 + 2, '-'), "invalid name"},
      {"same name twice", [&](std::string& b) { b.replace(d2, 11, std::string("NOMBRE\0\0\0\0\0", 11)); },
       "appears twice"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string spoilt = dbf_test::sample_table();
    c.spoil(spoilt);
    write_bytes(dir / "BAD.DBF", spoilt);
    for (OpenMode mode : {OpenMode::shared, OpenMode::exclusive}) {
      try {
        Table t = Table::open(dir / "BAD.DBF", mode);
        ADD_FAILURE() << "opened";
      } catch (const DbfError& e) {
        EXPECT_EQ(e.code(), DbfErrc::corrupt);
        EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("BAD.DBF"), std::string::npos) << e.what();
      }
    }
    EXPECT_EQ(read_bytes(dir / "BAD.DBF"), spoilt);
  }
}

TEST(TableFormat, OneExtraByteAfterTheEndMarkIsTolerated) {
  // Some writers end the header with 0D 00; the records then start one byte later.
  std::string b = dbf_test::sample_table();
  b[8] = static_cast<char>(0xA2);
  b.insert(161, 1, '\0');
  TempDir dir;
  write_bytes(dir / "PAD.DBF", b);
  Table t = Table::open(dir / "PAD.DBF", OpenMode::shared);
  EXPECT_EQ(t.header_length(), 162u);
  ASSERT_TRUE(t.go_to(1));
  EXPECT_EQ(t.number(2), dec("-1234.5"));
}

// A process killed during an append after writing the record but before the
// header count: the table opens with the record counted, says so, and the next
// append comes after it. Opened for reading only, nothing can be repaired: the
// table opens with the header's count and says how many bytes lie beyond it.
TEST(TableFormat, FileLongerThanItsHeaderOpensAndTells) {
  TempDir dir;
  std::string b = dbf_test::sample_table();
  b.pop_back();
  b += std::string(" ORPHAN       1.00        T") + "\x1A";  // 27 bytes
  write_bytes(dir / "LONG.DBF", b);
  {
    test_support::FaultInjector refuse(
        {.op = test_support::FileOp::open_for_write, .nth = 1, .error = EROFS, .from_nth = true});
    Table t = Table::open(dir / "LONG.DBF", OpenMode::shared);
    ASSERT_TRUE(t.read_only());
    ASSERT_EQ(t.warnings().size(), 2u);  // the first says why it is read-only
    EXPECT_NE(t.warnings()[1].find("28 bytes after the 3 records"), std::string::npos) << t.warnings()[1];
    ASSERT_EQ(t.notes().size(), 2u);
    EXPECT_EQ(t.notes()[0].kind, RepairKind::read_only);
    EXPECT_EQ(t.notes()[1].kind, RepairKind::bytes_ignored);
    EXPECT_EQ(t.notes()[1].number, 28u);
    EXPECT_EQ(t.notes()[1].file, t.path());
    EXPECT_EQ(t.record_count(), 3u);
    EXPECT_FALSE(t.go_to(4));
    t.close();
  }
  EXPECT_EQ(read_bytes(dir / "LONG.DBF"), b);  // never cut on open or close
  {
    Table t = Table::open_for_reading(dir / "LONG.DBF");  // a writable file, opened to be read only
    ASSERT_TRUE(t.read_only());
    ASSERT_EQ(t.warnings().size(), 1u);
    EXPECT_NE(t.warnings()[0].find("28 bytes after the 3 records"), std::string::npos) << t.warnings()[0];
    EXPECT_THROW(t.append_blank(), DbfError);
    t.close();
  }
  EXPECT_EQ(read_bytes(dir / "LONG.DBF"), b);

  {
    Table t = Table::open(dir / "LONG.DBF", OpenMode::shared);
    ASSERT_EQ(t.warnings().size(), 1u);
    EXPECT_NE(t.warnings()[0].find("LONG.DBF: the header counted 3 records but the file holds 4 whole records"),
              std::string::npos)
        << t.warnings()[0];
    EXPECT_NE(t.warnings()[0].find("repaired: the count is now 4"), std::string::npos) << t.warnings()[0];
    ASSERT_EQ(t.notes().size(), 1u);
    EXPECT_EQ(t.notes()[0].kind, RepairKind::count_raised);
    EXPECT_EQ(t.notes()[0].number, 4u);
    EXPECT_EQ(t.notes()[0].file, t.path());
    EXPECT_EQ(t.record_count(), 4u);
    ASSERT_TRUE(t.go_to(4));
    EXPECT_EQ(t.text(1), "ORPHAN  ");
    t.close();
  }
  std::string repaired = b;
  repaired[4] = 4;  // the count, nothing else
  EXPECT_EQ(read_bytes(dir / "LONG.DBF"), repaired);

  Table t = Table::open(dir / "LONG.DBF", OpenMode::shared);
  EXPECT_TRUE(t.warnings().empty());
  ASSERT_EQ(t.append_blank(), 5u);
  t.close();
  EXPECT_EQ(read_bytes(dir / "LONG.DBF").size(), 161u + 5 * 27 + 1);

  // Only the end mark, or no end mark at all, is no news, and nothing is written.
  for (bool with_mark : {true, false}) {
    std::string plain = dbf_test::sample_table();
    if (!with_mark) plain.pop_back();
    write_bytes(dir / "PLAIN.DBF", plain);
    EXPECT_TRUE(Table::open(dir / "PLAIN.DBF", OpenMode::shared).warnings().empty());
    EXPECT_EQ(read_bytes(dir / "PLAIN.DBF"), plain);
  }
}

// The error that refused an append to `t`; nothing when the append went
// through, which fails the test.
std::optional<DbfError> append_refused(Table& t) {
  try {
    t.append_blank();
  } catch (const DbfError& e) {
    return e;
  }
  ADD_FAILURE() << "appended to a cut table";
  return std::nullopt;
}

TEST(TableFormat, FileShorterThanItsHeaderReadsTheWholeRecords) {
  TempDir dir;
  std::string b = dbf_test::sample_table();
  b.resize(161 + 2 * 27 + 10);  // record 3 cut
  write_bytes(dir / "SHORT.DBF", b);
  Table t = Table::open(dir / "SHORT.DBF", OpenMode::shared);
  ASSERT_EQ(t.warnings().size(), 1u);
  EXPECT_NE(t.warnings()[0].find("holds only 2"), std::string::npos) << t.warnings()[0];
  ASSERT_EQ(t.notes().size(), 1u);
  EXPECT_EQ(t.notes()[0].kind, RepairKind::file_short);
  EXPECT_EQ(t.notes()[0].number, 2u);
  EXPECT_EQ(t.record_count(), 2u);
  EXPECT_TRUE(t.go_to(2));
  EXPECT_FALSE(t.go_to(3));
  EXPECT_FALSE(t.takes_appends());
  const std::optional<DbfError> refused = append_refused(t);
  ASSERT_TRUE(refused.has_value());
  EXPECT_EQ(refused->code(), DbfErrc::cut_short);
  EXPECT_EQ(refused->file(), t.path()) << "the message names the file bare: " << refused->what();
  t.close();
  EXPECT_EQ(read_bytes(dir / "SHORT.DBF"), b);
}

// Whether a table takes an append is asked of the file as it stands now: one
// cut short by another program after the open refuses, and takes appends again
// once it is put back whole; a table opened for reading only never does.
TEST(TableFormat, TakesAppendsAsTheFileStandsNow) {
  TempDir dir;
  const std::string whole = dbf_test::sample_table();
  write_bytes(dir / "SAMPLE.DBF", whole);
  Table t = Table::open(dir / "SAMPLE.DBF", OpenMode::shared);
  EXPECT_TRUE(t.takes_appends());

  const std::string cut = whole.substr(0, 161 + 27 + 5);  // record 2 cut, under the open table
  write_bytes(dir / "SAMPLE.DBF", cut);
  EXPECT_FALSE(t.takes_appends());
  const std::optional<DbfError> refused = append_refused(t);
  EXPECT_EQ(refused.has_value() ? refused->code() : DbfErrc::closed, DbfErrc::cut_short);
  EXPECT_EQ(read_bytes(dir / "SAMPLE.DBF"), cut) << "nothing written";

  write_bytes(dir / "SAMPLE.DBF", whole);
  EXPECT_TRUE(t.takes_appends());
  t.close();
  EXPECT_FALSE(Table::open_for_reading(dir / "SAMPLE.DBF").takes_appends());
}

// Whatever its message says of the file (its path, its bare name or nothing),
// an error of a table gives the table's path.
TEST(TableFormat, ATablesErrorsGiveItsPath) {
  TempDir dir;
  write_bytes(dir / "SAMPLE.DBF", dbf_test::sample_table());
  Table t = Table::open(dir / "SAMPLE.DBF", OpenMode::exclusive);
  const auto file_of = [](const std::function<void()>& f) {
    try {
      f();
    } catch (const DbfError& e) {
      return e.file();
    }
    return std::string("nothing thrown");
  };
  EXPECT_EQ(file_of([&] { t.set_number("IMPORTE", Decimal(12345678)); }), t.path());  // too wide
  EXPECT_EQ(file_of([&] { (void)t.text("NO_SUCH"); }), t.path());
  EXPECT_EQ(file_of([&] {
              t.go_to(0);
              t.delete_record();  // past the last record
            }),
            t.path());
  t.close();
  EXPECT_EQ(file_of([&] { (void)t.record_count(); }), t.path());  // closed
  write_bytes(dir / "BAD.DBF", "\x05" + dbf_test::sample_table().substr(1));
  EXPECT_EQ(file_of([&] { Table::open(dir / "BAD.DBF", OpenMode::shared); }), dir / "BAD.DBF");
  EXPECT_EQ(file_of([&] { Table::open(dir / "NONE.DBF", OpenMode::shared); }), dir / "NONE.DBF");
}

TEST(TableFormat, FieldListsAreCheckedOnCreate) {
  const std::vector<std::vector<FieldDesc>> bad = {
      {},
      {{"TOOLONGNAME", 'C', 1, 0}},
      {{"1ST", 'C', 1, 0}},
      {{"A", 'C', 1, 0}, {"a", 'C', 1, 0}},
      {{"A", 'C', 255, 0}},
      {{"A", 'C', 0, 0}},
      {{"A", 'N', 21, 0}},
      {{"A", 'N', 5, 4}},
      {{"A", 'D', 1, 0}},
      {{"A", 'L', 2, 0}},
      {{"A", 'M', 10, 0}},
  };
  TempDir dir;
  for (const auto& fields : bad) {
    try {
      Table::create(dir / "X.DBF", fields);
      ADD_FAILURE() << "created " << (fields.empty() ? "" : fields[0].name);
    } catch (const DbfError& e) {
      EXPECT_EQ(e.code(), DbfErrc::bad_argument);
    }
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "X.DBF"));
}

}  // namespace
}  // namespace xb

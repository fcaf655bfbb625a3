// Writing tables: replace, delete and recall, zap, append from another table and
// from SDF text, and a table we write read back by an independent reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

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

// Runs f and returns the code of the DbfError it throws; any other exception passes through. If f
// returns normally the test is marked failed, and DbfErrc::closed comes back so the caller's own
// comparison still has a value to check.
DbfErrc error_of(const std::function<void()>& f) {
  try {
    f();
  } catch (const DbfError& e) {
    return e.code();
  }
  ADD_FAILURE() << "no error";
  return DbfErrc::closed;
}

// Field 1 is C(8), field 2 N(9,2), field 3 a date, field 4 logical. Text is cut or right-padded to
// 8, so "LONGER THAN EIGHT" becomes "LONGER T" and "AB" gains six spaces. 7.125 rounds to 7.13 and
// is right-aligned in 9 columns, and an unknown logical is written as "?".
TEST(TableWrite, ReplaceCutsPadsAndEncodes) {
  TempDir dir;
  write_bytes(dir / "SAMPLE.DBF", dbf_test::sample_table());
  Table t = Table::open(dir / "SAMPLE.DBF", OpenMode::exclusive);
  ASSERT_TRUE(t.go_to(3));
  t.set_text(1, "LONGER THAN EIGHT");
  EXPECT_EQ(t.raw(1), "LONGER T");
  t.set_text(1, "AB");
  EXPECT_EQ(t.raw(1), "AB      ");
  t.set_number(2, dec("7.125"));
  EXPECT_EQ(t.raw(2), "     7.13");
  t.set_date(3, Date::from_ymd(2016, 2, 29));
  EXPECT_EQ(t.raw(3), "20160229");
  t.set_logical(4, std::nullopt);
  EXPECT_EQ(t.raw(4), "?");
  t.set_logical(4, false);
  EXPECT_EQ(t.raw(4), "F");
  t.delete_record();
  t.go_to(1);  // moving writes the record
  std::string b = read_bytes(dir / "SAMPLE.DBF");
  // Record 3 starts after the 161-byte header and two 27-byte records. Its first byte is the
  // delete flag, then 8 + 9 + 8 + 1 field bytes.
  EXPECT_EQ(b.substr(161 + 2 * 27, 27), "*AB           7.1320160229F");
  t.go_to(3);
  t.recall();
  t.set_date(3, Date());
  t.set_blank(2);
  t.close();
  b = read_bytes(dir / "SAMPLE.DBF");
  // Recall puts back the space flag, and an empty Date and set_blank both leave spaces. The
  // logical set earlier keeps its F.
  EXPECT_EQ(b.substr(161 + 2 * 27, 27), " AB                       F");
  // The size is still the header, three records and the 1A end mark: editing and closing added
  // nothing.
  EXPECT_EQ(b.size(), 161u + 3 * 27 + 1);

  // After close, even a move throws closed rather than reading.
  EXPECT_EQ(error_of([&] { t.go_to(1); }), DbfErrc::closed);
}

TEST(TableWrite, WritesNeedALockInSharedMode) {
  TempDir dir;
  write_bytes(dir / "SAMPLE.DBF", dbf_test::sample_table());
  Table t = Table::open(dir / "SAMPLE.DBF", OpenMode::shared);
  Table other = Table::open(dir / "SAMPLE.DBF", OpenMode::shared);
  ASSERT_TRUE(t.go_to(1));
  EXPECT_EQ(error_of([&] { t.set_text(1, "X"); }), DbfErrc::not_locked);
  EXPECT_EQ(error_of([&] { t.delete_record(); }), DbfErrc::not_locked);
  EXPECT_EQ(error_of([&] { t.zap(); }), DbfErrc::not_locked);

  ASSERT_TRUE(t.lock_record(1));
  t.set_text(1, "LOCKED");
  // Each go_to on other reads record 1 from the file again, so it sees only what t has written.
  other.go_to(1);
  EXPECT_EQ(other.text(1), "Mu\xA4oz   ");  // still in t's buffer
  t.unlock_record(1);                          // releasing the lock writes it first
  other.go_to(1);
  EXPECT_EQ(other.text(1), "LOCKED  ");
  // The lock was released, so writing record 1 needs it again.
  EXPECT_EQ(error_of([&] { t.set_text(1, "X"); }), DbfErrc::not_locked);

  // Taking another record's lock writes the pending record before releasing it.
  ASSERT_TRUE(t.lock_record(1));
  t.set_number(2, 5);
  // Only one record lock is held here: taking record 2's lock gives up record 1's.
  ASSERT_TRUE(t.lock_record(2));
  EXPECT_FALSE(t.has_record_lock(1));
  other.go_to(1);
  EXPECT_EQ(other.number(2), Decimal(5));
  EXPECT_EQ(error_of([&] { t.set_number(2, 6); }), DbfErrc::not_locked);  // still on record 1

  // The file lock allows writes anywhere.
  t.unlock_all();
  // With the file lock, no record lock is needed. commit writes the pending record so that other
  // can read it from the file.
  ASSERT_TRUE(t.lock_file());
  t.go_to(3);
  t.set_text(1, "FILE");
  t.commit();
  other.go_to(3);
  EXPECT_EQ(other.text(1), "FILE    ");
}

TEST(TableWrite, AppendAndZap) {
  TempDir dir;
  write_bytes(dir / "SAMPLE.DBF", dbf_test::sample_table());
  {
    Table t = Table::open(dir / "SAMPLE.DBF", OpenMode::shared);
    Table other = Table::open(dir / "SAMPLE.DBF", OpenMode::shared);
    ASSERT_TRUE(t.lock_record(2));
    // append_blank returns the new record's number, makes it current and locks it.
    ASSERT_EQ(t.append_blank(), 4u);
    EXPECT_EQ(t.recno(), 4u);
    EXPECT_TRUE(t.has_record_lock(4));
    EXPECT_FALSE(t.has_record_lock(2));  // the append released it
    EXPECT_TRUE(other.lock_record(2));
    // Record 4 is locked by t, so other's attempt fails without waiting.
    EXPECT_FALSE(other.lock_record(4));
    t.set_text(1, "NEW");
    EXPECT_EQ(other.record_count(), 4u);  // other stations' appends are counted
    t.unlock_all();
    other.go_to(4);
    EXPECT_EQ(other.text(1), "NEW     ");
    EXPECT_EQ(other.number(2), Decimal());
  }
  std::string b = read_bytes(dir / "SAMPLE.DBF");
  ASSERT_EQ(b.size(), 161u + 4 * 27 + 1);
  // Bytes 4 to 7 hold the record count, little-endian: 4.
  EXPECT_EQ(b.substr(4, 4), std::string("\x04\0\0\0", 4));
  // The new record is the flag, "NEW" padded to the 8-wide first field, and blank fields (1 + 3 +
  // 23 = 27 bytes), then the end mark.
  EXPECT_EQ(b.substr(161 + 3 * 27), " NEW" + std::string(23, ' ') + "\x1A");

  Table t = Table::open(dir / "SAMPLE.DBF", OpenMode::exclusive);
  t.zap();
  EXPECT_EQ(t.record_count(), 0u);
  EXPECT_TRUE(t.eof());
  // After a zap the table is at end of file on record number 1, the number the next append takes.
  EXPECT_EQ(t.recno(), 1u);
  ASSERT_EQ(t.append_blank(), 1u);
  t.zap();
  t.close();
  b = read_bytes(dir / "SAMPLE.DBF");
  // 162 is the 161-byte header plus the 1A end mark, with no record left.
  ASSERT_EQ(b.size(), 162u);
  EXPECT_EQ(b.substr(4, 4), std::string("\0\0\0\0", 4));
  EXPECT_EQ(b.back(), '\x1A');
}

// Records appended in bulk leave the bytes that one append after another leaves,
// and take the numbers that follow; a length that is not whole records changes
// nothing.
TEST(TableWrite, RecordsAppendedInBulkAreTheRecordsAppendedOneByOne) {
  TempDir dir;
  write_bytes(dir / "ONE.DBF", dbf_test::sample_table());
  write_bytes(dir / "BULK.DBF", dbf_test::sample_table());
  const std::vector<std::string> texts = {"ALPHA", "BETA", "GAMMA"};
  std::string images;
  {
    Table one = Table::open(dir / "ONE.DBF", OpenMode::exclusive);
    for (const std::string& text : texts) {
      ASSERT_TRUE(one.append_blank());
      one.set_text(1, text);
      one.set_number(2, Decimal(7));
      one.flush();
      // Each image is copied after flush, so images holds three records of record_length bytes
      // each.
      images += std::string(one.record_bytes());
    }
    // The sample table has three records, so the appended ones are 4 to 6 and record 5 is the
    // second.
    one.go_to(5);
    one.delete_record();
    one.flush();
    // Index record_length() is the first byte of the second image, its delete flag, so bulk gets
    // the same deleted mark.
    images[one.record_length()] = '*';
  }
  Table bulk = Table::open(dir / "BULK.DBF", OpenMode::exclusive);
  // Dropping one byte leaves a length that is not whole records, so the call throws and the count
  // stays 3.
  EXPECT_THROW(bulk.append_records(images.substr(1)), DbfError);
  EXPECT_EQ(bulk.record_count(), 3u);
  // The return value is the first new number, 4, and the last appended record, 6, becomes current.
  EXPECT_EQ(bulk.append_records(images), 4u);
  EXPECT_EQ(bulk.recno(), 6u);
  EXPECT_EQ(bulk.text(1), "GAMMA   ");
  bulk.go_to(5);
  EXPECT_TRUE(bulk.deleted());
  bulk.close();
  // The whole file, header included, matches the file built one append at a time.
  EXPECT_EQ(read_bytes(dir / "BULK.DBF"), read_bytes(dir / "ONE.DBF"));
}

// A table closed in the background writes its pending record first; once the
// closes are waited for, its file is free for an exclusive open again.
TEST(TableWrite, ClosedInTheBackgroundItsRecordIsWrittenAndItsFileLetGo) {
  TempDir dir;
  write_bytes(dir / "SAMPLE.DBF", dbf_test::sample_table());
  Table t = Table::open(dir / "SAMPLE.DBF", OpenMode::exclusive);
  ASSERT_TRUE(t.go_to(2));
  t.set_text(1, "LATER");
  t.close_in_background();
  // The table is unusable at once, before its close has finished.
  EXPECT_EQ(error_of([&] { t.go_to(1); }), DbfErrc::closed);
  // Only after this wait is the exclusive open below expected to succeed.
  sys::wait_for_background_closes();
  Table again = Table::open(dir / "SAMPLE.DBF", OpenMode::exclusive);
  ASSERT_TRUE(again.go_to(2));
  EXPECT_EQ(again.text(1), "LATER   ");
}

TEST(TableWrite, AppendFromAnotherTable) {
  TempDir dir;
  {
    // OLD has SOLO, which NEW lacks, and its TIPO is character where NEW's is numeric.
    Table src = Table::create(dir / "OLD.DBF", {{"RENTANUM", 'N', 3, 0},
                                                {"NOMBRE", 'C', 10, 0},
                                                {"VALOR", 'N', 9, 2},
                                                {"SOLO", 'C', 2, 0},
                                                {"TIPO", 'C', 1, 0},
                                                {"FECHA", 'D', 8, 0}});
    struct Row {
      int num;
      const char* name;
      const char* value;
      bool deleted;
    };
    for (const Row& r : {Row{1, "GARCIA LOPEZ", "10.5", false}, Row{2, "BORRADA", "1", true},
                         Row{3, "ANCHO", "12345.67", false}, Row{99, "FILTRADA", "1", false},
                         Row{5, "AB", "-0.125", false}}) {
      ASSERT_TRUE(src.append_blank());
      src.set_number("RENTANUM", r.num);
      src.set_text("NOMBRE", r.name);
      src.set_number("VALOR", dec(r.value));
      src.set_text("SOLO", "ZZ");
      src.set_text("TIPO", "1");
      // num % 28 + 1 gives days 2, 3, 4, 100 % 28 = 16, and 6, so the kept records 1, 3 and 5 get
      // June 2, 4 and 6.
      src.set_date("FECHA", Date::from_ymd(2014, 6, r.num % 28 + 1));
      if (r.deleted) src.delete_record();
    }
  }
  Table src = Table::open(dir / "OLD.DBF", OpenMode::shared);
  Table dst = Table::create(dir / "NEW.DBF", {{"rentanum", 'N', 3, 0},
                                              {"NOMBRE", 'C', 5, 0},
                                              {"VALOR", 'N', 6, 2},
                                              {"NUEVO", 'C', 3, 0},
                                              {"TIPO", 'N', 1, 0},
                                              {"FECHA", 'D', 8, 0}});
  // The condition is called with the source table on each candidate record; RENTANUM 99 is left
  // out. The deleted record 2 is counted separately.
  AppendReport r = dst.append_from(src, [](const Table& s) { return s.number("RENTANUM") != Decimal(99); });
  EXPECT_EQ(r.appended, 3u);
  EXPECT_EQ(r.first_recno, 1u);
  EXPECT_EQ(r.skipped_deleted, 1u);
  EXPECT_EQ(r.skipped_by_condition, 1u);
  ASSERT_EQ(r.type_mismatches.size(), 1u);
  // A field present in both tables with different types is reported once, not once per record, and
  // is left blank in every record.
  EXPECT_EQ(r.type_mismatches[0], "TIPO: C(1) in the source, N(1,0) here");
  EXPECT_EQ(r.value_problems, 1u);
  ASSERT_EQ(r.problems.size(), 1u);
  // The record number in the message is the source's. 12345.67 needs 8 columns, and N(6,2) holds
  // at most 999.99.
  EXPECT_EQ(r.problems[0], "record 3, field VALOR: 12345.67 does not fit N(6,2); left blank");

  ASSERT_EQ(dst.record_count(), 3u);
  // flag, RENTANUM, NOMBRE, VALOR, NUEVO, TIPO, FECHA
  dst.go_to(1);
  // Fields are matched by name in any case ("rentanum"). "GARCIA LOPEZ" is cut to 5 here, 10.5
  // becomes " 10.50", and NUEVO and TIPO stay blank.
  EXPECT_EQ(dst.record_bytes(), std::string(" ") + "  1" + "GARCI" + " 10.50" + "   " + " " + "20140602");
  dst.go_to(2);
  EXPECT_EQ(dst.record_bytes(), std::string(" ") + "  3" + "ANCHO" + "      " + "   " + " " + "20140604");
  dst.go_to(3);
  // -0.125 rounds to -0.13 at two decimals.
  EXPECT_EQ(dst.record_bytes(), std::string(" ") + "  5" + "AB   " + " -0.13" + "   " + " " + "20140606");

  EXPECT_EQ(error_of([&] { src.append_from(dst); }), DbfErrc::not_locked);  // needs an exclusive open
}

TEST(TableWrite, AppendFromSdfText) {
  TempDir dir;
  // SDF lines are fixed columns in field order: NOM 3, VAL 5, FEC 8 and OK 1, which is 17
  // characters. Lines end in CR LF or LF alone.
  write_bytes(dir / "IMPORT.TXT",
              "ABC 12.520151231T\r\n"      // every field
              "DE\r\n"                     // short line: blank trailing fields
              "FGH  x.120150231N999\n"     // long line cut; a bad number and a bad date
              "\r\n"                       // an empty line is a blank record
              "KLM99999\r\n"               // too wide for N(5,1)
              "\x1A");                     // the end mark is not a line
  Table t = Table::create(dir / "DEST.DBF", {{"NOM", 'C', 3, 0}, {"VAL", 'N', 5, 1}, {"FEC", 'D', 8, 0},
                                             {"OK", 'L', 1, 0}});
  AppendReport r = t.append_sdf(dir / "import.txt");  // the name in any case
  EXPECT_EQ(r.appended, 5u);
  EXPECT_EQ(r.first_recno, 1u);
  EXPECT_EQ(r.value_problems, 3u);
  ASSERT_EQ(r.problems.size(), 3u);
  // "  x.1" fills VAL's five columns. A bad number still writes 0, shown as "  0.0" at one
  // decimal, while a bad date is left blank.
  EXPECT_EQ(r.problems[0], "line 3, field VAL: \"  x.1\" is not a number; 0 written");
  EXPECT_EQ(r.problems[1], "line 3, field FEC: \"20150231\" is not a date; left blank");
  // N(5,1) holds at most 999.9, so the five digits do not fit.
  EXPECT_EQ(r.problems[2], "line 5, field VAL: 99999 does not fit N(5,1); left blank");
  const char* expected[] = {
      " ABC 12.520151231T",
      " DE               ",
      " FGH  0.0        N",
      "                  ",
      " KLM              ",
  };
  ASSERT_EQ(t.record_count(), 5u);
  for (std::uint32_t n = 1; n <= 5; ++n) {
    t.go_to(n);
    EXPECT_EQ(t.record_bytes(), expected[n - 1]) << "record " << n;
  }
  // A missing source file raises not_found rather than appending nothing.
  EXPECT_EQ(error_of([&] { t.append_sdf(dir / "MISSING.TXT"); }), DbfErrc::not_found);
}

// The python interpreter that has Debian's dbfread module, or "" (with the reason).
std::string python_with_dbfread(std::string& why) {
  // Each candidate runs through the shell. An exit status of 0 means the import succeeded, and the
  // absolute path is tried before PATH.
  for (const char* py : {"/usr/bin/python3", "python3"}) {
    std::string cmd = std::string(py) + " -c 'import dbfread' 2>&1";
    if (std::system(cmd.c_str()) == 0) return py;
  }
  why = "the module dbfread is missing: run scripts/setup.sh (Debian package python3-dbfread)";
  return "";
}

std::string run(const std::string& cmd) {
  // pclose is the deleter, so the pipe is closed on every return.
  std::unique_ptr<FILE, int (*)(FILE*)> p(::popen(cmd.c_str(), "r"), ::pclose);
  std::string out;
  // If the command cannot be started the output is empty, which fails the comparison below.
  if (!p) return out;
  char buf[4096];
  while (std::size_t n = std::fread(buf, 1, sizeof buf, p.get())) out.append(buf, n);
  return out;
}

TEST(TableWrite, IndependentReaderSeesTheSameValues) {
  std::string why;
  const std::string py = python_with_dbfread(why);
  // A missing module fails the test, with the reason, rather than skipping it.
  ASSERT_FALSE(py.empty()) << why;

  TempDir dir;
  {
    Table t = Table::create(dir / "INTEROP.DBF", {{"NOMBRE", 'C', 8, 0},
                                                  {"IMPORTE", 'N', 9, 2},
                                                  {"FAMILIA", 'N', 3, 0},
                                                  {"FECHA", 'D', 8, 0},
                                                  {"VIVO", 'L', 1, 0}});
    ASSERT_TRUE(t.append_blank());
    t.set_text(1, "Mu\xA4oz");  // code page 850
    t.set_number(2, dec("-1234.5"));
    t.set_number(3, 7);
    t.set_date(4, Date::from_ymd(2015, 12, 31));
    t.set_logical(5, true);
    ASSERT_TRUE(t.append_blank());
    t.set_text(1, "BORRADO");
    t.delete_record();
    ASSERT_TRUE(t.append_blank());  // blank
    ASSERT_TRUE(t.append_blank());
    t.set_number(2, dec("0.25"));
    t.set_logical(5, false);
  }
  std::vector<FieldDesc> wide;
  // Three hundred 2-byte character fields, so the header holds 300 field descriptors and the
  // reader must find F300.
  for (int i = 1; i <= 300; ++i) wide.push_back({"F" + std::to_string(i), 'C', 2, 0});
  {
    Table t = Table::create(dir / "WIDE.DBF", wide);
    ASSERT_TRUE(t.append_blank());
    t.set_text(300, "ZZ");
  }
  write_bytes(dir / "read.py",
              "import sys, dbfread\n"
              "t = dbfread.DBF(sys.argv[1], load=True)\n"
              "print(len(t.fields), t.encoding)\n"
              "for r in t.records: print(ascii(list(r.values())))\n"
              "for r in t.deleted: print('deleted', ascii(list(r.values())))\n"
              "w = dbfread.DBF(sys.argv[2], load=True)\n"
              "print(len(w.fields), w.records[0]['F300'])\n");
  const std::string out =
      run(py + " " + (dir / "read.py") + " " + (dir / "INTEROP.DBF") + " " + (dir / "WIDE.DBF") + " 2>&1");
  // The deleted record appears only in dbfread's deleted list. Blank numeric, date and logical
  // fields read as None, a blank character field as '', and the code page mark as cp850.
  EXPECT_EQ(out,
            "5 cp850\n"
            "['Mu\\xf1oz', -1234.5, 7, datetime.date(2015, 12, 31), True]\n"
            "['', None, None, None, None]\n"
            "['', 0.25, None, None, False]\n"
            "deleted ['BORRADO', None, None, None, None]\n"
            "300 ZZ\n");
}


}  // namespace
}  // namespace xb

namespace xb {
namespace {

// In an exclusive open the deleted marks come from blocks of records read once
// (64 KB: 3,640 records of 18 bytes), the record itself only when its bytes are
// wanted; every change made through the table is seen at once.
TEST(TableWrite, AnExclusiveOpenAnswersDeletedFromBlocksAndReadsARecordWhenWanted) {
  TempDir dir;
  const std::string path = dir / "SAMPLE.DBF";
  {
    Table t = Table::create(path, {{"NOMBRE", 'C', 8, 0}, {"IMPORTE", 'N', 9, 2}});
    // Every seventh record is deleted: 7, 14, 21 and so on.
    for (int i = 1; i <= 5000; ++i) {
      ASSERT_TRUE(t.append_blank());
      t.set_text(1, "R" + std::to_string(i));
      if (i % 7 == 0) t.delete_record();
    }
  }
  Table t = Table::open(path, OpenMode::exclusive);
  {
    test_support::FaultInjector count({test_support::FileOp::read, 0});
    for (std::uint32_t r = 1; r <= 5000; ++r) {
      ASSERT_TRUE(t.go_to(r));
      ASSERT_EQ(t.deleted(), r % 7 == 0) << r;
    }
    // Only reads of SAMPLE.DBF are counted. 5000 records of 18 bytes fill the first 3,640-record
    // block and part of a second.
    EXPECT_EQ(count.calls(test_support::FileOp::read, "SAMPLE.DBF"), 2);  // two blocks
    ASSERT_TRUE(t.go_to(4500));
    EXPECT_EQ(t.text(1), "R4500   ");  // from the block last read: no call
    ASSERT_TRUE(t.go_to(10));
    EXPECT_EQ(t.text(1), "R10     ");
    // Record 10 lies in the first block, which is no longer held, so reading its bytes takes one
    // call.
    EXPECT_EQ(count.calls(test_support::FileOp::read, "SAMPLE.DBF"), 3);
  }
  // Changes through the table: deleting, recalling, appending, a record put back whole.
  ASSERT_TRUE(t.go_to(8));
  t.delete_record();
  ASSERT_TRUE(t.go_to(14));
  t.recall();
  ASSERT_TRUE(t.go_to(15));
  // A record put back whole with '*' as its first byte marks record 15 deleted.
  t.put_record("*" + std::string(17, ' '));
  ASSERT_EQ(t.append_blank(), 5001U);
  t.delete_record();
  ASSERT_EQ(t.append_blank(), 5002U);
  for (const auto& [r, gone] : std::vector<std::pair<std::uint32_t, bool>>{
           {8, true}, {14, false}, {15, true}, {21, true}, {5001, true}, {5002, false}}) {
    ASSERT_TRUE(t.go_to(r));
    EXPECT_EQ(t.deleted(), gone) << r;
    EXPECT_EQ(t.record_bytes()[0] == '*', gone) << r;
  }
  // The current record is 5002, the blank one appended last.
  EXPECT_EQ(t.text(1), "        ");
  t.zap();
  ASSERT_EQ(t.append_blank(), 1U);
  ASSERT_TRUE(t.go_to(1));
  // After zap and append, record 1 is a new blank record, not one that was deleted before.
  EXPECT_FALSE(t.deleted());
  t.close();
  // A shared open reads the same from the file.
  Table s = Table::open(path, OpenMode::shared);
  EXPECT_EQ(s.record_count(), 1U);
}


// Read in runs side by side: every record once, with its own bytes, in
// record-number order within its run, from more than one run.
TEST(TableWrite, AScanInRunsSideBySideVisitsEveryRecordOnce) {
  TempDir dir;
  const std::string path = dir / "WIDE.DBF";
  {
    Table t = Table::create(path, {{"N", 'C', 8, 0}, {"A", 'C', 250, 0}, {"B", 'C', 250, 0}, {"C", 'C', 250, 0}});
    // 759 is the flag plus 8 + 3 × 250. A 1 MB block holds 1,381 such records, and 5000 of them
    // span four blocks.
    for (int i = 1; i <= 5000; ++i) {  // 759-byte records: 1,381 in a 1 MB block, 4 blocks
      ASSERT_TRUE(t.append_blank());
      t.set_text(1, std::to_string(i));
    }
  }
  Table t = Table::open(path, OpenMode::shared);
  std::mutex mutex;
  // Indexed by record number, 1 to 5000; slot 0 is unused.
  std::vector<int> times(5001, 0);
  std::vector<std::uint32_t> last(4, 0);
  bool in_order = true, right_bytes = true;
  t.scan_parallel(
      [&](int run, std::uint32_t recno, std::string_view record) {
        const std::lock_guard<std::mutex> hold(mutex);
        ++times.at(recno);
        // Within one run, record numbers must rise strictly.
        in_order = in_order && recno > last.at(static_cast<std::size_t>(run));
        last[static_cast<std::size_t>(run)] = recno;
        // Bytes 1 to 8 are field N: the record's number, left-aligned and padded to 8.
        right_bytes = right_bytes && record.substr(1, 8) == (std::to_string(recno) + "        ").substr(0, 8);
      },
      4);
  EXPECT_EQ(std::count(times.begin() + 1, times.end(), 1), 5000);
  EXPECT_TRUE(in_order);
  EXPECT_TRUE(right_bytes);
  // Each of the four runs visited at least one record.
  EXPECT_EQ(std::count_if(last.begin(), last.end(), [](std::uint32_t r) { return r != 0; }), 4);
}

}  // namespace
}  // namespace xb

// Option 6.2, the automatic numbering of prepared invoices, driven from the main
// menu ("6", "2"), and the invoice counter shared by stations that number at
// the same time.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "../maint/maint_test_support.hpp"
#include "app/office/office_common.hpp"
#include "app/shell/settings.hpp"
#include "support/fault_injection.hpp"
#include "support/office_builder.hpp"
#include "support/temp_dir.hpp"
#include "xbase/num/date_format.hpp"
#include "xbase/num/strings.hpp"

namespace app::test {
namespace {

constexpr const char* kCorrectoOrLeave = "¿ CORRECTO ?  [ ]  [+] Revisar / [-] Salir";
constexpr const char* kDone = "PROCESO TERMINADO, Pulse una tecla ...";
constexpr const char* kNothing = "¡ NO HAY FACTURACION AUTOMATICA !, Pulse un tecla ...";
constexpr const char* kTooHigh = "¡ NUMERO DE FACTURA DEMASIADO ALTO !";

// One invoice line as another program reads RENTA15.
struct Line {
  long family, member;
  std::string head;  // TEXTO 1-12: number and date
  std::string tail;  // TEXTO 29-60: concept and marks
};

class NumberingTest : public MaintFixture {
 protected:
  // Settings with the last invoice `number` of `date`, fields waiting for Enter.
  void counter(long number, xb::Date date) const {
    xb::MemVars v = read_settings(exists("RENMEMOR.MEM") ? "RENMEMOR.MEM" : "RENMEMOR.RES");
    v.set("MMEMCONFIR", "+");
    v.set("MMEMNUMERO", xb::Decimal(number));
    v.set("MMEMFECHA", date);
    write_settings(v);
  }
  static std::string prepared(const std::string& concept_text, char iva = '+', char retention = '+') {
    return office::invoice_text(0, "10-05-16", concept_text, iva, retention);
  }
  // Families 3 (declarant and spouse), 5 and 8 (a couple); prepared invoices of
  // 8's couple, 3's spouse and 3's declarant (two lines), written in that
  // order; invoice 40 of family 5 already numbered.
  static void invoices(test_support::OfficeBuilder& b) {
    b.family(3).declarant("GARCIA PEREZ, JUAN", "12345678Z").spouse("LOPEZ RUIZ, ANA", "87654321X");
    b.family(5).declarant("SOLER MAS, EVA", "12345678Z");
    b.family(8).declarant("NUNEZ CANO, ROSA", "12345678Z").spouse("ORTIZ MAS, IVAN", "87654321X");
    b.item(8, 0, "  ").clave("FA").texto(prepared("DECLARACION CONJUNTA")).valor("150.00");
    b.item(3, 2, "  ").clave("FA").texto(prepared("DECLARACION RENTA", '+', '-')).valor("60.00");
    b.item(3, 1, "  ").clave("FA").texto(prepared("DECLARACION RENTA")).valor("100.00");
    b.item(3, 1, "  ").clave("FA").texto(prepared("PATRIMONIO", '-', '-')).valor("50.00");
    b.item(5, 1, "  ").clave("FA").texto(office::invoice_text(40, "01-05-16", "CONSULTA", '+', '+')).valor("30.00");
    b.item(5, 1, "  ").clave("FB").texto("EN EFECTIVO");
  }
  Station& start(long number = 41) {
    counter(number, xb::Date::from_ymd(2016, 5, 10));
    Station& st = office(invoices);
    st.s.MFECHA = xb::Date::from_ymd(2016, 5, 12);
    return st;
  }

  // The "FA" records in record order.
  std::vector<Line> lines() const {
    xb::Table t = xb::Table::open(path("RENTA15.DBF"), xb::OpenMode::shared);
    std::vector<Line> out;
    for (std::uint32_t r = 1; r <= t.record_count(); ++r) {
      t.go_to(r);
      if (t.deleted() || t.text("CLAVE") != "FA") continue;
      const std::string texto = t.text("TEXTO");
      out.push_back({std::stol(t.text("RENTANUM")), std::stol(t.text("DECLANUM")), texto.substr(0, 12),
                     xb::rtrim(texto.substr(28))});
    }
    return out;
  }
  std::string head_of(long family, long member) const {
    for (const Line& l : lines())
      if (l.family == family && l.member == member) return l.head;
    return "(none)";
  }
  InvoiceCounter file_counter() const {
    const xb::MemVars v = read_settings();
    return {*v.number("MMEMNUMERO"), *v.date("MMEMFECHA")};
  }
  const Shot* shot_with(const std::vector<Shot>& seen, const std::string& prompt) const {
    for (const Shot& shot : seen)
      if (shot.prompt().starts_with(prompt)) return &shot;
    return nullptr;
  }
};

TEST_F(NumberingTest, PreparedInvoicesTakeConsecutiveNumbersInFamilyAndMemberOrder) {
  Station& st = start();
  std::optional<InvoiceCounter> at_end;
  // Start 42 and the run date offered; the date typed; the whole range.
  const std::vector<Shot> seen =
      RegisterFixture::drive(st, "62{Enter}120516{Enter}{Enter}{Enter}{Enter}{Enter}--+", [&](const Shot& shot) {
        if (shot.prompt() == kDone) at_end = file_counter();
      });

  const Shot* done = shot_with(seen, kDone);
  ASSERT_NE(done, nullptr);
  EXPECT_EQ(trimmed(done->at(18, 10, 60)), "Creada Fac.Núm. :    42  Cliente :   3 GARCIA PEREZ, JUAN");
  EXPECT_EQ(done->at(19, 28, 5), "   44");
  EXPECT_EQ(done->at(19, 45, 20), "  8 NUNEZ CANO, ROSA");
  EXPECT_EQ(head_of(3, 2), "  4312-05-16");
  EXPECT_EQ(head_of(8, 0), "  4412-05-16");
  EXPECT_EQ(head_of(5, 1), "  4001-05-16");
  for (const Line& l : lines()) {
    if (l.family == 3 && l.member == 1) {
      EXPECT_EQ(l.head, "  4212-05-16");
    }
  }
  // The concepts and marks stay as they were.
  std::vector<std::string> concepts;
  for (const Line& l : lines()) concepts.push_back(l.tail);
  EXPECT_EQ(concepts, (std::vector<std::string>{"DECLARACION CONJUNTA          ++", "DECLARACION RENTA             +-",
                                                "DECLARACION RENTA             ++", "PATRIMONIO                    --",
                                                "CONSULTA                      ++"}));
  ASSERT_TRUE(at_end.has_value());
  EXPECT_EQ(at_end->number, xb::Decimal(44));
  EXPECT_EQ(at_end->date, xb::Date::from_ymd(2016, 5, 12));
}

// Numbering today, in 2026: the date typed "16-12-26" is 2026, the year nearest
// to today (not 1926, which would be refused as before the last invoice); the
// invoices carry "16-12-26" and the counter's date is 2026's.
TEST_F(NumberingTest, ADateTypedWithTheYearOfTodayAfter2019IsAccepted) {
  Station& st = start();
  st.s.today = xb::Date::from_ymd(2026, 12, 16);
  st.s.MFECHA = st.s.today;
  const std::vector<Shot> seen = RegisterFixture::drive(st, "62{Enter}161226{Enter}{Enter}{Enter}{Enter}{Enter}--+");
  for (const Shot& shot : seen) EXPECT_EQ(shot.row(10).find("FECHA NO VALIDA"), std::string::npos);
  ASSERT_NE(shot_with(seen, kDone), nullptr);
  EXPECT_EQ(head_of(3, 2), "  4316-12-26");
  EXPECT_EQ(head_of(8, 0), "  4416-12-26");
  EXPECT_EQ(file_counter().date, xb::Date::from_ymd(2026, 12, 16));
}

TEST_F(NumberingTest, StartNumberNotAboveTheLastIsRefused) {
  Station& st = start();
  // 41 refused, 42 accepted, then "-" at the question.
  const std::vector<Shot> seen = RegisterFixture::drive(st, "6241{Enter}42{Enter}{Enter}{Enter}{Enter}---+");
  const Shot* refused = nullptr;
  for (const Shot& shot : seen)
    if (!refused && shot.at(8, 40, 33) == "¡ NUMERO NO VALIDO !, anterior 41") refused = &shot;
  ASSERT_NE(refused, nullptr) << "no refusal of 41";
  EXPECT_EQ(xb::alltrim(refused->at(8, 29, 5)), "41");
  const Shot* question = shot_with(seen, kCorrectoOrLeave);
  ASSERT_NE(question, nullptr);
  EXPECT_EQ(xb::alltrim(question->at(8, 29, 40)), "42");  // the message is gone
  EXPECT_EQ(head_of(3, 2), "   010-05-16");
}

TEST_F(NumberingTest, ARangeWithoutPreparedInvoicesChangesNothing) {
  Station& st = start();
  std::optional<InvoiceCounter> at_message;
  const std::vector<Shot> seen =
      RegisterFixture::drive(st, "62{Enter}{Enter}5{Enter}5{Enter}{Enter}{Enter}--+", [&](const Shot& shot) {
        if (shot.prompt() == kNothing) at_message = file_counter();
      });
  ASSERT_NE(shot_with(seen, kNothing), nullptr);
  EXPECT_EQ(shot_with(seen, kDone), nullptr);
  ASSERT_TRUE(at_message.has_value());
  EXPECT_EQ(at_message->number, xb::Decimal(41));
  EXPECT_EQ(head_of(5, 1), "  4001-05-16");
  EXPECT_EQ(head_of(3, 1), "   010-05-16");
}

// The couple's joint invoice (member 0) comes before the members' invoices of
// the same family, whatever order the lines were written in.
TEST_F(NumberingTest, TheJointInvoiceIsNumberedBeforeTheMembersOfItsFamily) {
  counter(41, xb::Date::from_ymd(2016, 5, 10));
  Station& st = office([](test_support::OfficeBuilder& b) {
    b.family(8).declarant("NUNEZ CANO, ROSA", "12345678Z").spouse("ORTIZ MAS, IVAN", "87654321X");
    b.item(8, 2, "  ").clave("FA").texto(prepared("CONYUGE")).valor("20.00");
    b.item(8, 1, "  ").clave("FA").texto(prepared("DECLARANTE")).valor("20.00");
    b.item(8, 0, "  ").clave("FA").texto(prepared("CONJUNTA")).valor("20.00");
  });
  st.s.MFECHA = xb::Date::from_ymd(2016, 5, 12);
  RegisterFixture::drive(st, "62{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}--+");
  EXPECT_EQ(head_of(8, 0), "  4212-05-16");
  EXPECT_EQ(head_of(8, 1), "  4312-05-16");
  EXPECT_EQ(head_of(8, 2), "  4412-05-16");
}

// Numbers have four characters: the run stops before 10,000 and keeps the rest prepared.
TEST_F(NumberingTest, TheRunStopsAtNineThousandNineHundredNinetyNine) {
  Station& st = start(9998);
  const std::vector<Shot> seen = RegisterFixture::drive(st, "62{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}--+");
  ASSERT_NE(shot_with(seen, kTooHigh), nullptr);
  ASSERT_NE(shot_with(seen, kDone), nullptr);
  EXPECT_EQ(head_of(3, 1), "999912-05-16");
  EXPECT_EQ(head_of(3, 2), "   010-05-16");
  EXPECT_EQ(head_of(8, 0), "   010-05-16");
  EXPECT_EQ(file_counter().number, xb::Decimal(9999));
}

// Another station numbers while this one is at the question: the run is
// refused before it numbers anything, naming the new last number.
TEST_F(NumberingTest, ACounterMovedByAnotherStationMeanwhileStopsTheRun) {
  Station& st = start();
  bool moved = false;
  const std::vector<Shot> seen =
      RegisterFixture::drive(st, "62{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}--+", [&](const Shot& shot) {
        if (!moved && shot.prompt() == kCorrectoOrLeave) {
          moved = true;
          Station& other = another_station();
          other.s.MMEMNUMERO = xb::Decimal(45);
          save_settings(other.s);
        }
      });
  ASSERT_TRUE(moved);
  EXPECT_NE(shot_with(seen, "¡ NUMERO NO VALIDO !, anterior 45"), nullptr);
  EXPECT_EQ(shot_with(seen, kDone), nullptr);
  EXPECT_EQ(head_of(3, 1), "   010-05-16");
  EXPECT_EQ(file_counter().number, xb::Decimal(45));
}

// A run stopped between the two lines of family 3's declarant leaves the first
// with 42 and the second prepared, after it saved the counter past its last
// invoice (44). The next run gives the prepared line 42 and its date: an owner
// has one invoice, under one number; only the invoices without a number take
// new ones, and the counter moves only when one does.
struct StoppedRun {
  const char* name;
  bool others_numbered;  // the stopped run had numbered 3/2 and 8/0 (43, 44)
  std::vector<std::string> heads;  // 3/1 (both lines), 3/2, 8/0 after the next run
  long counter;
  std::string counter_date;
  friend void PrintTo(const StoppedRun& c, std::ostream* os) { *os << c.name; }
};

class StoppedRunTest : public NumberingTest, public ::testing::WithParamInterface<StoppedRun> {};

TEST_P(StoppedRunTest, TheInvoiceItStoppedInTakesItsOwnNumberAgain) {
  const StoppedRun& c = GetParam();
  counter(44, xb::Date::from_ymd(2016, 5, 12));
  Station& st = office([&c](test_support::OfficeBuilder& b) {
    b.family(3).declarant("GARCIA PEREZ, JUAN", "12345678Z").spouse("LOPEZ RUIZ, ANA", "87654321X");
    b.family(8).declarant("NUNEZ CANO, ROSA", "12345678Z").spouse("ORTIZ MAS, IVAN", "87654321X");
    const auto line = [](long number, const char* date, const char* concept_text) {
      return office::invoice_text(number, date, concept_text, '+', '+');
    };
    b.item(3, 1, "  ").clave("FA").texto(line(42, "12-05-16", "DECLARACION RENTA")).valor("100.00");
    b.item(3, 1, "  ").clave("FA").texto(line(0, "10-05-16", "PATRIMONIO")).valor("50.00");
    const auto other = [&c, &line](long number, const char* concept_text) {
      return c.others_numbered ? line(number, "12-05-16", concept_text) : prepared(concept_text);
    };
    b.item(3, 2, "  ").clave("FA").texto(other(43, "RENTA")).valor("60.00");
    b.item(8, 0, "  ").clave("FA").texto(other(44, "CONJUNTA")).valor("150.00");
  });
  st.s.MFECHA = xb::Date::from_ymd(2016, 5, 13);
  const std::vector<Shot> seen = RegisterFixture::drive(st, "62{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}--+");

  const Shot* done = shot_with(seen, kDone);
  ASSERT_NE(done, nullptr);
  EXPECT_EQ(trimmed(done->at(18, 10, 60)), "Creada Fac.Núm. :    42  Cliente :   3 GARCIA PEREZ, JUAN");
  std::vector<std::string> heads;
  for (const Line& l : lines()) heads.push_back(l.head);
  EXPECT_EQ(heads, c.heads);
  EXPECT_EQ(static_cast<long>(file_counter().number.to_int()), c.counter);
  EXPECT_EQ(xb::dtoc(file_counter().date), c.counter_date);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, StoppedRunTest,
    ::testing::Values(
        StoppedRun{"WithInvoicesStillToNumber", false,
                   {"  4212-05-16", "  4212-05-16", "  4513-05-16", "  4613-05-16"}, 46, "13-05-16"},
        StoppedRun{"WithNothingElseToNumber", true,
                   {"  4212-05-16", "  4212-05-16", "  4312-05-16", "  4412-05-16"}, 44, "12-05-16"}),
    [](const ::testing::TestParamInfo<StoppedRun>& p) { return p.param.name; });

// A station killed at any write of a run: the counter the settings file
// keeps is never below a number stored on an invoice, so the next number
// given, by the entry or by another run, is a new one.
TEST_F(NumberingTest, AStationKilledAtAnyWriteOfARunLeavesTheCounterAboveEveryNumberStored) {
  counter(41, xb::Date::from_ymd(2016, 5, 10));
  test_support::OfficeBuilder b(dir.path());
  invoices(b);
  b.build();
  const std::map<std::string, std::string> office = test_support::folder_files(dir.path());
  int numbered = 0;  // kills after an invoice was numbered
  for (int n = 1;; ++n) {
    SCOPED_TRACE(testing::Message() << "killed at write " << n);
    ASSERT_LE(n, 100) << "the run never ended";
    test_support::put_folder_back(dir.path(), office);
    const test_support::ChildEnd end = test_support::run_in_child([&] {
      Station& st = another_station();
      st.s.MFECHA = xb::Date::from_ymd(2016, 5, 12);
      test_support::FaultInjector crash({.op = test_support::FileOp::write, .nth = n, .crash = true});
      RegisterFixture::drive(st, "62{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}--+");
    });
    if (end.returned()) break;  // the run has no n-th write
    ASSERT_TRUE(end.killed());
    long highest = 0;
    for (const Line& l : lines()) highest = std::max(highest, std::stol(l.head.substr(0, 4)));
    EXPECT_GE(static_cast<long>(file_counter().number.to_int()), highest);
    if (highest > 40) ++numbered;
  }
  EXPECT_GT(numbered, 0);
}

// Stations numbering at once, each its own process: one runs 6.2 over five
// prepared invoices (again when another station's number stops it), three give
// numbers one at a time under the held settings file as the invoice entry does.
// Every number is given once, and 6.2's five are consecutive.
TEST_F(NumberingTest, StationsNumberingAtOnceNeverShareANumber) {
  counter(41, xb::Date::from_ymd(2016, 5, 10));
  test_support::OfficeBuilder b(dir.path());
  for (long f = 1; f <= 5; ++f) {
    b.family(f).declarant("CLIENTE " + std::to_string(f), "12345678Z");
    b.item(f, 1, "  ").clave("FA").texto(prepared("ASESORIA")).valor("10.00");
  }
  b.build();

  int go[2];
  ASSERT_EQ(::pipe(go), 0);
  constexpr int kGivers = 3;
  constexpr int kEach = 5;
  std::vector<pid_t> pids;
  for (int p = 0; p <= kGivers; ++p) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid > 0) {
      pids.push_back(pid);
      continue;
    }
    ::close(go[1]);
    char c = 0;
    (void)!::read(go[0], &c, 1);  // all start together
    int status = 0;
    try {
      if (p == 0) {
        status = 1;
        for (int attempt = 0; attempt < 100 && status != 0; ++attempt) {
          Station& st = another_station();
          st.s.MFECHA = xb::Date::from_ymd(2016, 5, 12);
          RegisterFixture::drive(st, "62{Enter}{Enter}1{Enter}5{Enter}{Enter}{Enter}--+");
          if (head_of(5, 1) != "   010-05-16") status = 0;
        }
      } else {
        std::FILE* out = std::fopen(path("given" + std::to_string(p)).c_str(), "w");
        for (int k = 0; k < kEach; ++k) {
          Station& st = another_station();
          HeldSettings held(st.s);
          const long n = static_cast<long>(held.counter().number.to_int()) + 1;
          st.s.MMEMNUMERO = xb::Decimal(n);
          st.s.MMEMFECHA = xb::Date::from_ymd(2016, 5, 12);
          held.save();
          std::fprintf(out, "%ld\n", n);
        }
        std::fclose(out);
      }
    } catch (const std::exception& e) {
      std::fprintf(stderr, "station %d: %s\n", p, e.what());
      status = 2;
    }
    std::fflush(nullptr);
    ::_exit(status);
  }
  ::close(go[0]);
  ::close(go[1]);  // every child starts
  for (const pid_t pid : pids) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }

  std::vector<long> numbers;
  for (int p = 1; p <= kGivers; ++p) {
    std::FILE* in = std::fopen(path("given" + std::to_string(p)).c_str(), "r");
    ASSERT_NE(in, nullptr);
    long n = 0;
    while (std::fscanf(in, "%ld", &n) == 1) numbers.push_back(n);
    std::fclose(in);
  }
  std::vector<long> run;
  for (long f = 1; f <= 5; ++f) run.push_back(std::stol(head_of(f, 1).substr(0, 4)));
  for (std::size_t i = 1; i < run.size(); ++i) EXPECT_EQ(run[i], run[i - 1] + 1) << "6.2 gave no consecutive numbers";
  numbers.insert(numbers.end(), run.begin(), run.end());
  std::sort(numbers.begin(), numbers.end());
  std::vector<long> expected;
  for (long n = 42; n < 42 + kGivers * kEach + 5; ++n) expected.push_back(n);
  EXPECT_EQ(numbers, expected);
  EXPECT_EQ(file_counter().number, xb::Decimal(expected.back()));
}

}  // namespace
}  // namespace app::test

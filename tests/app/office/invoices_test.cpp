// The invoice entry as the office uses it after finishing a family's returns:
// a new invoice takes the next number and the last date, a typed number moves
// the counter, 0 only prepares, a numbered invoice is shown until "+", blank
// concepts and a blank payable-at text delete their records, a digit copies a
// standard concept, the concept table is edited and saved without touching
// what else its records hold, and no number is ever given twice: not by two
// stations at once, nor after a station stopped in the middle of a save. A
// save that cannot be made whole writes nothing.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "../income/income_test_support.hpp"
#include "../shell/whole_program_test_support.hpp"
#include "app/maint/maintenance.hpp"
#include "app/office/office.hpp"
#include "app/program/program.hpp"
#include "app/office/office_common.hpp"
#include "app/shell/invoice_mark.hpp"
#include "app/shell/locks.hpp"
#include "app/shell/menus.hpp"
#include "app/shell/settings.hpp"
#include "app/shell/tables.hpp"
#include "support/fault_injection.hpp"
#include "support/office_builder.hpp"
#include "support/table_cuts.hpp"
#include "support/temp_dir.hpp"
#include "xbase/cp850/cp850.hpp"
#include "xbase/dbf/table.hpp"
#include "xbase/mem/mem_vars.hpp"
#include "xbase/num/date_format.hpp"
#include "xbase/num/format.hpp"
#include "xbase/num/strings.hpp"

namespace {

using app::test::Shot;
using app::test::Station;

// One invoice record of RENTA15 as another program reads the file.
struct Stored {
  long declanum;
  std::string clave;
  std::string texto;  // trailing blanks cut
  std::string valor;  // trimmed
  friend bool operator==(const Stored&, const Stored&) = default;
};

std::ostream& operator<<(std::ostream& o, const Stored& r) {
  return o << r.declanum << " " << r.clave << " [" << r.texto << "] " << r.valor;
}

// The TEXTO of a line as the entry writes it, without its trailing blanks.
std::string line_text(long number, const std::string& date, const std::string& concept_text, char iva, char retention) {
  return xb::rtrim(app::office::invoice_text(number, date, xb::cp850::from_utf8(concept_text).text, iva, retention));
}

class InvoiceEntryTest : public app::test::IncomeFixture {
 protected:
  // Family 5 (the declarant only) with `items`, rates 21 and 15, and the
  // settings file's counter at 10 of 31-12-15.
  Station& family(const std::function<void(test_support::OfficeBuilder&)>& items = {}, long counter = 10) {
    Station& st = on_family(items);
    st.s.MMEMIVA = 21;
    st.s.MMEMRET = 15;
    set_counter(st, counter);
    return st;
  }

  static void set_counter(Station& st, long number) {
    st.s.MMEMNUMERO = number;
    st.s.MMEMFECHA = xb::ctod("31-12-15");
    app::save_settings(st.s);
  }

  // The entry with `keys` typed (they must end at the member prompt by "-");
  // `at_wait`, when given, runs at every key wait, as another station would
  // act while this one waits.
  void invoices(Station& st, const std::string& keys, const std::function<void(const Shot&)>& at_wait = {}) {
    run(st, keys, [&st] { app::office::PREPAFAC(st.s); }, at_wait);
    EXPECT_TRUE(st.backend.finished());
  }

  // The undeleted "FA" and "FB" records, in record order.
  std::vector<Stored> records() const {
    xb::Table t = xb::Table::open(path("RENTA15.DBF"), xb::OpenMode::shared);
    std::vector<Stored> found;
    for (std::uint32_t r = 1; r <= t.record_count(); ++r) {
      t.go_to(r);
      const std::string clave = t.text("CLAVE");
      if (t.deleted() || (clave != "FA" && clave != "FB")) continue;
      found.push_back({std::stol(xb::alltrim(t.text("DECLANUM"))), clave, xb::rtrim(t.text("TEXTO")),
                       xb::alltrim(t.text("VALOR"))});
    }
    return found;
  }

  long file_counter(Station& st) { return static_cast<long>(app::read_invoice_counter(st.s).number.to_int()); }

  std::string concept_record(std::uint32_t recno) const {
    xb::Table t = xb::Table::open(path("RENTEXTO.DBF"), xb::OpenMode::shared);
    t.go_to(recno);
    return t.text("TEXTO");
  }

  static std::string amount(const Shot& shot, int row, int col) { return xb::alltrim(shot.at(row, col, 13)); }

  // The counter the settings file holds.
  long counter_in_file() const { return static_cast<long>(read_settings().number("MMEMNUMERO")->to_int()); }

  // Family 5's declarant's invoice of two lines prepared on 31-12-15.
  static void prepared_invoice(test_support::OfficeBuilder& b) {
    for (const char* concept_text : {"HONORARIOS", "SUPLIDOS"})
      b.item(5, 1, "  ")
          .clave("FA")
          .texto(app::office::invoice_text(0, "31-12-15", concept_text, '+', '+'))
          .valor("1.00");
  }

  // Family 5's declarant's invoice mark FAC0051.PEN, whose lines take
  // `heading` by the writes `plan`.
  void write_mark(const std::string& heading, std::span<const app::InvoiceLineWrite> plan) const {
    std::string mark;
    for (const std::string& line : app::invoice_mark_lines(5, 1, heading, plan)) mark += line + "\r\n";
    write("FAC0051.PEN", mark);
  }

  // FAC0051.PEN held as a live station holds its mark; the descriptor, closed
  // to let it go.
  int mark_held() const {
    const int fd = ::open(path("FAC0051.PEN").c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(::flock(fd, LOCK_EX), 0);
    return fd;
  }

  // Family 5 with an invoice prepared (number 0) of two lines, records 1 and
  // 2, and a work item in record 3, the last; the prepared invoice numbered
  // with the number offered (11) and saved, after another station gave line
  // 1's record to family 6 while the invoice was shown. `meanwhile` runs just
  // after that, `at_message` at every message, and `more` is typed after the
  // save (it must end at the member prompt by "-").
  Station& number_after_line_one_taken(const std::function<void()>& meanwhile,
                                       const std::function<void()>& at_message, const std::string& more) {
    Station& st = family([](test_support::OfficeBuilder& b) {
      b.item(5, 1, "  ").clave("FA").texto(app::office::invoice_text(0, "15-01-16", "HONORARIOS", '+', '+')).valor("100.00");
      b.item(5, 1, "  ").clave("FA").texto(app::office::invoice_text(0, "15-01-16", "SUPLIDOS", '-', '-')).valor("5.00");
      b.item(5, 1, "A ").texto("EMPRESA").valor(4, "1000");
    });
    Station& other = started();
    bool taken = false;
    const auto line_one_taken = [&other] {
      xb::WorkArea& a = other.s.areas.area(app::kAreaRenta);
      a.go_to(1);
      ASSERT_TRUE(a.lock_record());
      a.set_number("RENTANUM", 6);
      a.flush();
      a.unlock_all();
    };
    // Shown, "+", the number, date and payable-at text kept, line 1 kept, "-" at line 2, saved.
    invoices(st, "1+{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}-{Space}" + more, [&](const Shot& shot) {
      if (!taken && shot.prompt().starts_with("¿ CORRECTO ?")) {
        taken = true;
        line_one_taken();
        meanwhile();
      }
      if (shot.prompt().starts_with("¡ ")) at_message();
    });
    EXPECT_TRUE(taken);
    return st;
  }

  // That save refused with `message`: nothing is written, no number given, and
  // the invoice is edited again as typed. `cause`, run once line 1's record is
  // taken, makes the save fail; `cured` runs at the message.
  void expect_refused_whole(const std::string& message, const std::function<void()>& cause,
                            const std::function<void()>& cured) {
    const std::vector<std::string> files = {"RENTA15.DBF", "RENTA15.NDX", "IMPRE15.NDX", "PATRI15.NDX", "RENMEMOR.MEM"};
    std::map<std::string, std::string> before;
    number_after_line_one_taken(
        [&] {
          cause();
          for (const std::string& f : files) before[f] = read(f);
        },
        cured, "{Enter}{Esc}-");
    const Shot* refusal = waiting_at(message);
    ASSERT_NE(refusal, nullptr);
    const Shot* again = refusal + 1;
    EXPECT_TRUE(again->prompt().starts_with("(0) Sólo Preparar")) << again->prompt();
    EXPECT_EQ(again->at(6, 19, 5), "   11") << "the number still offered";
    EXPECT_EQ(again->at(13, 2, 10), "HONORARIOS");
    EXPECT_EQ(again->at(14, 2, 8), "SUPLIDOS");
    for (const std::string& f : files) EXPECT_EQ(read(f), before[f]) << f;
    EXPECT_EQ(counter_in_file(), 10) << "no number given";
  }
};

// One line typed in full: concept, marks, amount.
std::string typed_line(const std::string& concept_text, const std::string& marks, const std::string& amount) {
  return concept_text + "{Enter}" + marks.substr(0, 1) + "{Enter}" + marks.substr(1, 1) + "{Enter}" + amount +
         "{Enter}";
}

// A member without an invoice: "ALTA", the next number and the last date;
// saving with that number stores the line and moves the counter to it.
TEST_F(InvoiceEntryTest, ANewInvoiceTakesTheNextNumberAndMovesTheCounter) {
  Station& st = family();
  invoices(st, "1{Enter}{Enter}EN EFECTIVO{Enter}" + typed_line("HONORARIOS", "+-", "100") + "-{Space}-");

  const Shot* number = waiting_at("(0) Sólo Preparar");
  ASSERT_NE(number, nullptr);
  EXPECT_EQ(number->at(6, 19, 5), "   11");
  EXPECT_EQ(number->at(6, 34, 8), "31-12-15");
  EXPECT_EQ(number->at(6, 49, 4), "ALTA");
  EXPECT_NE(number->row(3).find(" 1.4.- ACABAR DECLARACIONES : FACTURA "), std::string::npos);

  EXPECT_EQ(records(), (std::vector<Stored>{{1, "FA", line_text(11, "31-12-15", "HONORARIOS", '+', '-'), "100.00"},
                                            {1, "FB", "EN EFECTIVO", ""}}));
  EXPECT_EQ(file_counter(st), 11);
  EXPECT_EQ(st.s.MMEMNUMERO, xb::Decimal(11));
  EXPECT_EQ(st.s.areas.selected(), app::kAreaLista);
  EXPECT_EQ(st.s.areas.area(app::kAreaRenta).order(), 1);
}

// An invoice made today, in 2026, typed "16-12-26": the year is 2026, the
// one nearest to today (not 1926, which would be before the last invoice and
// refused), and it becomes the counter's date; the stored text stays "16-12-26".
TEST_F(InvoiceEntryTest, AnInvoiceDatedTodayAfter2019IsAccepted) {
  Station& st = family();
  st.s.today = xb::Date::from_ymd(2026, 12, 16);
  invoices(st, "1{Enter}161226{Enter}{Enter}" + typed_line("HONORARIOS", "+-", "100") + "-{Space}-");

  EXPECT_EQ(waiting_at("¡ ALTA ANTERIOR"), nullptr);
  const Shot* payable = nullptr;  // the date as the screen shows it once left
  for (const Shot& shot : shots)
    if (shot.screen.row() == 8 && !payable) payable = &shot;
  ASSERT_NE(payable, nullptr);
  EXPECT_EQ(payable->at(6, 34, 8), "16-12-26");
  EXPECT_EQ(records(), (std::vector<Stored>{{1, "FA", line_text(11, "16-12-26", "HONORARIOS", '+', '-'), "100.00"}}));
  EXPECT_EQ(file_counter(st), 11);
  EXPECT_EQ(app::read_invoice_counter(st.s).date, xb::Date::from_ymd(2026, 12, 16));
}

// A typed number above the last one is the invoice's and the counter's; 0 only
// prepares (the date is not asked) and leaves the counter; a number not above
// the last one is refused at the field with the counter shown.
class InvoiceNumberTest : public InvoiceEntryTest {
 protected:
  void typed(const std::string& number_keys, long stored, long counter) {
    Station& st = family();
    invoices(st, "1" + number_keys + "{Enter}" + typed_line("HONORARIOS", "++", "50") + "-{Space}-");
    EXPECT_EQ(records(),
              (std::vector<Stored>{{1, "FA", line_text(stored, "31-12-15", "HONORARIOS", '+', '+'), "50.00"}}));
    EXPECT_EQ(file_counter(st), counter);
  }
};

TEST_F(InvoiceNumberTest, AHigherNumberMovesTheCounterToIt) { typed("15{Enter}{Enter}", 15, 15); }

TEST_F(InvoiceNumberTest, ZeroOnlyPreparesWithTheLastDate) {
  typed("0{Enter}", 0, 10);
  const Shot* prepared = showing(6, "SOLO PREPARAR");
  ASSERT_NE(prepared, nullptr);
  EXPECT_EQ(prepared->at(6, 34, 13), "SOLO PREPARAR");
}

TEST_F(InvoiceNumberTest, ANumberNotAboveTheLastIsRefusedAtTheField) {
  typed("9{Enter}12{Enter}{Enter}", 12, 12);
  const Shot* refused = showing(23, "ALTA ANTERIOR");
  ASSERT_NE(refused, nullptr);
  EXPECT_EQ(refused->at(23, 35, 24), "¡ ALTA ANTERIOR :   10 !");
}

// A numbered invoice is shown first: a blank answer writes nothing; "+" then a
// blank rewrites its lines with the number on the screen, any number (the
// counter stays).
TEST_F(InvoiceEntryTest, ANumberedInvoiceIsShownUntilPlusAndRewrittenWhole) {
  Station& st = family([](test_support::OfficeBuilder& b) {
    b.item(5, 1, "  ")
        .clave("FA")
        .texto(app::office::invoice_text(7, "15-01-16", "HONORARIOS", '+', '+'))
        .valor("100.00");
    b.item(5, 1, "  ").clave("FA").texto(app::office::invoice_text(7, "15-01-16", "SUPLIDOS", '-', '-')).valor("5.00");
  });
  const std::string before = read("RENTA15.DBF");
  invoices(st, "1{Space}-");
  EXPECT_EQ(read("RENTA15.DBF"), before);
  const Shot* shown = waiting_at("¿ CORRECTO ?");
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->at(6, 49, 12), "MODIFICACION");
  EXPECT_EQ(shown->at(6, 19, 5), "    7");
  EXPECT_EQ(shown->at(14, 2, 8), "SUPLIDOS");
  EXPECT_EQ(waiting_at("(0) Sólo Preparar"), nullptr);  // nothing was read

  invoices(st, "1+3{Enter}{Enter}{Enter}" + std::string("{Enter}{Enter}{Enter}{Enter}") + "-{Space}-");
  EXPECT_EQ(records(), (std::vector<Stored>{{1, "FA", line_text(3, "15-01-16", "HONORARIOS", '+', '+'), "100.00"},
                                            {1, "FA", line_text(3, "15-01-16", "SUPLIDOS", '-', '-'), "5.00"}}));
  EXPECT_EQ(file_counter(st), 10);
}

// Blanking a stored line's concept deletes its record; blanking the
// payable-at text deletes the "FB" record.
TEST_F(InvoiceEntryTest, BlankConceptAndPayableAtDeleteTheirRecords) {
  Station& st = family([](test_support::OfficeBuilder& b) {
    b.item(5, 1, "  ")
        .clave("FA")
        .texto(app::office::invoice_text(7, "15-01-16", "HONORARIOS", '+', '+'))
        .valor("100.00");
    b.item(5, 1, "  ").clave("FA").texto(app::office::invoice_text(7, "15-01-16", "SUPLIDOS", '-', '-')).valor("5.00");
    b.item(5, 1, "  ").clave("FB").texto("EN EFECTIVO");
  });
  invoices(st, "1+{Enter}{Enter}{Ctrl+Y}{Enter}{Enter}{Enter}{Enter}{Enter}{Ctrl+Y}{Enter}{Enter}{Space}-");
  EXPECT_EQ(records(), (std::vector<Stored>{{1, "FA", line_text(7, "15-01-16", "HONORARIOS", '+', '+'), "100.00"}}));
}

// A digit as the concept copies that entry of the table, marks and amount
// included, and the same line is read again.
TEST_F(InvoiceEntryTest, ADigitCopiesAConceptOfTheTable) {
  Station& st = family();
  invoices(st, "1{Enter}{Enter}{Enter}3{Enter}{Enter}{Enter}{Enter}{Enter}-{Space}-");
  EXPECT_EQ(
      records(),
      (std::vector<Stored>{{1, "FA", line_text(11, "31-12-15", "DECLARACIÓN DE PATRIMONIO", '+', '-'), "90.00"}}));
  const Shot* again = nullptr;  // line 1 read again, filled
  for (const Shot* shot : all_waiting_at("Blanco borra."))
    if (shot->at(13, 2, 25) == "DECLARACIÓN DE PATRIMONIO") again = shot;
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(amount(*again, 13, 65), "90.00");
}

// The concept table edited from a line: a default amount of 125.50 is stored
// as "    125.50", listed and copied back as 125.50; what record 1 holds after
// position 42 (the family counter) is kept as it stands at the save, even when
// another station changed it while the table was being edited.
TEST_F(InvoiceEntryTest, TheConceptTableIsSavedKeepingTheRestOfItsRecords) {
  Station& st = family();
  Station& other = started();
  bool changed = false;
  auto other_station_numbers_a_family = [&other, &changed](const Shot& shot) {
    if (changed || shot.row(10).find("MODIFICACION DE CONCEPTOS") == std::string::npos) return;
    changed = true;
    other.s.areas.select(app::kAreaTexto);
    xb::WorkArea& a = other.s.areas.current();
    a.go_to(1);
    ASSERT_TRUE(app::RECLOCK(other.s));
    a.set_text("TEXTO", xb::stuff(xb::padr(a.text("TEXTO"), 63), 61, 3, "123"));
    a.flush();
    app::UNLOCK_ALL(other.s);
  };
  invoices(st,
           "1{Enter}{Enter}{Enter}"
           "+{Enter}{Enter}{Enter}125.5{Enter}-{Space}"  // entry 1's amount, saved
           ".1{Enter}{Enter}{Enter}{Enter}{Enter}-{Space}-",
           other_station_numbers_a_family);
  ASSERT_TRUE(changed);
  const std::string record1 = concept_record(1);
  EXPECT_EQ(record1.substr(32, 10), "    125.50");
  EXPECT_EQ(record1.substr(60, 3), "123");
  EXPECT_EQ(record1.substr(0, 32), xb::cp850::from_utf8("DECLARACIÓN RENTA INDIVIDUAL  +-").text);

  const Shot* table = showing(8, " TABLA DE CONCEPTOS ");
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->at(10, 70, 9), "   125.50");
  EXPECT_EQ(
      records(),
      (std::vector<Stored>{{1, "FA", line_text(11, "31-12-15", "DECLARACIÓN RENTA INDIVIDUAL", '+', '-'), "125.50"}}));
}

// Esc while typing a line goes back to the member prompt: nothing is saved and
// the counter stays.
TEST_F(InvoiceEntryTest, EscAbandonsTheInvoice) {
  Station& st = family();
  invoices(st, "1{Enter}{Enter}{Enter}HONORARIOS{Enter}+{Esc}-");
  EXPECT_TRUE(records().empty());
  EXPECT_EQ(file_counter(st), 10);
  EXPECT_EQ(all_waiting_at("¿DECLARANTE?").size(), 2u);
}

// The item table cut short (in its last record, a work item): a new invoice is
// refused before anything is written or numbered, with the message naming the
// file, and is edited again as typed; Esc then abandons it.
TEST_F(InvoiceEntryTest, ANewInvoiceOnAnItemTableCutShortIsRefusedAndEditedAgainAsTyped) {
  Station& st = family([](test_support::OfficeBuilder& b) { b.item(5, 1, "A ").texto("EMPRESA").valor(4, "1000"); });
  const std::string cut = test_support::cut_in_last_record(path("RENTA15.DBF"));
  invoices(st, "1{Enter}{Enter}EN EFECTIVO{Enter}" + typed_line("HONORARIOS", "+-", "100") + "-{Space}{Enter}{Esc}-");
  const Shot* refusal = waiting_at("¡ RENTA15.DBF NO ADMITE ALTAS !");
  ASSERT_NE(refusal, nullptr);
  const Shot* again = refusal + 1;
  EXPECT_EQ(again->at(6, 19, 5), "   11") << "the number still offered";
  EXPECT_EQ(again->at(8, 19, 11), "EN EFECTIVO");
  EXPECT_EQ(again->at(13, 2, 10), "HONORARIOS");
  EXPECT_EQ(read("RENTA15.DBF"), cut);
  EXPECT_EQ(file_counter(st), 10) << "no number given";
}

// A line whose record another family holds now (only a break of the family's
// reservation does that) is appended, and the line after it too, so that the
// invoice's lines, which share one key, read back in their order; the other
// family's record is left as it is.
TEST_F(InvoiceEntryTest, ALineWhoseRecordChangedHandsIsAppendedAndTheLinesKeepTheirOrder) {
  Station& st = number_after_line_one_taken([] {}, [] {}, "-");
  EXPECT_EQ(records(), (std::vector<Stored>{{1, "FA", line_text(0, "15-01-16", "HONORARIOS", '+', '+'), "100.00"},
                                            {1, "FA", line_text(11, "31-12-15", "HONORARIOS", '+', '+'), "100.00"},
                                            {1, "FA", line_text(11, "31-12-15", "SUPLIDOS", '-', '-'), "5.00"}}));
  EXPECT_EQ(counter_in_file(), 11);

  invoices(st, "1{Space}-");  // read back
  const Shot* shown = waiting_at("¿ CORRECTO ?");
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->at(6, 19, 5), "   11");
  EXPECT_EQ(shown->at(13, 2, 10), "HONORARIOS");
  EXPECT_EQ(shown->at(14, 2, 8), "SUPLIDOS");
}

// A save that cannot be made whole is refused before its first write: line
// 1's record taken, its append on an item table cut short; or the settings
// file, where the new number goes first, cannot be written (a full disk).
TEST_F(InvoiceEntryTest, AnAppendToATableCutShortRefusesTheWholeSave) {
  expect_refused_whole(
      "¡ RENTA15.DBF NO ADMITE ALTAS !", [this] { test_support::cut_in_last_record(path("RENTA15.DBF")); }, [] {});
}

TEST_F(InvoiceEntryTest, ASettingsFileThatCannotBeWrittenRefusesTheWholeSave) {
  std::optional<test_support::FaultInjector> full_disk;
  expect_refused_whole(
      "¡ NO SE PUEDE GRABAR EL FICHERO RENMEMOR.MEM !",
      [&full_disk] {
        full_disk.emplace(test_support::Fault{
            .op = test_support::FileOp::write, .nth = 1, .error = ENOSPC, .from_nth = true});
      },
      [&full_disk] { full_disk.reset(); });
}

// A station killed at any write of a new invoice's save, the counter's or the
// lines': the next invoice, made on another station, gets a number above every
// one stored, so no number is given twice.
TEST_F(InvoiceEntryTest, AStationKilledAtAnyWriteOfASaveLeavesNoNumberToBeGivenAgain) {
  test_support::OfficeBuilder b(dir.path());
  b.family(5).declarant("RUIZ, EVA", "12345678Z");
  b.family(6).declarant("SOLER, ANA", "87654321X");
  b.build();
  xb::MemVars settings = read_settings("RENMEMOR.RES");
  settings.set("MMEMNUMERO", xb::Decimal(10));
  settings.set("MMEMFECHA", xb::ctod("31-12-15"));
  write_settings(settings);
  const std::map<std::string, std::string> office = test_support::folder_files(dir.path());

  int lines_stored = 0;  // kills after the lines of family 5 were written
  for (int n = 1;; ++n) {
    SCOPED_TRACE(testing::Message() << "killed at write " << n);
    ASSERT_LE(n, 200) << "the save never ended";
    test_support::put_folder_back(dir.path(), office);
    const test_support::ChildEnd end = test_support::run_in_child([&] {
      Station& st = choose_family(5);
      test_support::FaultInjector crash({.op = test_support::FileOp::write, .nth = n, .crash = true});
      invoices(st, "1{Enter}{Enter}{Enter}" + typed_line("HONORARIOS", "+-", "100") + "-{Space}-");
    });
    if (end.returned()) break;  // the save has no n-th write
    ASSERT_TRUE(end.killed());

    invoices(choose_family(6), "1{Enter}{Enter}{Enter}" + typed_line("CONSULTA", "++", "30") + "-{Space}-");
    std::map<long, std::vector<long>> numbers;  // of the stored lines, by family
    xb::Table t = xb::Table::open(path("RENTA15.DBF"), xb::OpenMode::shared);
    for (std::uint32_t r = 1; r <= t.record_count(); ++r) {
      t.go_to(r);
      if (t.deleted() || t.text("CLAVE") != "FA") continue;
      numbers[std::stol(t.text("RENTANUM"))].push_back(app::office::parse_invoice_text(t.text("TEXTO")).number);
    }
    ASSERT_EQ(numbers[6].size(), 1u) << "the next invoice saved";
    for (long stored : numbers[5]) EXPECT_LT(stored, numbers[6][0]);
    if (!numbers[5].empty()) ++lines_stored;
  }
  EXPECT_GT(lines_stored, 0);
}

// The totals on the screen: 100.00 (IVA and retention) and 50.00 (IVA only)
// at 21 % and 15 %.
TEST_F(InvoiceEntryTest, TheTotalsFollowTheMarksAndRates) {
  Station& st = family([](test_support::OfficeBuilder& b) {
    b.item(5, 1, "  ").clave("FA").texto(app::office::invoice_text(7, "15-01-16", "A", '+', '+')).valor("100.00");
    b.item(5, 1, "  ").clave("FA").texto(app::office::invoice_text(7, "15-01-16", "B", '+', '-')).valor("50.00");
  });
  invoices(st, "1{Space}-");
  const Shot* shown = waiting_at("¿ CORRECTO ?");
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->at(17, 39, 2), "21");
  EXPECT_EQ(shown->at(18, 39, 2), "15");
  EXPECT_EQ(amount(*shown, 17, 50), "150.00");
  EXPECT_EQ(amount(*shown, 17, 65), "31.50");
  EXPECT_EQ(amount(*shown, 18, 50), "100.00");
  EXPECT_EQ(amount(*shown, 18, 65), "-15.00");
  EXPECT_EQ(amount(*shown, 19, 65), "166.50");
}

// A prepared invoice of family 5 (member 1) given number 11 at the entry, the
// folder its mark FAC0051.PEN refuses (a full disk): the save stops before
// its lines, number 11 skipped (the counter is saved first) and no mark left.
TEST_F(InvoiceEntryTest, AnInvoiceMarkTheFolderRefusesStopsTheSaveBeforeItsLines) {
  Station& st = family([](test_support::OfficeBuilder& b) {
    b.item(5, 1, "  ").clave("FA").texto(app::office::invoice_text(0, "31-12-15", "HONORARIOS", '+', '+')).valor("100.00");
    b.item(5, 1, "  ").clave("FA").texto(app::office::invoice_text(0, "31-12-15", "SUPLIDOS", '-', '-')).valor("5.00");
  });
  const std::string lines = read("RENTA15.DBF");
  std::optional<test_support::FaultInjector> full_disk;
  full_disk.emplace(
      test_support::Fault{.op = test_support::FileOp::link, .nth = 1, .error = ENOSPC, .path_suffix = "FAC0051.PEN"});
  invoices(st, "1+{Enter}{Enter}{Enter}{Enter*4}{Enter*4}{Enter}{Space}{Enter}{Esc}-");
  full_disk.reset();
  const Shot* refused = waiting_at("¡ ERROR EN FAC0051.PEN");
  ASSERT_NE(refused, nullptr);
  EXPECT_EQ(read("RENTA15.DBF"), lines);
  EXPECT_EQ(counter_in_file(), 11) << "the number given first, skipped";
  EXPECT_FALSE(exists("FAC0051.PEN"));
}

// Another save's mark FAC0051.PEN standing when the save of family 5's
// prepared invoice numbered 11 at the entry comes to write its own: a save
// under way at another station (the mark held) or one a station switched off
// left meanwhile (only a broken reservation lets either happen while the
// invoice is on the screen). The save is refused with the other-user message
// before any line is written, the other save's mark left as it is, number 11
// skipped; the invoice is edited again as typed.
TEST_F(InvoiceEntryTest, AnotherSavesMarkIsNeverReplaced) {
  const std::string other = "0051  1231-12-15\r\n";
  for (const bool held : {true, false}) {
    SCOPED_TRACE(held ? "held by another station" : "left by a station switched off");
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) std::filesystem::remove_all(e.path());
    SetUp();
    Station& st = family(prepared_invoice);
    const std::string lines = read("RENTA15.DBF");
    int corrects = 0;
    int holder = -1;
    invoices(st, "1+{Enter}{Enter}{Enter}{Enter*4}{Enter*4}{Enter}{Space}{Enter}{Esc}-", [&](const Shot& shot) {
      if (!shot.prompt().starts_with("¿ CORRECTO ?") || ++corrects != 2) return;
      write("FAC0051.PEN", other);
      if (held) holder = mark_held();
    });
    if (holder >= 0) ::close(holder);
    const Shot* refused = waiting_at("¡ HAY OTRO USUARIO EN RED. NO PUEDE CONTINUAR");
    ASSERT_NE(refused, nullptr);
    EXPECT_TRUE((refused + 1)->prompt().starts_with("(0) Sólo Preparar")) << "edited again";
    EXPECT_EQ(read("RENTA15.DBF"), lines);
    EXPECT_EQ(read("FAC0051.PEN"), other);
    EXPECT_EQ(counter_in_file(), 11) << "the number given first, skipped";
  }
}

// What a station switched off while it numbered invoice 11 of family 5 may
// leave: its mark FAC0051.PEN (`mark`, unlocked) and the invoice's two lines
// (`first`, `second`: their numbers); family 6 has a prepared invoice of its
// own.
class InvoiceMarkTest : public InvoiceEntryTest {
 protected:
  void left(long first, long second, const std::string& mark) {
    test_support::OfficeBuilder b(dir.path());
    b.family(5).declarant("RUIZ, EVA", "12345678Z");
    b.family(6).declarant("SOLER, ANA", "87654321X");
    b.item(5, 1, "  ").clave("FA").texto(app::office::invoice_text(first, "31-12-15", "HONORARIOS", '+', '+')).valor("100.00");
    b.item(5, 1, "  ").clave("FA").texto(app::office::invoice_text(second, "31-12-15", "SUPLIDOS", '-', '-')).valor("5.00");
    b.item(6, 1, "  ").clave("FA").texto(app::office::invoice_text(0, "31-12-15", "CONSULTA", '+', '+')).valor("30.00");
    b.build();
    write("FAC0051.PEN", mark);
  }

  // The whole program started and left at its first key wait.
  void start() {
    Station& st = station();
    run(st, "{Alt+C}", [&st] { return app::run_program(st.s); });
  }

  // The numbers of the invoice lines, by family, in record order.
  std::map<long, std::vector<long>> numbers() const {
    std::map<long, std::vector<long>> out;
    xb::Table t = xb::Table::open(path("RENTA15.DBF"), xb::OpenMode::shared);
    for (std::uint32_t r = 1; r <= t.record_count(); ++r) {
      t.go_to(r);
      if (!t.deleted() && t.text("CLAVE") == "FA")
        out[std::stol(t.text("RENTANUM"))].push_back(app::office::parse_invoice_text(t.text("TEXTO")).number);
    }
    return out;
  }

  // The first line of the window of repairs at the start; empty when the
  // start told nothing.
  std::string told() const {
    const auto window = app::test::kRepairWindowTitle;
    if (shots.empty() || shots.front().at(6, 25, static_cast<int>(window.size())) != window) return "";
    return xb::rtrim(shots.front().at(9, 3, 74));
  }
};

const std::string kMarkOf11 = "0051  1131-12-15\r\n";

// Killed between the two lines, under a mark of the owner and heading alone
// (as an earlier version of the program wrote it, without the save's writes):
// the next start gives the second line the number and date the mark names,
// and says so in the window of repairs, once no station holds the mark nor
// that line: a mark held is a save under way, left alone; a line held leaves
// the mark to a later start.
TEST_F(InvoiceMarkTest, AStartGivesEveryLineTheNumberOnceNoStationHoldsThem) {
  left(11, 0, kMarkOf11);
  const int held = mark_held();
  start();
  ::close(held);
  EXPECT_EQ(numbers(), (std::map<long, std::vector<long>>{{5, {11, 0}}, {6, {0}}}));
  EXPECT_TRUE(exists("FAC0051.PEN"));

  Station& other = started();
  xb::WorkArea& line_two = other.s.areas.area(app::kAreaRenta);
  line_two.go_to(2);
  ASSERT_TRUE(line_two.lock_record());
  start();
  EXPECT_EQ(told(), "");
  EXPECT_EQ(numbers(), (std::map<long, std::vector<long>>{{5, {11, 0}}, {6, {0}}}));
  EXPECT_TRUE(exists("FAC0051.PEN"));
  line_two.unlock_all();

  start();
  EXPECT_EQ(told(), "RENTA15.DBF   Numeración de una factura interrumpida: terminada");
  EXPECT_EQ(numbers(), (std::map<long, std::vector<long>>{{5, {11, 11}}, {6, {0}}}));
  EXPECT_EQ(records().at(1), (Stored{1, "FA", line_text(11, "31-12-15", "SUPLIDOS", '-', '-'), "5.00"}));
  EXPECT_FALSE(exists("FAC0051.PEN"));
}

// A mark over an invoice whose lines carry one number (killed before the
// first line or after the last) or a mark that does not read whole (killed
// while it was written): the start erases it, changes nothing and tells
// nothing.
TEST_F(InvoiceMarkTest, AMarkOverAWholeInvoiceOrHalfWrittenIsErasedAndTheLinesLeft) {
  struct Case {
    const char* what;
    long first, second;
    std::string mark;
  };
  for (const Case& c : {Case{"before the first line", 0, 0, kMarkOf11}, Case{"after the last line", 11, 11, kMarkOf11},
                        Case{"writing the mark", 0, 0, "0051  11"}}) {
    SCOPED_TRACE(c.what);
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) std::filesystem::remove_all(e.path());
    SetUp();
    left(c.first, c.second, c.mark);
    const std::string lines = read("RENTA15.DBF");
    start();
    EXPECT_EQ(told(), "");
    EXPECT_EQ(read("RENTA15.DBF"), lines);
    EXPECT_FALSE(exists("FAC0051.PEN"));
  }
}

// The lines of the mark that carries the save's writes: the owner and the
// heading, then each write with its record, the VALOR and the TEXTO written
// (a backslash, CR and LF escaped).
TEST_F(InvoiceMarkTest, TheMarkCarriesTheSavesWritesLineByLine) {
  using Kind = app::InvoiceLineWrite::Kind;
  const std::string heading = app::office::invoice_heading(9, "15-01-16");
  const app::InvoiceLineWrite plan[] = {{Kind::rewrite, 1, heading + "HONORARIOS", xb::Decimal(100)},
                                        {Kind::deletion, 2},
                                        {Kind::append, 0, heading + "A\\B\r\nC", xb::val("-12.50")},
                                        {Kind::append, 3, heading + "SUPLIDOS", xb::val("5")}};
  EXPECT_EQ(app::invoice_mark_lines(5, 1, heading, plan),
            (std::vector<std::string>{"0051   915-01-16", "R 0000000001 100    915-01-16HONORARIOS", "D 0000000002",
                                      "A 0000000000 -12.5    915-01-16A\\\\B\\r\\nC",
                                      "A 0000000003 5    915-01-16SUPLIDOS"}));
}

// A mark that cannot be erased once its invoice's lines are written (the
// folder refuses the erasure), at the end of a save at the entry or of the
// start that finishes a killed save: the error is told on row 23, the lines
// stay written under one number (the save is done), and the mark stays for
// the next start, which finds the invoice whole and erases it.
TEST_F(InvoiceMarkTest, AMarkThatCannotBeErasedOnceTheLinesAreWrittenIsTold) {
  struct Case {
    const char* what;
    std::function<void()> lines_written;
  };
  const Case cases[] = {
      {"the save of a prepared invoice numbered 11 at the entry",
       [this] {
         Station& st = family(prepared_invoice);
         invoices(st, "1+{Enter}{Enter}{Enter}{Enter*4}{Enter*4}{Enter}{Space}{Enter}-");
       }},
      {"the start that finishes a save killed between the lines", [this] {
         left(11, 0, kMarkOf11);
         start();
       }}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) std::filesystem::remove_all(e.path());
    SetUp();
    {
      test_support::FaultInjector refused(
          {.op = test_support::FileOp::unlink, .nth = 1, .error = EIO, .path_suffix = "FAC0051.PEN"});
      c.lines_written();
    }
    EXPECT_NE(waiting_at("¡ ERROR EN FAC0051.PEN: ERROR DE LECTURA O ESCRITURA !"), nullptr);
    EXPECT_EQ(numbers()[5], (std::vector<long>{11, 11}));
    EXPECT_TRUE(exists("FAC0051.PEN"));
    start();
    EXPECT_EQ(told(), "");
    EXPECT_EQ(numbers()[5], (std::vector<long>{11, 11}));
    EXPECT_FALSE(exists("FAC0051.PEN"));
  }
}

// An invoice record of the item table: its family, number, concept and
// amount, and whether it is deleted.
struct InvoiceRecord {
  long family;
  long number;
  std::string concept_text;
  std::string amount;
  bool deleted = false;
  friend bool operator==(const InvoiceRecord&, const InvoiceRecord&) = default;
};

std::ostream& operator<<(std::ostream& o, const InvoiceRecord& l) {
  return o << l.family << " " << l.number << " [" << l.concept_text << "] " << l.amount
           << (l.deleted ? " deleted" : "");
}

// What a station switched off in a save of invoice 7 of family 5 renumbered 9
// left, and what the next start makes of it under the mark that carries the
// save's writes: the invoice rolled forward to what the save leaves whole
// (the records in their order, appended ones at the end), or left as it is
// when its lines carry one heading. A line another station holds stops the
// start there, the mark kept: what it wrote before stays, and a start once the
// line is free goes on from it. Family 6's prepared invoice is never touched.
TEST_F(InvoiceMarkTest, AStartRollsTheSaveForwardByTheWritesTheMarkCarries) {
  using Kind = app::InvoiceLineWrite::Kind;
  const auto texto = [](long number, const std::string& concept_text) {
    return app::office::invoice_text(number, "15-01-16", concept_text, '+', '-');
  };
  const auto written = [&texto](Kind kind, std::uint32_t recno, long number = 0, const std::string& concept_text = "",
                                const std::string& amount = "0") {
    return app::InvoiceLineWrite{kind, recno, kind == Kind::deletion ? "" : texto(number, concept_text),
                                 xb::val(amount)};
  };
  // Line 1 kept, line 2 blanked, GASTOS typed on line 3.
  const std::vector<app::InvoiceLineWrite> blanked_and_typed = {written(Kind::rewrite, 1, 9, "HONORARIOS", "100.00"),
                                                                written(Kind::deletion, 2),
                                                                written(Kind::append, 0, 9, "GASTOS", "12.00")};
  // Line 1's record given to family 6 meanwhile: line 1 appended, line 2
  // moved after it.
  const std::vector<app::InvoiceLineWrite> moved = {written(Kind::append, 0, 9, "HONORARIOS", "100.00"),
                                                    written(Kind::append, 2, 9, "SUPLIDOS", "5.00")};
  // Line 1 kept, one line typed twice on lines 2 and 3 (its text holding a
  // line end, as another program may have stored the concept).
  const std::string twice = "GASTOS\r\nVARIOS";
  const std::vector<app::InvoiceLineWrite> typed_twice = {written(Kind::rewrite, 1, 9, "HONORARIOS", "100.00"),
                                                          written(Kind::append, 0, 9, twice, "12.00"),
                                                          written(Kind::append, 0, 9, twice, "12.00")};
  const InvoiceRecord h7{5, 7, "HONORARIOS", "100.00"}, h9{5, 9, "HONORARIOS", "100.00"}, s7{5, 7, "SUPLIDOS", "5.00"},
      s9{5, 9, "SUPLIDOS", "5.00"}, g9{5, 9, "GASTOS", "12.00"}, t9{5, 9, twice, "12.00"},
      c0{6, 0, "CONSULTA", "30.00"}, h7_of_6{6, 7, "HONORARIOS", "100.00"};
  InvoiceRecord s7_deleted = s7;
  s7_deleted.deleted = true;
  struct Case {
    const char* what;
    std::vector<app::InvoiceLineWrite> plan;
    std::vector<InvoiceRecord> left;
    std::vector<InvoiceRecord> finished;
    std::uint32_t held = 0;  // a record another station holds at a first start
    std::vector<InvoiceRecord> while_held = {};  // what that start leaves
  };
  const Case cases[] = {
      {"the new line appended, nothing deleted nor rewritten", blanked_and_typed, {h7, s7, c0, g9},
       {h9, s7_deleted, c0, g9}},
      {"the line deleted, the first not rewritten (whatever the order of the writes)", blanked_and_typed, {h7, s7_deleted, c0, g9},
       {h9, s7_deleted, c0, g9}},
      {"killed before the new line: the invoice as it was", blanked_and_typed, {h7, s7, c0}, {h7, s7, c0}},
      {"the line to delete held by another station: the rewrite made before it stays", blanked_and_typed,
       {h7, s7, c0, g9}, {h9, s7_deleted, c0, g9}, 2, {h9, s7, c0, g9}},
      {"the first line appended, the moved one not", moved, {h7_of_6, s7, c0, h9}, {h7_of_6, s7_deleted, c0, h9, s9}},
      {"both appended, the original of the moved one not deleted", moved, {h7_of_6, s7, c0, h9, s9},
       {h7_of_6, s7_deleted, c0, h9, s9}},
      {"one of the two equal lines appended", typed_twice, {h7, c0, t9}, {h9, c0, t9, t9}},
  };

  // The invoice records of the item table, in record order.
  const auto stored = [this] {
    std::vector<InvoiceRecord> out;
    xb::Table t = xb::Table::open(path("RENTA15.DBF"), xb::OpenMode::shared);
    for (std::uint32_t r = 1; r <= t.record_count(); ++r) {
      t.go_to(r);
      const app::office::InvoiceText line = app::office::parse_invoice_text(t.text("TEXTO"));
      out.push_back({std::stol(t.text("RENTANUM")), line.number, xb::rtrim(line.concept_text),
                     xb::alltrim(t.text("VALOR")), t.deleted()});
    }
    return out;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) std::filesystem::remove_all(e.path());
    SetUp();
    test_support::OfficeBuilder b(dir.path());
    b.family(5).declarant("RUIZ, EVA", "12345678Z");
    b.family(6).declarant("SOLER, ANA", "87654321X");
    for (const InvoiceRecord& l : c.left)
      b.item(l.family, 1, "  ").clave("FA").texto(texto(l.number, l.concept_text)).valor(l.amount);
    b.build();
    Station& other = started();
    xb::WorkArea& a = other.s.areas.area(app::kAreaRenta);
    for (std::uint32_t r = 1; r <= c.left.size(); ++r) {
      if (!c.left[r - 1].deleted) continue;
      a.go_to(r);
      ASSERT_TRUE(a.lock_record());
      a.delete_record();
      a.flush();
      a.unlock_all();
    }
    write_mark(app::office::invoice_heading(9, "15-01-16"), c.plan);
    const bool whole = c.left == c.finished;

    if (c.held != 0) {
      a.go_to(c.held);
      ASSERT_TRUE(a.lock_record());
      start();
      EXPECT_EQ(told(), "");
      EXPECT_EQ(stored(), c.while_held);
      EXPECT_TRUE(exists("FAC0051.PEN"));
      a.unlock_all();
    }
    start();
    EXPECT_EQ(told(), whole ? "" : "RENTA15.DBF   Numeración de una factura interrumpida: terminada");
    EXPECT_EQ(stored(), c.finished);
    EXPECT_FALSE(exists("FAC0051.PEN"));
  }
}

// What a station switched off leaves in the save of family 5's prepared
// invoice of three lines given number 11 at the entry with its second line
// blanked, after its rewrites and before its deletion: lines 1 and 3 under
// 11, line 2 still prepared and live, the mark carrying the save's writes,
// the counter at 11 and the family reserved. Family 6 has a prepared invoice
// of its own.
class KilledSaveTest : public InvoiceMarkTest {
 protected:
  void SetUp() override {
    InvoiceMarkTest::SetUp();
    using Kind = app::InvoiceLineWrite::Kind;
    const auto texto = [](long number, const char* concept_text, char mark) {
      return app::office::invoice_text(number, "31-12-15", concept_text, mark, mark);
    };
    test_support::OfficeBuilder b(dir.path());
    b.family(5).declarant("RUIZ, EVA", "12345678Z").set("CARACTER", "R ");
    b.family(6).declarant("SOLER, ANA", "87654321X");
    b.item(5, 1, "  ").clave("FA").texto(texto(11, "HONORARIOS", '+')).valor("100.00");
    b.item(5, 1, "  ").clave("FA").texto(texto(0, "SUPLIDOS", '-')).valor("5.00");
    b.item(5, 1, "  ").clave("FA").texto(texto(11, "GASTOS", '-')).valor("12.00");
    b.item(6, 1, "  ").clave("FA").texto(texto(0, "CONSULTA", '+')).valor("30.00");
    b.build();
    xb::MemVars settings = read_settings("RENMEMOR.RES");
    settings.set("MMEMNUMERO", xb::Decimal(11));
    settings.set("MMEMFECHA", xb::ctod("31-12-15"));
    write_settings(settings);
    const app::InvoiceLineWrite plan[] = {{Kind::rewrite, 1, texto(11, "HONORARIOS", '+'), xb::val("100.00")},
                                          {Kind::deletion, 2},
                                          {Kind::rewrite, 3, texto(11, "GASTOS", '-'), xb::val("12.00")}};
    write_mark(app::office::invoice_heading(11, "31-12-15"), plan);
  }

  // The families freed as option 5.1 frees them once a station died, then
  // family 5 chosen on a station whose start came before the kill (no start
  // has finished the mark).
  Station& family_5_freed() {
    app::maint::free_every_family(started().s);
    return choose_family(5);
  }

  // Option 6.2 run on another station from its main menu over every family
  // (the number and the date offered, 12-05-16), `told` keys given to the
  // messages it shows on the way.
  void numbering(int told = 0) {
    Station& st = started();
    st.s.MFECHA = xb::Date::from_ymd(2016, 5, 12);
    std::string keys = "62{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}";
    for (int k = 0; k < told; ++k) keys += "{Enter}";
    run(st, keys + "--+", [&st] { app::main_menu(st.s); });
    EXPECT_TRUE(st.backend.finished());
  }
};

// Once the family is freed, the member's invoice opened at the entry on a
// station that did not start after the kill: the save the dead station left
// is finished first, so that the invoice shows its two lines under 11, the
// line blanked deleted for good, and is saved again as shown; the mark goes.
TEST_F(KilledSaveTest, TheEntryFinishesTheSaveBeforeItShowsTheInvoice) {
  Station& st = family_5_freed();
  invoices(st, "1+{Enter}{Enter}{Enter}{Enter*4}{Enter*4}-{Space}-");
  const Shot* shown = waiting_at("¿ CORRECTO ?");
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->at(6, 19, 5), "   11");
  EXPECT_EQ(shown->at(13, 2, 10), "HONORARIOS");
  EXPECT_EQ(shown->at(14, 2, 6), "GASTOS");
  EXPECT_EQ(xb::rtrim(shown->at(15, 2, 30)), "");
  EXPECT_EQ(numbers(), (std::map<long, std::vector<long>>{{5, {11, 11}}, {6, {0}}}));
  EXPECT_EQ(records().at(1), (Stored{1, "FA", line_text(11, "31-12-15", "GASTOS", '-', '-'), "12.00"}));
  EXPECT_FALSE(exists("FAC0051.PEN"));
}

// The mark held by a live station (a save of the invoice under way there),
// or one that cannot be read (a folder under its name): the entry refuses
// the invoice with the other-user message or the error, and neither shows nor
// saves it; 6.2 leaves it as it stands, line 2 prepared beside the lines
// numbered 11, and numbers family 6's invoice. Once the mark is let go, 6.2
// finishes the save first: line 2 deleted, never numbered.
TEST_F(KilledSaveTest, AnInvoiceWhoseMarkIsHeldOrUnreadableIsLeftAloneByTheEntryAndTheNumbering) {
  struct Case {
    const char* what;
    bool held;            // else a folder stands under the mark's name
    std::string refusal;  // at the entry
  };
  for (const Case& c : {Case{"held by another station", true, "¡ HAY OTRO USUARIO EN RED. NO PUEDE CONTINUAR"},
                        Case{"unreadable", false, "¡ ERROR EN FAC0051.PEN"}}) {
    SCOPED_TRACE(c.what);
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) std::filesystem::remove_all(e.path());
    SetUp();
    int held = -1;
    std::string mark;
    if (c.held) {
      held = mark_held();
    } else {
      mark = read("FAC0051.PEN");
      std::filesystem::remove(path("FAC0051.PEN"));
      std::filesystem::create_directory(path("FAC0051.PEN"));
    }
    const std::map<long, std::vector<long>> left{{5, {11, 0, 11}}, {6, {0}}};

    invoices(family_5_freed(), "1{Enter}-");
    EXPECT_NE(waiting_at(c.refusal), nullptr);
    EXPECT_EQ(waiting_at("¿ CORRECTO ?"), nullptr);
    EXPECT_EQ(numbers(), left);

    numbering(c.held ? 0 : 1);
    EXPECT_NE(waiting_at("PROCESO TERMINADO"), nullptr);
    EXPECT_EQ(numbers(), (std::map<long, std::vector<long>>{{5, {11, 0, 11}}, {6, {12}}}));

    if (c.held) {
      ::close(held);
    } else {
      std::filesystem::remove(path("FAC0051.PEN"));
      write("FAC0051.PEN", mark);
    }
    numbering();
    EXPECT_NE(waiting_at("¡ NO HAY FACTURACION AUTOMATICA"), nullptr);
    EXPECT_EQ(numbers(), (std::map<long, std::vector<long>>{{5, {11, 11}}, {6, {12}}}));
    EXPECT_FALSE(exists("FAC0051.PEN"));
  }
}

// A save of family 5's invoice begun at the entry of another station while
// 6.2 runs, once 6.2 has looked at the invoice's mark and counted the invoice
// (as a run stopped half-way in it: line 2 to take the 11 its other lines
// carry): 6.2 leaves the invoice to that save, and numbers family 6's.
TEST_F(KilledSaveTest, AnInvoiceWhoseSaveBeginsWhileTheNumberingRunsIsLeftToThatSave) {
  std::filesystem::remove(path("FAC0051.PEN"));
  std::optional<app::PendingMark> saving;
  {
    // The run's counter saved: the invoices are counted, none numbered yet.
    test_support::FaultInjector meanwhile(
        {.op = test_support::FileOp::rename, .nth = 1, .path_suffix = "RENMEMOR.MEM", .before = [&] {
           saving.emplace(app::PendingMark::write(dir.path(), "FAC0051.PEN", "0051  1131-12-15"));
         }});
    numbering();
  }
  ASSERT_TRUE(saving);
  EXPECT_EQ(numbers(), (std::map<long, std::vector<long>>{{5, {11, 0, 11}}, {6, {12}}}));
}

// Two stations invoicing at once: A starts with the counter at 41, B gives
// 42 to 44 meanwhile; A's 42 is refused with the file's counter, 45 is
// accepted and becomes the file's counter.
TEST_F(InvoiceEntryTest, ANumberGivenMeanwhileByAnotherStationIsRefused) {
  Station& a = family({}, 41);
  Station& b = started();
  bool numbered = false;
  auto b_numbers_42_to_44 = [&b, &numbered](const Shot& shot) {
    if (numbered || !shot.prompt().starts_with("(0) Sólo Preparar")) return;
    numbered = true;
    set_counter(b, 44);
  };
  invoices(a,
           "1"
           "42{Enter}{Enter}{Enter}" +
               typed_line("HONORARIOS", "+-", "100") + "-{Space}" + "{Enter}" +
               "45{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}-{Space}" + "-",
           b_numbers_42_to_44);
  const Shot* refused = waiting_at("¡ ALTA ANTERIOR");
  ASSERT_NE(refused, nullptr);
  EXPECT_EQ(refused->prompt(), "¡ ALTA ANTERIOR :   44 !");
  EXPECT_EQ(records(), (std::vector<Stored>{{1, "FA", line_text(45, "31-12-15", "HONORARIOS", '+', '-'), "100.00"}}));
  EXPECT_EQ(file_counter(a), 45);
}

}  // namespace

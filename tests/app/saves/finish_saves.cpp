// The rows of the finishing of the returns: finishing, the bank account, the print states, the comparison report, the invoice entry.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <stdexcept>

#include "app/office/office_common.hpp"
#include "app/shell/invoice_mark.hpp"
#include "app/shell/menus.hpp"
#include "app/shell/settings.hpp"
#include "app/shell/tables.hpp"
#include "app/shell/toolkit.hpp"
#include "killed_saves.hpp"
#include "support/key_scripts.hpp"
#include "support/temp_dir.hpp"
#include "xbase/mem/mem_file.hpp"
#include "xbase/num/format.hpp"
#include "xbase/num/date_format.hpp"
#include "xbase/num/strings.hpp"

namespace app::test::saves {

using test_support::keys::open_family;

namespace {

// The family menu, where option 4 is typed.
const KeyWait kFamilyMenu{"[4] Acabar Declaraciones", 1, 11};
// The first and second "¿ CORRECTO ?" of a run: the print states shown after
// finishing a return, or a page shown or typed, then the same revised.
const KeyWait kFirstCorrect{"¿ CORRECTO ?", 1};
const KeyWait kSecondCorrect{"¿ CORRECTO ?", 2};
// The comparison report's question, the last of option 4.
const KeyWait kReport{"¿ IMPRIMIR ?", 1};
// The concept table editor's confirmation, in its window.
const KeyWait kConceptsConfirmed{"¿CORRECTO?", 1, 23};

// What finishing stores on the person records and the family record, in two
// passes around the calculation that reads the first, then the answers.
const std::vector<std::string> kFinishingFields = {
    "TIPDECLAR", "OBLDEC",   "BASEREN",  "GANAGEN",  "BASEGEN",    "ANUHIJOS", "REDULIM",  "REDULIQ", "GANAESP",
    "BASEESP",   "RETENCION", "PENSIEXE", "TIPOMED", "CUOTAREN",   "CUOTALIQ", "CUOTA",    "PATGENER", "PATCUOTR",
    "CUOTAEFE",  "SUSPENDE", "FRACCIONAR", "BASEPAT", "CUOTAPAT", "IMPOPAT",   "PATOBLIG"};

// The settings file of the office with `vars` changed from the shipped ones.
void settings_with(const std::string& folder, const std::vector<std::pair<std::string, xb::MemValue>>& vars) {
  const std::string shipped = folder + "/RENMEMOR.RES";
  xb::MemVars v = xb::decode_mem(test_support::read_bytes(shipped), "");
  for (const auto& [name, value] : vars) v.set(name, value);
  test_support::write_bytes(folder + "/RENMEMOR.MEM", xb::encode_mem(v));
  std::filesystem::remove(shipped);
}

// A couple whose returns are finished separately (and the wealth return too)
// over results that no longer hold: the declarant pays, the spouse is
// refunded, so that separate returns offer the compensation.
void finished_couple(test_support::OfficeBuilder& b) {
  b.family(5)
      .declarant("RUIZ, EVA", "12345678Z")
      .spouse("SANZ, LUIS", "87654321X")
      .set("ELEDECLAR", "S")
      .set("PATIMPRES", "- ")
      .set("SUSPENDE", "-")
      .set("CUOTA", "900.00");
  for (const int person : {1, 2})
    b.family(5).set_person(person, "RENIMPRES", "- ").set_person(person, "PATIMPRES", "- ").set_person(
        person, "CUOTA", "100.00");
  b.item(5, 1, "A ").valor(4, "30000.00").valor(2, "1000.00");
  b.item(5, 2, "A ").valor(4, "30000.00").valor(2, "20000.00");
}

// The declarant alone, the income return not activated, the wealth return
// open: option 4 goes straight to the wealth question, which "-" leaves open.
void declarant_for_the_steps_after(test_support::OfficeBuilder& b) {
  b.family(5).declarant("GARCÍA, JUAN", "12345678Z").set("ELEDECLAR", "0");
}
const std::string kToBankAccounts = open_family(5) + "4-";
// On to the invoices: no bank account.
const std::string kToInvoices = kToBankAccounts + "-";

// The bank account typed in its six groups (each full group leads to the
// next), and saved; the six groups blanked, and saved.
const std::string kAccountTyped = "9121000418450200051332{Space}";
const std::string kAccountBlanked =
    "{Ctrl+Y}{Enter}{Ctrl+Y}{Enter}{Ctrl+Y}{Enter}{Ctrl+Y}{Enter}{Ctrl+Y}{Enter}{Ctrl+Y}{Enter}{Space}";

bool has_record(const Images& i, const std::string& table, const std::string& clave) {
  return !rows::live_where(i.tables.at(table), "CLAVE", clave).empty();
}

// An invoice line typed: its concept, its two marks (each a full field), its amount.
std::string typed_line(const std::string& concept_text, const std::string& marks, const std::string& amount) {
  return concept_text + "{Enter}" + marks + amount + "{Enter}";
}

// The invoice counter of the settings file.
long counter_in(const Images& i) {
  const xb::MemVars vars = xb::decode_mem(i.files.at("RENMEMOR.MEM"), "");
  const xb::Decimal* n = vars.number("MMEMNUMERO");
  return n == nullptr ? 0 : static_cast<long>(n->to_int());
}

// The folder with invoice number `from` given as `to`: on the invoice lines
// and as the settings file's counter.
void renumbered(Images& i, long from, long to) {
  TableImage& t = i.tables.at("RENTA15.DBF");
  const auto texto = std::find_if(t.fields.begin(), t.fields.end(), [](const auto& f) { return f.name == "TEXTO"; });
  for (const std::size_t r : rows::live_where(t, "CLAVE", "FA"))
    if (office::parse_invoice_text(t.text(r, "TEXTO")).number == from)
      t.set_record(r, std::string(t.records[r]).replace(texto->offset, 4, office::invoice_number_text(to)));
  xb::MemVars vars = xb::decode_mem(i.files.at("RENMEMOR.MEM"), "");
  vars.set("MMEMNUMERO", xb::Decimal(to));
  i.files.at("RENMEMOR.MEM") = xb::encode_mem(vars);
}

// The numbers on the lines of each invoice (family/member): more than one, 0
// included, is an invoice left half renumbered.
void one_number_on_each_invoice(const Moment& m, Faults& faults) {
  const TableImage& t = m.now.tables.at("RENTA15.DBF");
  std::map<std::string, std::set<long>> numbers_of;
  for (const std::size_t r : rows::live_where(t, "CLAVE", "FA"))
    numbers_of[xb::alltrim(t.text(r, "RENTANUM")) + "/" + xb::alltrim(t.text(r, "DECLANUM"))].insert(
        office::parse_invoice_text(t.text(r, "TEXTO")).number);
  for (const auto& [owner, numbers] : numbers_of)
    if (numbers.size() > 1)
      faults.push_back("the invoice of " + owner + " carries " + std::to_string(numbers.size()) +
                       " numbers once started again");
}

// Whether every invoice line of the folder is prepared (number 0).
bool all_prepared(const Images& i) {
  const TableImage& t = i.tables.at("RENTA15.DBF");
  const std::vector<std::size_t> lines = rows::live_where(t, "CLAVE", "FA");
  return std::all_of(lines.begin(), lines.end(),
                     [&t](std::size_t r) { return office::parse_invoice_text(t.text(r, "TEXTO")).number == 0; });
}

// The declarant's invoice of two lines numbered `number` (0: prepared) of `date`.
void two_line_invoice(test_support::OfficeBuilder& b, long number, const std::string& date) {
  declarant_for_the_steps_after(b);
  b.item(5, 1, "  ").clave("FA").texto(office::invoice_text(number, date, "HONORARIOS", '+', '+')).valor("100.00");
  b.item(5, 1, "  ").clave("FA").texto(office::invoice_text(number, date, "SUPLIDOS", '-', '-')).valor("5.00");
}

// The lines of an invoice read again: two lines of four fields, the blank
// third; or of three, the second blanked.
const std::string kTwoLinesKept = "{Enter*4}{Enter*4}{Enter}";
const std::string kSecondOfThreeBlanked = "{Enter*4}{Ctrl+Y}{Enter}{Enter*4}{Enter}";

// The same with a third line.
void three_line_invoice(test_support::OfficeBuilder& b, long number, const std::string& date) {
  two_line_invoice(b, number, date);
  b.item(5, 1, "  ").clave("FA").texto(office::invoice_text(number, date, "GASTOS", '-', '-')).valor("12.00");
}

// The invoice shown, revised, and saved as shown but for the number field's
// keys (the date and the payable-at text kept), its lines read with `line_keys`.
std::string invoice_revised(const std::string& number_keys, const std::string& line_keys = kTwoLinesKept) {
  return kToInvoices + "1+" + number_keys + "{Enter}{Enter}" + line_keys + "{Space}-";
}

// The invoice shown, revised, renumbered 9, its lines read with `line_keys`,
// and saved.
std::string renumbered_to_9_with(const std::string& line_keys) {
  return invoice_revised("{Ctrl+Y}9{Enter}", line_keys);
}

// The invoice of three lines renumbered 9 at the entry, its second line
// blanked when `blank_second` (else two lines, kept).
std::string renumbered_to_9(bool blank_second) {
  return renumbered_to_9_with(blank_second ? kSecondOfThreeBlanked : kTwoLinesKept);
}

// Whether a live invoice line of family 5 holds `text` in its TEXTO.
bool holds_line(const Images& i, const std::string& text) {
  const TableImage& t = i.tables.at("RENTA15.DBF");
  const std::vector<std::size_t> lines = rows::live_where(t, "CLAVE", "FA");
  return std::any_of(lines.begin(), lines.end(), [&](std::size_t r) {
    return t.number(r, "RENTANUM") == 5 && t.text(r, "TEXTO").find(text) != std::string::npos;
  });
}

// Another station gives record `recno` of the item table to family `family`,
// under the record's lock, its keys kept up to date.
void item_given_to(const std::string& folder, std::uint32_t recno, long family) {
  xb::WorkAreas areas;
  if (!open_tables(folder, areas).ok) throw std::runtime_error("the other station cannot open the tables");
  xb::WorkArea& a = areas.area(kAreaRenta);
  a.go_to(recno);
  if (!a.lock_record()) throw std::runtime_error("the other station cannot lock the record");
  a.set_number("RENTANUM", xb::Decimal(family));
  a.flush();
  a.unlock_all();
}

// A line of the invoices of the rows: its concept, its two marks and its amount.
struct InvoiceLine {
  std::string concept_text;
  char iva;
  char retention;
  std::string amount;
};
const InvoiceLine kHonorarios{"HONORARIOS", '+', '+', "100.00"};
const InvoiceLine kSuplidos{"SUPLIDOS", '-', '-', "5.00"};
const InvoiceLine kGastos{"GASTOS", '-', '-', "12.00"};

std::string line_texto(long number, const InvoiceLine& line) {
  return office::invoice_text(number, "15-01-16", line.concept_text, line.iva, line.retention);
}

// A write of a save renumbering invoice 7 as 9, as the invoice's mark carries it.
InvoiceLineWrite renumbering(InvoiceLineWrite::Kind kind, std::uint32_t recno, const InvoiceLine& line = {}) {
  if (kind == InvoiceLineWrite::Kind::deletion) return {kind, recno};
  return {kind, recno, line_texto(9, line), xb::val(line.amount)};
}

// A record of an invoice line: its family, its invoice's number and the line.
struct LineRecord {
  long family;
  long number;
  InvoiceLine line;
};

// The start that finishes invoice 7 of family 5 renumbered 9 at the entry,
// as a save killed after its mark left it: the invoice records `left` and the
// mark carrying the save's writes `plan`. Killed in turn at each of its own
// writes and erasures, the next start ends it all the same.
SaveCase invoice_finished_at_start(std::string name, std::vector<LineRecord> left, std::vector<InvoiceLineWrite> plan) {
  return {.name = std::move(name),
          .build =
              [left = std::move(left), plan = std::move(plan)](const std::string& folder) {
                rows::build_office(folder, [&left](auto& b) {
                  declarant_for_the_steps_after(b);
                  b.family(6).declarant("SOLER, ANA", "87654321X");
                  for (const LineRecord& r : left)
                    b.item(r.family, 1, "  ").clave("FA").texto(line_texto(r.number, r.line)).valor(r.line.amount);
                });
                std::string mark;
                for (const std::string& line : invoice_mark_lines(5, 1, office::invoice_heading(9, "15-01-16"), plan))
                  mark += line + "\r\n";
                test_support::write_bytes(folder + "/FAC0051.PEN", mark);
              },
          .killed_rule = one_number_on_each_invoice,
          .no_freeing = true,
          .at_start = true};
}

// The invoice entry with the counter at 10 of 31-12-15.
void invoicing(const std::string& folder) {
  settings_with(folder, {{"MMEMFACTUR", std::string("+")},
                    {"MMEMNUMERO", xb::Decimal(10)},
                    {"MMEMFECHA", xb::ctod("31-12-15")}});
}

// Another station, running since before the kill (its start came before it,
// so it finished nothing the dead station left), numbers the prepared
// invoices of every family with option 6.2 of 12-05-16 from its main menu
// (what the opening of the tables repaired told first): the number offered,
// the date typed, the whole range, confirmed, the end (or the message that
// there is nothing to number) passed.
void numbering_by_another_station(const std::string& folder) {
  Station st(folder);
  restore_settings(st.s);
  if (!open_tables(st.s).ok) throw std::runtime_error("the other station cannot open the tables");
  draw_main_frame(st.s);
  bool typed = false;
  st.backend.set_trace([&st, &typed](const con::Screen* screen, int, bool, int) {
    if (screen == nullptr || typed) return;
    if (test_support::at(*screen, 6, 25, static_cast<int>(kRepairWindowTitle.size())) == kRepairWindowTitle) {
      st.type("{Enter}");
      return;
    }
    typed = true;
    st.type("62{Enter}120516{Enter}{Enter}{Enter}{Enter}--");
  });
  try {
    main_menu(st.s);
  } catch (const con::ScriptEnded&) {
  }
  st.backend.set_trace({});
}

// The column of TEXTO after an invoice line's heading.
constexpr std::size_t kAfterHeading = kInvoiceHeadingWidth + 1;

// The live invoice lines of family 5's declarant, TEXTO and VALOR each, sorted;
// from column `from` of TEXTO (kAfterHeading: without the heading).
std::vector<std::string> declarant_invoice(const Images& i, std::size_t from = 1) {
  const TableImage& t = i.tables.at("RENTA15.DBF");
  std::vector<std::string> out;
  for (const std::size_t r : rows::live_where(t, "CLAVE", "FA"))
    if (t.number(r, "RENTANUM") == 5 && t.number(r, "DECLANUM") == 1)
      out.push_back(t.text(r, "TEXTO").substr(from - 1) + "|" + t.text(r, "VALOR"));
  std::sort(out.begin(), out.end());
  return out;
}

// The invoice of family 5's declarant that a save numbered at the entry, and
// that a station numbering the prepared invoices (6.2) may have numbered
// after the kill: its lines under one heading; when one carries the heading
// the save gave them (its number and date), the lines the whole save leaves
// (the line blanked deleted); otherwise the lines before the save, whatever
// number and date 6.2 gave them. The rest of the item table reads as before
// or as after, the settings file too but for the invoice counter, which the
// numbers' rules hold.
void numbered_once_whatever_numbers_it(const Moment& m, Faults& faults) {
  const std::string saved_heading = declarant_invoice(m.after).at(0).substr(0, kInvoiceHeadingWidth);
  const std::vector<std::string> now = declarant_invoice(m.now);
  std::set<std::string> headings;
  for (const std::string& line : now) headings.insert(line.substr(0, kInvoiceHeadingWidth));
  if (headings.size() > 1)
    faults.push_back("the invoice of 5/1 stands under " + std::to_string(headings.size()) + " headings");
  if (headings.contains(saved_heading)) {
    if (now != declarant_invoice(m.after))
      faults.push_back("the invoice of 5/1 carries the save's heading over other lines than the save leaves");
  } else if (declarant_invoice(m.now, kAfterHeading) != declarant_invoice(m.before, kAfterHeading)) {
    faults.push_back("the invoice of 5/1 has other lines than before the save, under another heading than the save's");
  }

  const TableImage& t = m.now.tables.at("RENTA15.DBF");
  const TableImage& b = m.before.tables.at("RENTA15.DBF");
  const TableImage& a = m.after.tables.at("RENTA15.DBF");
  for (std::size_t r = 0; r < t.size(); ++r) {
    if (r >= b.size() && r >= a.size()) {
      faults.push_back("RENTA15.DBF record " + std::to_string(r + 1) + " is past both ends");
    } else if (t.text(r, "CLAVE") != "FA" || t.number(r, "RENTANUM") != 5) {
      if ((r >= b.size() || t.records[r] != b.records[r]) && (r >= a.size() || t.records[r] != a.records[r]))
        faults.push_back("RENTA15.DBF record " + std::to_string(r + 1) + " reads neither as before nor as after");
    }
  }
  try {
    const xb::MemVars before = xb::decode_mem(m.before.files.at("RENMEMOR.MEM"), "");
    xb::MemVars settings = xb::decode_mem(m.now.files.at("RENMEMOR.MEM"), "");
    for (const char* counter : {"MMEMNUMERO", "MMEMFECHA"})
      if (const xb::MemValue* v = before.find(counter)) settings.set(counter, *v);
    if (!(settings == before)) faults.push_back("RENMEMOR.MEM is not as before the save, the invoice counter apart");
  } catch (const std::exception& e) {
    faults.push_back(std::string("RENMEMOR.MEM does not read: ") + e.what());
  }
}

}  // namespace

std::vector<SaveCase> finish_saves() {
  return {
      // The declarant's return finished again over results that no longer
      // hold: both passes, the choice, the refund question.
      {.name = "Finish_Declarant",
       .build =
           [](const std::string& folder) {
             rows::build_office(folder, [](auto& b) {
               rows::finished_family(b);
               b.family(5).set_person(1, "CUOTA", "100.00");
               b.item(5, 1, "A ").valor(4, "28000.00").valor(10, "1777.90").valor(2, "6200.00");
             });
           },
       .keys = open_family(5) + "4I+",
       .save = kFamilyMenu,
       .saved = kFirstCorrect,
       .finishes = true,
       .in_steps = kFinishingFields},
      // The couple separately: the joint return stored on the family record
      // all the same, an instalment question each, the compensation.
      {.name = "Finish_CoupleSeparately",
       .build = [](const std::string& folder) { rows::build_office(folder, finished_couple); },
       .keys = open_family(5) + "4S+++",
       .save = kFamilyMenu,
       .saved = kFirstCorrect,
       .finishes = true,
       .in_steps = kFinishingFields},
      // The couple jointly: one question, on the family record.
      {.name = "Finish_CoupleJointly",
       .build = [](const std::string& folder) { rows::build_office(folder, finished_couple); },
       .keys = open_family(5) + "4C+",
       .save = kFamilyMenu,
       .saved = kFirstCorrect,
       .finishes = true,
       .in_steps = kFinishingFields},
      // The wealth return alone, finished again over figures that no longer
      // hold, and confirmed.
      {.name = "Finish_Wealth",
       .build =
           [](const std::string& folder) {
             rows::build_office(folder, [](auto& b) {
               rows::finished_family(b);
               b.family(5).set("ELEDECLAR", "0").set_person(1, "BASEPAT", "10.00");
               b.item(5, 1, "  ").clave("A ").texto("PISO CENTRO").valor("3000000");
             });
           },
       .keys = open_family(5) + "4+",
       .save = kFamilyMenu,
       .saved = kFirstCorrect,
       .finishes = true,
       .in_steps = kFinishingFields},
      // Both spouses' income returns marked printed at the print states
      // ("+" to revise, then each state): a write for each record.
      {.name = "PrintStates",
       .build = [](const std::string& folder) { rows::build_office(folder, finished_couple); },
       .keys = open_family(5) + "4S+++" + "+" + "++",
       .save = kFirstCorrect,
       .saved = kFirstCorrect},
      // A new account of the declarant; typed again, an account a kill left
      // whole is revised, not added twice.
      {.name = "BankAccount_New",
       .build = [](const std::string& folder) { rows::build_office(folder, declarant_for_the_steps_after); },
       .keys = kToBankAccounts + "1" + kAccountTyped,
       .save = kFirstCorrect,
       .again =
           [](const Images& now) {
             if (!has_record(now, "RENTA15.DBF", "BA"))
               return SaveCase::Typing{kToBankAccounts + "1" + kAccountTyped, kFirstCorrect};
             return SaveCase::Typing{kToBankAccounts + "1+" + kAccountTyped, kSecondCorrect};
           }},
      // The declarant's account changed.
      {.name = "BankAccount_Changed",
       .build =
           [](const std::string& folder) {
             rows::build_office(folder, [](auto& b) {
               declarant_for_the_steps_after(b);
               b.item(5, 1, "  ").clave("BA").texto("9121000418450200051332");
             });
           },
       .keys = kToBankAccounts + "1+{Enter*5}9999{Space}",
       .save = kSecondCorrect},
      // The declarant's account blanked: its item deleted; once it is gone
      // there is nothing left to delete.
      {.name = "BankAccount_Deleted",
       .build =
           [](const std::string& folder) {
             rows::build_office(folder, [](auto& b) {
               declarant_for_the_steps_after(b);
               b.item(5, 1, "  ").clave("BA").texto("9121000418450200051332");
             });
           },
       .keys = kToBankAccounts + "1+" + kAccountBlanked,
       .save = kSecondCorrect,
       .again =
           [](const Images& now) {
             if (!has_record(now, "RENTA15.DBF", "BA")) return SaveCase::Typing{};
             return SaveCase::Typing{kToBankAccounts + "1+" + kAccountBlanked, kSecondCorrect};
           }},
      // The comparison report written to COMPARA.TXT over an earlier one (the
      // viewer a program that shows nothing): a new file renamed over it; a
      // kill before the rename leaves the one it was writing beside it.
      {.name = "ComparisonReport",
       .build =
           [](const std::string& folder) {
             rows::build_office(folder, [](auto& b) {
               declarant_for_the_steps_after(b);
               b.item(5, 1, "A ").texto("EMPRESA SL").valor(4, "21500.00");
             });
             settings_with(folder, {{"MMEMIMPWIN", std::string("+")}, {"MMEMDIRWIN", std::string("true")}});
             test_support::write_bytes(folder + "/COMPARA.TXT", "INFORME DE OTRA FAMILIA\r\n");
           },
       .keys = kToInvoices + "{Enter}",
       .save = kReport,
       .leftovers = {".~COMPARA.TXT"}},
      // A new invoice of the declarant with the next number (11) and where it
      // is payable; then the entry left, its counter saved again.
      {.name = "Invoice_New",
       .build =
           [](const std::string& folder) {
             rows::build_office(folder, declarant_for_the_steps_after);
             invoicing(folder);
           },
       .keys = kToInvoices + "1{Enter}{Enter}EN EFECTIVO{Enter}" + typed_line("HONORARIOS", "+-", "100") + "-{Space}-",
       .save = kFirstCorrect,
       .saved = kReport,
       // A kill that left lines of number 11 has the invoice revised; one
       // that left the number given without lines has it skipped: the
       // invoice typed again takes 12.
       .again =
           [](const Images& now) {
             const std::string rest = "EN EFECTIVO{Enter}" + typed_line("HONORARIOS", "+-", "100") + "-{Space}-";
             if (has_record(now, "RENTA15.DBF", "FA"))
               return SaveCase::Typing{kToInvoices + "1+{Enter}{Enter}{Ctrl+Y}" + rest, kSecondCorrect};
             SaveCase::Typing typing{kToInvoices + "1{Enter}{Enter}" + rest, kFirstCorrect};
             if (counter_in(now) == 11) typing.ends_as = [](Images& expected) { renumbered(expected, 11, 12); };
             return typing;
           }},
      // A new invoice only prepared: number 0 (the date not asked), the
      // counter left; typed again over a line a kill left, it is revised.
      {.name = "Invoice_Prepared",
       .build =
           [](const std::string& folder) {
             rows::build_office(folder, declarant_for_the_steps_after);
             invoicing(folder);
           },
       .keys = kToInvoices + "1" + "0{Enter}{Enter}" + typed_line("HONORARIOS", "++", "50") + "-{Space}-",
       .save = kFirstCorrect,
       .saved = kReport,
       .again =
           [](const Images& now) {
             const std::string line = typed_line("HONORARIOS", "++", "50") + "-{Space}-";
             if (!has_record(now, "RENTA15.DBF", "FA"))
               return SaveCase::Typing{kToInvoices + "1" + "0{Enter}{Enter}" + line, kFirstCorrect};
             return SaveCase::Typing{kToInvoices + "1+" + "0{Enter}{Enter}" + line, kSecondCorrect};
           }},
      // Invoice 7 changed: its first line's amount, its second line deleted,
      // where it is payable (the same keys whatever a kill left of it).
      {.name = "Invoice_Changed",
       .build =
           [](const std::string& folder) {
             rows::build_office(folder, [](auto& b) {
               declarant_for_the_steps_after(b);
               b.item(5, 1, "  ")
                   .clave("FA")
                   .texto(office::invoice_text(7, "15-01-16", "HONORARIOS", '+', '+'))
                   .valor("100.00");
               b.item(5, 1, "  ")
                   .clave("FA")
                   .texto(office::invoice_text(7, "15-01-16", "SUPLIDOS", '-', '-'))
                   .valor("5.00");
               b.item(5, 1, "  ").clave("FB").texto("EN EFECTIVO");
             });
             invoicing(folder);
           },
       .keys = kToInvoices + "1+{Enter}{Enter}{Ctrl+Y}TRANSFERENCIA{Enter}{Enter}{Enter}{Enter}120{Enter}" +
               "{Ctrl+Y}{Enter}{Enter}{Space}-",
       .save = kSecondCorrect,
       .saved = kReport},
      // A prepared invoice of two lines given the next number (11) at the
      // entry: the counter saved, then each line rewritten with the number.
      // A kill that left the number given on no line has it skipped: the
      // invoice typed again takes 12.
      {.name = "Invoice_PreparedNumbered",
       .build =
           [](const std::string& folder) {
             rows::build_office(folder, [](auto& b) { two_line_invoice(b, 0, "31-12-15"); });
             invoicing(folder);
           },
       .keys = invoice_revised("{Enter}"),
       .save = kSecondCorrect,
       .saved = kReport,
       .again =
           [](const Images& now) {
             SaveCase::Typing typing{invoice_revised("{Enter}"), kSecondCorrect};
             if (counter_in(now) == 11 && all_prepared(now))
               typing.ends_as = [](Images& expected) { renumbered(expected, 11, 12); };
             return typing;
           },
       .killed_rule = one_number_on_each_invoice},
      // Invoice 7 of two lines renumbered 9 at the entry: each line rewritten
      // with the number.
      {.name = "Invoice_Renumbered",
       .build =
           [](const std::string& folder) {
             rows::build_office(folder, [](auto& b) { two_line_invoice(b, 7, "15-01-16"); });
             invoicing(folder);
           },
       .keys = invoice_revised("{Ctrl+Y}9{Enter}"),
       .save = kSecondCorrect,
       .saved = kReport,
       .killed_rule = one_number_on_each_invoice},
      // Invoice 7 of three lines renumbered 9 at the entry with its second
      // line blanked: the line deleted, the others rewritten with the number.
      // A start finishing the invoice carries out what the save had left of
      // those writes: the line deleted never takes the number.
      {.name = "Invoice_RenumberedWithALineDeleted",
       .build =
           [](const std::string& folder) {
             rows::build_office(folder, [](auto& b) { three_line_invoice(b, 7, "15-01-16"); });
             invoicing(folder);
           },
       .keys = renumbered_to_9(true),
       .save = kSecondCorrect,
       .saved = kReport,
       // Once the line is gone, the invoice typed again keeps its two lines.
       .again =
           [](const Images& now) {
             return SaveCase::Typing{renumbered_to_9(holds_line(now, "SUPLIDOS")), kSecondCorrect};
           },
       .killed_rule = one_number_on_each_invoice},
      // A prepared invoice of three lines given the next number (11) at the
      // entry with its second line blanked: the line deleted, the others
      // rewritten with the number. After each kill, a station running since
      // before it numbers the prepared invoices (6.2): it finishes the
      // invoice the dead station left first, so that the line deleted never
      // takes the number of its siblings; an invoice the kill left wholly
      // prepared takes 6.2's number. Nothing is typed again: the rule holds
      // the invoice as the start after it leaves it.
      {.name = "Invoice_PreparedNumberedWithALineDeleted_ThenNumbered",
       .build =
           [](const std::string& folder) {
             rows::build_office(folder, [](auto& b) { three_line_invoice(b, 0, "31-12-15"); });
             invoicing(folder);
           },
       .keys = invoice_revised("{Enter}", kSecondOfThreeBlanked),
       .save = kSecondCorrect,
       .saved = kReport,
       .after_kill = numbering_by_another_station,
       .changed_after_kill = {"RENTA15.DBF", "RENMEMOR.MEM"},
       .again = [](const Images&) { return SaveCase::Typing{}; },
       .killed_rule = numbered_once_whatever_numbers_it,
       .whole_rule =
           [](const Moment& m, Faults& faults) {
             numbered_once_whatever_numbers_it(m, faults);
             for (const std::string& f : number_faults(m.now)) faults.push_back(f);
           },
       .whole_by_rule = {"RENTA15.DBF", "RENMEMOR.MEM"}},
      // Invoice 7 of two lines renumbered 9 at the entry with its second line
      // blanked and a third typed: the new line appended, the line blanked
      // deleted, the first rewritten. A start finishing the invoice carries
      // out what the save had left of those writes: the line deleted stays
      // deleted. The invoice typed again once whole keeps its lines.
      {.name = "Invoice_RenumberedWithALineDeletedAndOneTyped",
       .build =
           [](const std::string& folder) {
             rows::build_office(folder, [](auto& b) { two_line_invoice(b, 7, "15-01-16"); });
             invoicing(folder);
           },
       .keys = renumbered_to_9_with("{Enter*4}{Ctrl+Y}{Enter}" + typed_line("GASTOS", "--", "12")),
       .save = kSecondCorrect,
       .saved = kReport,
       .again =
           [](const Images& now) {
             if (holds_line(now, "SUPLIDOS"))
               return SaveCase::Typing{
                   renumbered_to_9_with("{Enter*4}{Ctrl+Y}{Enter}" + typed_line("GASTOS", "--", "12")), kSecondCorrect};
             return SaveCase::Typing{renumbered_to_9(false), kSecondCorrect};
           },
       .killed_rule = one_number_on_each_invoice},
      // Invoice 7 of two lines renumbered 9 at the entry after another station
      // gave its first line's record to family 6 while it was shown (only a
      // break of the family's reservation does that): the first line
      // appended, and the second moved after it (appended, its record
      // deleted), so that the lines keep their order. A start finishing the
      // invoice carries out what the save had left of those writes: the moved
      // line is there once. Typed again over the invoice as it was, the line
      // left first is blanked and both lines typed after it.
      {.name = "Invoice_RenumberedWithALineMoved",
       .build =
           [](const std::string& folder) {
             rows::build_office(folder, [](auto& b) {
               two_line_invoice(b, 7, "15-01-16");
               b.family(6).declarant("SOLER, ANA", "87654321X");
             });
             invoicing(folder);
           },
       .keys = renumbered_to_9(false),
       .save = kSecondCorrect,
       .saved = kReport,
       .meanwhile = [](const std::string& folder) { item_given_to(folder, 1, 6); },
       .again =
           [](const Images& now) {
             if (holds_line(now, office::invoice_heading(7, "15-01-16")))
               return SaveCase::Typing{renumbered_to_9_with("{Ctrl+Y}{Enter}" + typed_line("HONORARIOS", "++", "100") +
                                                            typed_line("SUPLIDOS", "--", "5")),
                                       kSecondCorrect};
             return SaveCase::Typing{renumbered_to_9(false), kSecondCorrect};
           },
       .killed_rule = one_number_on_each_invoice},
      // The start that finishes those two saves, killed after the new line was
      // appended (the first line to rewrite, the second to delete), and after
      // the first line was appended (the moved one to append, its original to
      // delete).
      invoice_finished_at_start("Invoice_RenumberedWithALineDeletedAndOneTyped_FinishedAtTheStart",
                                {{5, 7, kHonorarios}, {5, 7, kSuplidos}, {5, 9, kGastos}},
                                {renumbering(InvoiceLineWrite::Kind::rewrite, 1, kHonorarios),
                                 renumbering(InvoiceLineWrite::Kind::deletion, 2),
                                 renumbering(InvoiceLineWrite::Kind::append, 0, kGastos)}),
      invoice_finished_at_start("Invoice_RenumberedWithALineMoved_FinishedAtTheStart",
                                {{6, 7, kHonorarios}, {5, 7, kSuplidos}, {5, 9, kHonorarios}},
                                {renumbering(InvoiceLineWrite::Kind::append, 0, kHonorarios),
                                 renumbering(InvoiceLineWrite::Kind::append, 2, kSuplidos)}),
      // The concept table's first entry given a default amount, from a new
      // invoice's first line.
      {.name = "ConceptTable",
       .build =
           [](const std::string& folder) {
             rows::build_office(folder, declarant_for_the_steps_after);
             invoicing(folder);
           },
       .keys = kToInvoices + "1{Enter}{Enter}{Enter}" + "+{Enter}{Enter}{Enter}125.5{Enter}-{Space}",
       .save = kConceptsConfirmed},
  };
}

}  // namespace app::test::saves

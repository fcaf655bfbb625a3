// What the office options share: the stored form of an invoice line, the
// invoice totals, the address lines of a client's letters, labels and invoices,
// and the print run on the printer port.
//
// Invoices live in the return-item table RENTA15 as records of their own class
// codes: one "FA" record per invoice line, and at most one "FB" record per member
// holding the payable-at text. The TEXTO of an "FA" record:
//   1-4    the invoice number, right-aligned ("   0": prepared, not yet numbered)
//   5-12   the invoice date "dd-mm-yy"
//   13-28  blanks
//   29-58  the concept
//   59     "+" when the line bears IVA
//   60     "+" when the line bears the IRPF retention
// Totals are never stored: every reader computes them from the lines and the
// rates in force (invoice_totals).
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/shell/session.hpp"
#include "platform/print_stream.hpp"
#include "platform/printer_port.hpp"
#include "xbase/num/date.hpp"
#include "xbase/num/decimal.hpp"
#include "xbase/workarea/work_area.hpp"

namespace app::office {

inline constexpr std::string_view kInvoiceLineCode = "FA";
inline constexpr std::string_view kPayableAtCode = "FB";
// The highest invoice number: numbers have four characters.
inline constexpr long kLastInvoiceNumber = 9999;

// The TEXTO of an "FA" record, split.
struct InvoiceText {
  long number = 0;           // 0: prepared
  std::string date;          // "dd-mm-yy" as stored
  std::string concept_text;  // 30 characters
  char iva = ' ';
  char retention = ' ';
};

InvoiceText parse_invoice_text(std::string_view texto);
// The 60 characters of an "FA" record's TEXTO (the concept padded or cut to 30).
std::string invoice_text(long number, std::string_view date, std::string_view concept_text, char iva, char retention);
// The number as stored, right-aligned in 4 characters.
std::string invoice_number_text(long number);
// The first 12 characters of an "FA" record's TEXTO, which every line of one
// invoice shares: the number and the date.
std::string invoice_heading(long number, std::string_view date);

// One line of an invoice for the totals.
struct InvoiceAmount {
  xb::Decimal amount;
  bool iva = false;
  bool retention = false;
};

struct InvoiceTotals {
  xb::Decimal line_sum;  // the lines added up
  xb::Decimal iva_base;  // the lines bearing IVA
  xb::Decimal iva;       // round(iva_base × rate / 100, 2)
  xb::Decimal retention_base;
  xb::Decimal retention;  // round(retention_base × rate / 100, 2)
  xb::Decimal total;      // line_sum + iva - retention
};

// The totals of an invoice, each line amount taken to 2 decimals, the taxes
// rounded to the cent (halves away from zero).
InvoiceTotals invoice_totals(std::span<const InvoiceAmount> lines, const xb::Decimal& iva_rate,
                             const xb::Decimal& retention_rate);

// The address fields of a family record.
struct Address {
  std::string CODIGVIA, NOMBRVIA, NUMERVIA, PUERTVIA, CODIGPOS, MUNIC, PROVI;
};

// The address of the family record under `area`'s current record.
Address address_of(const xb::WorkArea& area);
// The street line: the first 35 characters of CODIGVIA + " " + NOMBRVIA (its
// positions 1-29, the 30th being the change-of-address mark) trimmed + " " +
// NUMERVIA + " " + PUERTVIA.
std::string street_line(const Address& a);
// The town line: the first 35 characters of CODIGPOS + " " + MUNIC trimmed + " " +
// PROVI trimmed.
std::string town_line(const Address& a);

// The family record of family `rentanum`'s address, read by record number
// without moving area 5's position (the walks over the family table keep their
// place). An empty address when the family has no family record.
Address family_address(Session& s, long rentanum);

// A print run of the office options. Office printing always goes to the printer
// port, whatever the text-file output setting says.
//   OfficePrint run(port);
//   run.code("\x18\r"); run.code(plat::printer_codes::page_length(24)); run.setprc(0, 0);
//   run.say(2, 15, name);          // a data text: control bytes become blanks
//   run.say_code(13, 50, "\x1B" "E"); // printer codes, sent raw
//   run.eject();
//   if (!run.close(s)) ...           // "¡ ERROR AL IMPRIMIR !" shown, nothing printed
class OfficePrint {
 public:
  explicit OfficePrint(const plat::PrinterPort& port = plat::PrinterPort::from_environment());

  // A data text at (row, col): bytes 0-31 and 127 become blanks, so a stored text
  // never acts as a printer command.
  void say(int row, int col, std::string_view data);
  // Printer codes (and texts the program composed with them) at (row, col), raw.
  void say_code(int row, int col, std::string_view bytes);
  // Printer codes at the current position, raw.
  void code(std::string_view bytes);
  void setprc(int row, int col) { stream_.setprc(row, col); }
  int prow() const { return stream_.prow(); }
  int pcol() const { return stream_.pcol(); }
  // FF CR; the position becomes (0,0).
  void eject() { stream_.eject(); }
  // Hands the run to the port. False, with the bell, "¡ ERROR AL IMPRIMIR !" on
  // row 23 and a key awaited, when the port refuses it.
  bool close(Session& s);

 private:
  plat::PrintStream stream_;
};

// The readiness wait of the print options (when MMEMIMPRE is "+"); false when the
// user gave up with "-".
bool printer_ready_or_given_up(Session& s, const plat::PrinterPort& port);

}  // namespace app::office

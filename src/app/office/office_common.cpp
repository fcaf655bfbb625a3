// What the office options share (office_common.hpp).
#include "app/office/office_common.hpp"

#include <cstdlib>

#include "app/display/output_route.hpp"
#include "app/shell/messages.hpp"
#include "app/shell/tables.hpp"
#include "app/shell/toolkit.hpp"
#include "platform/platform_error.hpp"
#include "xbase/num/strings.hpp"

namespace app::office {

namespace {

// Positions 1-based, as the record layout says.
std::string piece(std::string_view texto, std::size_t from, std::size_t width) {
  // Cuts `width` characters from the 1-based position `from` and pads them with blanks to `width`,
  // so the pieces of a TEXTO shorter than the record layout still have their full size.
  return xb::padr(xb::substr(texto, static_cast<long>(from), static_cast<long>(width)), static_cast<long>(width));
}

}  // namespace

InvoiceText parse_invoice_text(std::string_view texto) {
  InvoiceText t;
  // The four number characters are trimmed before parsing: "   0" and "  12" give 0 and 12, and a
  // blank or unreadable number also gives 0, so that line reads as prepared.
  const std::string number = xb::alltrim(piece(texto, 1, 4));
  const std::optional<xb::Decimal> n = xb::Decimal::parse(number);
  t.number = n ? static_cast<long>(n->to_int()) : 0;
  t.date = piece(texto, 5, 8);
  t.concept_text = piece(texto, 29, 30);
  // The piece is padded to one character, so [0] is the stored mark or a blank.
  t.iva = piece(texto, 59, 1)[0];
  t.retention = piece(texto, 60, 1)[0];
  return t;
}

std::string invoice_number_text(long number) { return xb::padl(std::to_string(number), 4); }

std::string invoice_heading(long number, std::string_view date) {
  return invoice_number_text(number) + xb::padr(date, 8);
}

std::string invoice_text(long number, std::string_view date, std::string_view concept_text, char iva, char retention) {
  // 4 + 8 + 16 blanks + 30 + 1 + 1 makes the 60 characters of the record layout, with the blanks
  // filling positions 13-28.
  return invoice_heading(number, date) + std::string(16, ' ') + xb::padr(concept_text, 30) + iva + retention;
}

InvoiceTotals invoice_totals(std::span<const InvoiceAmount> lines, const xb::Decimal& iva_rate,
                             const xb::Decimal& retention_rate) {
  InvoiceTotals t;
  for (const InvoiceAmount& line : lines) {
    // Each line is rounded before it is summed, so the bases add up the same cent amounts that the
    // lines show.
    const xb::Decimal amount = line.amount.round(2);
    t.line_sum = t.line_sum + amount;
    if (line.iva) t.iva_base = t.iva_base + amount;
    if (line.retention) t.retention_base = t.retention_base + amount;
  }
  // With an IVA base of 100.00 at 21 and a retention base of 100.00 at 15, IVA is 21.00, the
  // retention is 15.00 and the total is 100.00 + 21.00 - 15.00 = 106.00.
  t.iva = (t.iva_base * iva_rate / xb::Decimal(100)).round(2);
  t.retention = (t.retention_base * retention_rate / xb::Decimal(100)).round(2);
  t.total = t.line_sum + t.iva - t.retention;
  return t;
}

Address address_of(const xb::WorkArea& area) {
  return {area.text("CODIGVIA"), area.text("NOMBRVIA"), area.text("NUMERVIA"), area.text("PUERTVIA"),
          area.text("CODIGPOS"), area.text("MUNIC"),    area.text("PROVI")};
}

std::string street_line(const Address& a) {
  return xb::left(a.CODIGVIA + " " + xb::rtrim(xb::left(a.NOMBRVIA, 29)) + " " + a.NUMERVIA + " " + a.PUERTVIA, 35);
}

std::string town_line(const Address& a) {
  return xb::left(a.CODIGPOS + " " + xb::rtrim(a.MUNIC) + " " + xb::rtrim(a.PROVI), 35);
}

Address family_address(Session& s, long rentanum) {
  s.areas.select(kAreaLista);
  xb::WorkArea& a = s.areas.current();
  // The record number is saved so that go_to below can return the area to the caller's place,
  // whether the seek finds a record or not.
  const std::uint32_t at = a.recno();
  Address found;
  // Only a record with DECLANUM zero, the family record, gives the address; otherwise the Address
  // stays empty.
  if (a.seek(xb::Decimal(rentanum)) && a.number("DECLANUM").is_zero()) found = address_of(a);
  a.go_to(at);
  return found;
}

OfficePrint::OfficePrint(const plat::PrinterPort& port) : stream_(plat::PrintStream::to_port(port)) {}

void OfficePrint::say(int row, int col, std::string_view data) { stream_.say(row, col, display::safe_text(data)); }

void OfficePrint::say_code(int row, int col, std::string_view bytes) { stream_.say(row, col, bytes); }

void OfficePrint::code(std::string_view bytes) { stream_.write(bytes); }

// When close returns false, the error has already been shown and a key read, with the message line
// cleared afterwards.
bool OfficePrint::close(Session& s) {
  try {
    stream_.close();
    return true;
  } catch (const plat::PlatformError&) {
    s.console.bell(s.MMEMAVISO);
    clear_message_line(s);
    s.console.screen().say(23, 4, msg::kErrorAlImprimir);
    s.console.wait_key();
    clear_message_line(s);
    return false;
  }
}

bool printer_ready_or_given_up(Session& s, const plat::PrinterPort& port) { return display::wait_for_printer(s, port); }

}  // namespace app::office

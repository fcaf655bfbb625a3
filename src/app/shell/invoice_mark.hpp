// The mark of an invoice whose lines take a new heading at the invoice entry,
// and the start that finishes an invoice a killed station left half written.
//
// The lines of one invoice are the "FA" records of one family and member in
// RENTA15; each begins its TEXTO with the invoice's heading, its number and
// date (12 characters), which all its lines share. An invoice numbered or
// renumbered at the entry has its lines rewritten one by one: a station
// switched off between two of them would leave the invoice under two numbers,
// listed and printed as two invoices. So before the first of those writes the
// entry writes the mark FACfffm.PEN (fff the family, m the member: one mark
// per invoice, the family being reserved by the station that writes it)
// naming the invoice and the heading its lines take, on disk and locked while
// the station lives; once every line is written and on disk the mark is
// erased.
//
// A start that finds a mark no station holds looks at that invoice's lines.
// Lines that all carry one heading are the invoice whole, as before the save
// or as after it (killed before its first line or after its last): they are
// left as they are. Lines under two headings are each given the mark's, each
// line locked with one try and read again under its lock, and the table is
// flushed to disk. The mark is then erased. A line another station holds
// leaves the mark (and the lines not yet given the heading) to a later start
// that finds them free; a mark held by another station is a save under way
// there and is left alone. A mark that does not read whole was being written
// when its station was killed, before any line: it is erased.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "app/shell/pending_mark.hpp"
#include "app/shell/session.hpp"

namespace app {

// The heading of an invoice line: its number (4 characters) and date (8).
inline constexpr std::size_t kInvoiceHeadingWidth = 12;

// The mark of the invoice of `family` and `member` whose lines take `heading`,
// written, on disk with the folder's entry, and locked. Throws
// std::runtime_error when the folder refuses it; no mark is left then.
PendingMark write_invoice_mark(const Session& s, long family, int member, std::string_view heading);

// The marks killed stations left, once the tables are open: each invoice
// under two headings given its mark's, and the mark erased. The number of
// invoices whose lines were given the heading; a mark whose invoice has a line
// another station holds stays for a later start. An error of the files is
// shown on row 23 (a key awaited) and its mark stays. A mark that cannot be
// looked at is told by a line added to `unreadable` (unreadable_mark_line).
int finish_invoice_marks(Session& s, std::vector<std::string>& unreadable);

}  // namespace app

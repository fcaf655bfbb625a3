// The mark of an invoice whose lines take a new heading at the invoice entry,
// and the start that finishes an invoice a killed station left half written.
//
// The lines of one invoice are the "FA" records of one family and member in
// RENTA15; each begins its TEXTO with the invoice's heading, its number and
// date (12 characters), which all its lines share. An invoice numbered or
// renumbered at the entry has its lines written one record at a time: the
// lines appended first (new ones, and the copies of stored lines that move
// after an appended one), then the lines rewritten, then the lines deleted
// with the originals of the moved ones. A station switched off between two of
// those writes would leave the invoice under two numbers, listed and printed
// as two invoices, with lines the save deletes still there. So before the
// first of them the entry writes the mark FACfffm.PEN (fff the family, m the
// member: one mark per invoice, the family being reserved by the station that
// writes it), carrying the whole plan of the save's writes to the lines, on
// disk and locked while the station lives; once every line is written and on
// disk the mark is erased.
//
// The mark's lines (each ended by CR LF): first the owner, "fffm", and the
// heading the lines take; then one line per write of the plan, in line order:
//   A nnnnnnnnnn valor texto   a line appended; n the stored line it replaces
//                              (a line moved), deleted last, or 0
//   R nnnnnnnnnn valor texto   the stored line n rewritten
//   D nnnnnnnnnn               the stored line n deleted
// n in ten digits, valor the VALOR written as a plain decimal ("-12.5", "100"),
// texto the TEXTO written, to the end of the line, with "\", CR and LF
// written as "\\", "\r" and "\n".
//
// A start that finds a mark no station holds looks at that invoice's lines.
// Lines that all carry one heading are left as they are: in the save's order
// they are under one heading only before its first line under the new heading
// (as before the save, but for the lines deleted by a save that writes no
// line) or after its last write. Lines under two headings are rolled forward
// by the plan to what the save leaves when it is not interrupted, in the
// save's order: each line to append found among the live lines of the invoice
// that no write of the plan names, carrying exactly its TEXTO and VALOR (each
// such line standing for one append), or appended when missing; each line to
// rewrite given its TEXTO and VALOR while it is still a live line of the
// invoice (otherwise found or appended, as the save appends a line whose
// record is no longer the invoice's); each line to delete, and the original of
// each moved line, deleted while it is still a live line of the invoice. Each
// record is locked with one try and read again under its lock, the table is
// flushed to disk, and the mark is then erased. In that order a start killed
// in the middle leaves the invoice under two headings until its last write,
// for the next start to roll forward. A line another station holds (or the
// append lock) leaves the mark, and what is not yet written, to a later start
// that finds them free; a mark held by another station is a save under way
// there and is left alone. A mark that does not read as one (only something
// else can have written it) is erased. A mark of the owner and heading alone,
// as an earlier version of the program wrote it, gives every line of an
// invoice under two headings its heading.
//
// A station already running when another was switched off meets its mark
// before any start does: whatever reads an invoice's lines to write them (the
// invoice entry before it loads an invoice, the numbering of prepared
// invoices before it decides what to number) first finishes that invoice's
// mark the same way, and leaves alone an invoice whose mark another station
// holds. A save never replaces another save's mark: it is refused while one
// stands.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/shell/pending_mark.hpp"
#include "app/shell/session.hpp"
#include "xbase/num/decimal.hpp"

namespace app {

// The heading of an invoice line: its number (4 characters) and date (8).
inline constexpr std::size_t kInvoiceHeadingWidth = 12;

// One write of an invoice's save to its lines, as the save makes it.
struct InvoiceLineWrite {
  enum class Kind { append, rewrite, deletion };
  Kind kind = Kind::append;
  // The stored line rewritten or deleted; for an append, the stored line it
  // replaces (a line moved after an appended one), or 0.
  std::uint32_t recno = 0;
  // Appends and rewrites: the TEXTO and VALOR the line is written with.
  std::string texto = {};
  xb::Decimal valor = {};
};

// The lines of the mark of the invoice of `family` and `member` whose lines
// take `heading` by the writes `plan`.
std::vector<std::string> invoice_mark_lines(long family, int member, std::string_view heading,
                                            std::span<const InvoiceLineWrite> plan);

// That mark written, on disk with the folder's entry, and locked. Throws
// PendingMark::Taken while the invoice has a mark (another save's, under way
// or left by a station switched off), std::runtime_error when the folder
// refuses it; no mark of this save is left then.
PendingMark write_invoice_mark(const Session& s, long family, int member, std::string_view heading,
                               std::span<const InvoiceLineWrite> plan);

// The marks killed stations left, once the tables are open: each invoice
// under two headings rolled forward by its mark's plan, and the mark erased.
// The number of invoices rolled forward; a mark whose invoice has a line
// another station holds stays for a later start. An error of the files (the
// mark's erasure too) is shown on row 23 (a key awaited) and its mark stays.
// A mark that cannot be looked at is told by a line added to `unreadable`
// (unreadable_mark_line).
int finish_invoice_marks(Session& s, std::vector<std::string>& unreadable);

// What finish_invoice_mark found of the mark of one invoice.
enum class InvoiceMarkFound {
  none,      // no mark: no save of the invoice is unfinished
  finished,  // a mark a killed station left: the invoice rolled forward by
             // it (or found whole), and the mark erased
  held,      // a save under way at another station (its mark held), or a
             // line of the invoice another station holds: the mark stays
  failed,    // the mark could not be looked at, or finishing it failed
             // (told on row 23, a key awaited): the mark stays
};

// The mark of the invoice of `family` and `member`, when a killed station
// left it, finished as the start finishes it (finish_invoice_marks), before
// that invoice's lines are read to be written. The invoice's lines are whole
// and under one heading unless the answer is held or failed: the invoice is
// then to be left alone. Area 3 keeps its order; its record pointer moves.
InvoiceMarkFound finish_invoice_mark(Session& s, long family, int member);

// The invoices (family, member) whose marks stand in the data folder now, or
// whose writers left only a temporary: one look at the folder, for a station
// about to finish the marks of many invoices, which needs to go only to those.
std::set<std::pair<long, int>> invoices_under_marks(const Session& s);

// Whether the invoice of `family` and `member` has a mark in the folder now (a
// save under way, or one a station switched off left): a look at its name
// alone, for a station about to write the invoice's lines after it finished
// the mark.
bool invoice_mark_stands(const Session& s, long family, int member);

}  // namespace app

// The mark of an invoice's lines taking a new heading, with the plan of the
// save's writes, and the finishing of the invoices killed stations left half
// written: all of them at the start, one before the entry or the numbering
// reads it (invoice_mark.hpp).
#include "app/shell/invoice_mark.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <span>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "app/data/item_codes.hpp"
#include "app/shell/error_policy.hpp"
#include "app/shell/file_repairs.hpp"
#include "app/shell/messages.hpp"
#include "app/shell/tables.hpp"
#include "xbase/dbf/files.hpp"
#include "xbase/num/strings.hpp"

namespace app {

namespace {

constexpr int kItemsByClass = 3;  // RENTA15 in the order str(RENTANUM,3)+str(DECLANUM,1)+CLAVE
constexpr std::string_view kMarkPrefix = "FAC";
constexpr std::string_view kMarkSuffix = ".PEN";
constexpr std::size_t kOwnerWidth = 4;  // the family in three digits and the member
constexpr std::size_t kRecnoWidth = 10;  // a record number in a line of the plan

// The invoice a mark names: its owner, the heading its lines take and the
// plan of the save's writes to them (none in a mark of an earlier version).
struct MarkedInvoice {
  long family = 0;
  int member = 0;
  std::string heading;
  std::vector<InvoiceLineWrite> plan;
};

bool digits(std::string_view text) { return text.find_first_not_of("0123456789") == std::string_view::npos; }

// The owner as the mark's name and line spell it: "0051" for family 5, member 1.
std::string owner_text(long family, int member) {
  return xb::padl(std::to_string(family), 3, '0') + std::to_string(member);
}

// The name of the mark of the invoice of `family` and `member`: FAC0051.PEN.
std::string mark_file_name(long family, int member) {
  return std::string(kMarkPrefix) + owner_text(family, member) + std::string(kMarkSuffix);
}

// A TEXTO on a line of the mark: "\", CR and LF escaped by "\".
std::string escaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else {
      out += c;
    }
  }
  return out;
}

std::optional<std::string> unescaped(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    if (++i == text.size()) return std::nullopt;
    switch (text[i]) {
      case '\\':
        out += '\\';
        break;
      case 'r':
        out += '\r';
        break;
      case 'n':
        out += '\n';
        break;
      default:
        return std::nullopt;
    }
  }
  return out;
}

constexpr std::string_view kKindLetters = "ARD";  // append, rewrite, deletion, in the order of the kinds

// A write of the plan as a line of the mark: its kind's letter and the record
// it concerns, then for an append or a rewrite the VALOR and the TEXTO.
std::string plan_line(const InvoiceLineWrite& write) {
  std::string line = std::string(1, kKindLetters[static_cast<std::size_t>(write.kind)]) + " " +
                     xb::padl(std::to_string(write.recno), kRecnoWidth, '0');
  if (write.kind != InvoiceLineWrite::Kind::deletion)
    line += " " + write.valor.to_string() + " " + escaped(write.texto);
  return line;
}

std::optional<InvoiceLineWrite> read_plan_line(std::string_view line) {
  constexpr std::size_t kHead = 2 + kRecnoWidth;
  const std::size_t kind = line.empty() ? std::string_view::npos : kKindLetters.find(line[0]);
  if (kind == std::string_view::npos || line.size() < kHead || line[1] != ' ' || !digits(line.substr(2, kRecnoWidth)))
    return std::nullopt;
  InvoiceLineWrite write;
  write.kind = static_cast<InvoiceLineWrite::Kind>(kind);
  const unsigned long long recno = std::stoull(std::string(line.substr(2, kRecnoWidth)));
  if (recno > UINT32_MAX || (recno == 0 && write.kind != InvoiceLineWrite::Kind::append)) return std::nullopt;
  write.recno = static_cast<std::uint32_t>(recno);
  std::string_view rest = line.substr(kHead);
  if (write.kind == InvoiceLineWrite::Kind::deletion) return rest.empty() ? std::optional(write) : std::nullopt;
  const std::size_t space = rest.find(' ', 1);
  if (!rest.starts_with(' ') || space == std::string_view::npos || space == 1) return std::nullopt;
  const std::optional<xb::Decimal> valor = xb::Decimal::parse(rest.substr(1, space - 1));
  std::optional<std::string> texto = unescaped(rest.substr(space + 1));
  if (!valor || !texto) return std::nullopt;
  write.valor = *valor;
  write.texto = std::move(*texto);
  return write;
}

// A mark's lines: the owner and the heading, then the plan.
std::optional<MarkedInvoice> read_mark(std::span<const std::string> lines) {
  if (lines.empty()) return std::nullopt;
  const std::string_view first = lines.front();
  if (first.size() != kOwnerWidth + kInvoiceHeadingWidth || !digits(first.substr(0, kOwnerWidth))) return std::nullopt;
  MarkedInvoice invoice{std::stol(std::string(first.substr(0, 3))), first[3] - '0',
                        std::string(first.substr(kOwnerWidth)), {}};
  for (const std::string& line : lines.subspan(1)) {
    std::optional<InvoiceLineWrite> write = read_plan_line(line);
    if (!write) return std::nullopt;
    invoice.plan.push_back(std::move(*write));
  }
  return invoice;
}

// Whether `name` (a file of the data folder) is an invoice's mark: FACfffm.PEN
// in any letter case.
bool mark_name(std::string name) {
  for (char& c : name)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return name.size() == kMarkPrefix.size() + kOwnerWidth + kMarkSuffix.size() && name.starts_with(kMarkPrefix) &&
         name.ends_with(kMarkSuffix) && digits(std::string_view(name).substr(kMarkPrefix.size(), kOwnerWidth));
}

// The marks of the data folder, and the marks whose writer was switched off
// before it linked it into place, leaving only its temporary (".~" + the
// mark's name + "." ...), which the finder removes.
std::set<std::string> mark_names(const Session& s) {
  std::set<std::string> names;
  std::error_code failed;
  std::filesystem::directory_iterator entry(s.dir, failed);
  for (; !failed && entry != std::filesystem::directory_iterator(); entry.increment(failed)) {
    std::string name = entry->path().filename().string();
    if (name.starts_with(".~")) {
      const std::size_t dot = name.find('.', 2 + kMarkPrefix.size() + kOwnerWidth + 1);
      name = dot == std::string::npos ? std::string() : name.substr(2, dot - 2);
      if (!xb::is_temporary_of(entry->path().filename().string(), name)) continue;
    }
    if (mark_name(name)) names.insert(name);
  }
  return names;
}

// The current record of `a` is a line of `invoice`.
bool line_of(const xb::WorkArea& a, const MarkedInvoice& invoice) {
  return !a.eof() && !a.deleted() && a.number("RENTANUM") == xb::Decimal(invoice.family) &&
         a.number("DECLANUM") == xb::Decimal(invoice.member) && a.text("CLAVE") == kInvoiceLine;
}

// The record numbers of the lines of `invoice`, found in the item table's
// order by family, member and class; the area's order stays as it was.
std::vector<std::uint32_t> lines_of(xb::WorkArea& a, const MarkedInvoice& invoice) {
  const std::string key =
      xb::padl(std::to_string(invoice.family), 3) + std::to_string(invoice.member) + std::string(kInvoiceLine);
  struct OrderKept {
    xb::WorkArea& a;
    int order;
    ~OrderKept() { a.set_order(order); }
  } kept{a, a.order()};
  a.set_order(kItemsByClass);
  std::vector<std::uint32_t> lines;
  a.seek(key);
  for (; !a.eof() && a.key() == key; a.skip(1)) lines.push_back(a.recno());
  return lines;
}

// What a start found of an invoice under a mark.
enum class Finish {
  whole,  // its lines under one heading: nothing to do
  given,  // its lines rolled forward by the plan
  held,   // a line another station holds (or the append lock), not written yet
};

// Whether the current record of `a` carries the TEXTO and VALOR of `write` as
// the write leaves them.
bool carries(const xb::WorkArea& a, const InvoiceLineWrite& write) {
  const int valor = a.field_number("VALOR");
  return xb::rtrim(a.text("TEXTO")) == xb::rtrim(write.texto) &&
         a.number(valor) == write.valor.round(a.table().field(valor).decimals);
}

// The current record of `a`, locked, given the TEXTO and VALOR of `write`.
void give(xb::WorkArea& a, const InvoiceLineWrite& write) {
  a.set_text("TEXTO", write.texto);
  a.set_number("VALOR", write.valor);
  a.flush();
}

// The plan of a mark that carries none (an earlier version's): every line
// without the mark's heading rewritten with it.
std::vector<InvoiceLineWrite> heading_for_every_line(xb::WorkArea& a, const MarkedInvoice& invoice,
                                                     const std::vector<std::uint32_t>& lines) {
  std::vector<InvoiceLineWrite> plan;
  for (const std::uint32_t recno : lines) {
    a.go_to(recno);
    const std::string texto = a.text("TEXTO");
    if (!texto.starts_with(invoice.heading))
      plan.push_back({InvoiceLineWrite::Kind::rewrite, recno, invoice.heading + texto.substr(kInvoiceHeadingWidth),
                      a.number("VALOR")});
  }
  return plan;
}

// The lines of `invoice` under its mark. Lines that all carry one heading are
// left as they are (invoice_mark.hpp). Otherwise the plan's writes are carried
// out in the save's order, as far as the save had not made them: the appends,
// found or made; the rewrites; the deletions, with the originals of the moved
// lines. Each record is locked with one try and read again under its lock, and
// the table is on disk after. A line another station holds stops it there
// (what was written stays: the next start goes on from it).
Finish roll_forward(Session& s, const MarkedInvoice& invoice) {
  using Kind = InvoiceLineWrite::Kind;
  xb::WorkArea& a = s.areas.area(kAreaRenta);
  const std::vector<std::uint32_t> lines = lines_of(a, invoice);
  std::set<std::string> headings;
  for (const std::uint32_t recno : lines) {
    a.go_to(recno);
    headings.insert(a.text("TEXTO").substr(0, kInvoiceHeadingWidth));
  }
  if (headings.size() <= 1) return Finish::whole;
  const std::vector<InvoiceLineWrite> plan =
      invoice.plan.empty() ? heading_for_every_line(a, invoice, lines) : invoice.plan;

  // The live lines no write of the plan names: the lines the save appended are
  // among them, each standing for one append.
  std::set<std::uint32_t> named;
  for (const InvoiceLineWrite& write : plan) named.insert(write.recno);
  std::vector<std::uint32_t> unnamed;
  for (const std::uint32_t recno : lines)
    if (!named.contains(recno)) unnamed.push_back(recno);

  // The record `recno` locked with one try and read again: `line` while it is
  // still a live line of the invoice (left locked), `other` when it is not,
  // `held` while another station holds it.
  enum class Lock { line, other, held };
  const auto lock_line = [&a, &invoice](std::uint32_t recno) {
    a.go_to(recno);
    if (!line_of(a, invoice)) return Lock::other;
    if (!a.lock_record()) return Lock::held;
    a.go_to(recno);
    if (line_of(a, invoice)) return Lock::line;
    a.unlock_record();
    return Lock::other;
  };
  // The line `write` appends, found or appended now; false while another
  // station holds the append lock.
  const auto appended = [&a, &invoice, &unnamed](const InvoiceLineWrite& write) {
    for (auto it = unnamed.begin(); it != unnamed.end(); ++it) {
      a.go_to(*it);
      if (line_of(a, invoice) && carries(a, write)) {
        unnamed.erase(it);
        return true;
      }
    }
    if (!a.append_blank()) return false;
    a.set_text("APARTADO", "  ");
    a.set_number("RENTANUM", xb::Decimal(invoice.family));
    a.set_text("CLAVE", kInvoiceLine);
    a.set_number("DECLANUM", xb::Decimal(invoice.member));
    give(a, write);
    a.unlock_record();
    return true;
  };

  for (const InvoiceLineWrite& write : plan)
    if (write.kind == Kind::append && !appended(write)) return Finish::held;
  for (const InvoiceLineWrite& write : plan) {
    if (write.kind != Kind::rewrite) continue;
    const Lock lock = lock_line(write.recno);
    if (lock == Lock::held) return Finish::held;
    // A line whose record is no longer the invoice's is appended, as the save
    // appends it.
    if (lock == Lock::other) {
      if (!appended(write)) return Finish::held;
      continue;
    }
    if (!carries(a, write)) give(a, write);
    a.unlock_record();
  }
  for (const InvoiceLineWrite& write : plan) {
    if (write.kind == Kind::rewrite || write.recno == 0) continue;
    const Lock lock = lock_line(write.recno);
    if (lock == Lock::held) return Finish::held;
    if (lock == Lock::other) continue;
    a.delete_record();
    a.flush();
    a.unlock_record();
  }
  a.commit();
  return Finish::given;
}

// What finish_mark found and did.
struct MarkFinished {
  InvoiceMarkFound found = InvoiceMarkFound::none;
  bool rolled_forward = false;  // its invoice's lines were under two headings
  int unreadable = 0;           // the errno of a mark that cannot be looked at
};

// The mark `name` finished when no station holds it: its invoice rolled
// forward (roll_forward), then the mark erased once the folder is on disk. An
// error of the files is told on row 23 and the mark stays; one that leaves
// the mark unread is only returned, for the caller to tell.
MarkFinished finish_mark(Session& s, const std::string& name) {
  PendingMark::Found found = PendingMark::left_by_killed_station(
      s.dir, name, [](std::span<const std::string> lines) { return read_mark(lines).has_value(); });
  if (found.error != 0) return {.found = InvoiceMarkFound::failed, .unreadable = found.error};
  if (found.held) return {.found = InvoiceMarkFound::held};
  if (!found.mark) return {};
  Finish finish = Finish::held;
  try {
    finish = roll_forward(s, *read_mark(found.mark->lines()));
  } catch (const std::runtime_error& e) {  // the mark stays for a later start
    xb::WorkArea& a = s.areas.area(kAreaRenta);
    a.drop_pending();
    try {
      a.unlock_all();
    } catch (const std::runtime_error&) {  // NOLINT(bugprone-empty-catch): the error is told below
    }
    show_fault(s, e);
    return {.found = InvoiceMarkFound::failed};
  }
  if (finish == Finish::held) return {.found = InvoiceMarkFound::held};
  const bool rolled_forward = finish == Finish::given;
  try {
    found.mark->complete();
  } catch (const std::system_error& e) {  // the lines are whole: whoever finds the mark next erases it
    show_fault(s, e);
    return {.found = InvoiceMarkFound::failed, .rolled_forward = rolled_forward};
  }
  return {.found = InvoiceMarkFound::finished, .rolled_forward = rolled_forward};
}

}  // namespace

std::vector<std::string> invoice_mark_lines(long family, int member, std::string_view heading,
                                            std::span<const InvoiceLineWrite> plan) {
  std::vector<std::string> lines{owner_text(family, member) + std::string(heading)};
  for (const InvoiceLineWrite& write : plan) lines.push_back(plan_line(write));
  return lines;
}

PendingMark write_invoice_mark(const Session& s, long family, int member, std::string_view heading,
                               std::span<const InvoiceLineWrite> plan) {
  // Another save's mark is never replaced: its plan is finished first
  // (finish_invoice_mark), or the invoice left to the station that holds it.
  return PendingMark::write(s.dir, mark_file_name(family, member), invoice_mark_lines(family, member, heading, plan),
                            PendingMark::Existing::refuse);
}

int finish_invoice_marks(Session& s, std::vector<std::string>& unreadable) {
  int finished = 0;
  for (const std::string& name : mark_names(s)) {
    const MarkFinished done = finish_mark(s, name);
    if (done.unreadable != 0) unreadable.push_back(unreadable_mark_line(name, done.unreadable));
    if (done.rolled_forward) ++finished;
  }
  return finished;
}

InvoiceMarkFound finish_invoice_mark(Session& s, long family, int member) {
  const std::string name = mark_file_name(family, member);
  const MarkFinished done = finish_mark(s, name);
  if (done.unreadable != 0) show_message(s, msg::error_in_file(name, msg::fault_words(done.unreadable)));
  return done.found;
}

std::set<std::pair<long, int>> invoices_under_marks(const Session& s) {
  std::set<std::pair<long, int>> owners;
  for (const std::string& name : mark_names(s))
    owners.emplace(std::stol(name.substr(kMarkPrefix.size(), 3)), name[kMarkPrefix.size() + 3] - '0');
  return owners;
}

bool invoice_mark_stands(const Session& s, long family, int member) {
  return xb::file_exists(s.file(mark_file_name(family, member)).string());
}

}  // namespace app

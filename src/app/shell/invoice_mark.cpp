// The mark of an invoice's lines taking a new heading, and the start that
// finishes the invoices killed stations left half written (invoice_mark.hpp).
#include "app/shell/invoice_mark.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <span>
#include <stdexcept>
#include <string>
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

// The invoice a mark names: its owner and the heading its lines take.
struct MarkedInvoice {
  long family = 0;
  int member = 0;
  std::string heading;
};

bool digits(std::string_view text) { return text.find_first_not_of("0123456789") == std::string_view::npos; }

// The owner as the mark's name and line spell it: "0051" for family 5, member 1.
std::string owner_text(long family, int member) {
  return xb::padl(std::to_string(family), 3, '0') + std::to_string(member);
}

// A mark's line: the owner, then the heading.
std::optional<MarkedInvoice> read_mark(std::string_view line) {
  if (line.size() != kOwnerWidth + kInvoiceHeadingWidth || !digits(line.substr(0, kOwnerWidth))) return std::nullopt;
  return MarkedInvoice{std::stol(std::string(line.substr(0, 3))), line[3] - '0',
                       std::string(line.substr(kOwnerWidth))};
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
  given,  // its lines given the mark's heading
  held,   // a line another station holds, not given it yet
};

// The lines of `invoice` under its mark. Lines that all carry one heading are
// an invoice whole, as before the save or as after it (killed before its
// first line or after its last), and are left as they are. Otherwise each
// line without the mark's heading is given it, locked with one try and read
// again under its lock, and the table is on disk after; a line another
// station holds stops it there (the lines before it keep the heading given).
Finish give_heading(Session& s, const MarkedInvoice& invoice) {
  xb::WorkArea& a = s.areas.area(kAreaRenta);
  const std::vector<std::uint32_t> lines = lines_of(a, invoice);
  const auto heading_at = [&a](std::uint32_t recno) {
    a.go_to(recno);
    return a.text("TEXTO").substr(0, kInvoiceHeadingWidth);
  };
  std::set<std::string> headings;
  for (const std::uint32_t recno : lines) headings.insert(heading_at(recno));
  if (headings.size() <= 1) return Finish::whole;
  for (const std::uint32_t recno : lines) {
    if (heading_at(recno) == invoice.heading) continue;
    if (!a.lock_record()) return Finish::held;
    if (heading_at(recno) != invoice.heading && line_of(a, invoice)) {
      a.set_text("TEXTO", invoice.heading + a.text("TEXTO").substr(kInvoiceHeadingWidth));
      a.flush();
    }
    a.unlock_record();
  }
  a.commit();
  return Finish::given;
}

}  // namespace

PendingMark write_invoice_mark(const Session& s, long family, int member, std::string_view heading) {
  const std::string owner = owner_text(family, member);
  // A mark a save killed before left is replaced: this save writes the
  // invoice's lines anew.
  return PendingMark::write(s.dir, std::string(kMarkPrefix) + owner + std::string(kMarkSuffix),
                            owner + std::string(heading), PendingMark::Existing::replace_unheld);
}

int finish_invoice_marks(Session& s, std::vector<std::string>& unreadable) {
  int finished = 0;
  for (const std::string& name : mark_names(s)) {
    PendingMark::Found found = PendingMark::left_by_killed_station(
        s.dir, name,
        [](std::span<const std::string> lines) { return lines.size() == 1 && read_mark(lines[0]).has_value(); });
    if (found.error != 0) unreadable.push_back(unreadable_mark_line(name, found.error));
    if (!found.mark) continue;
    Finish finish = Finish::held;
    try {
      finish = give_heading(s, *read_mark(found.mark->line()));
    } catch (const std::runtime_error& e) {  // the mark stays for a later start
      xb::WorkArea& a = s.areas.area(kAreaRenta);
      a.drop_pending();
      try {
        a.unlock_all();
      } catch (const std::runtime_error&) {  // NOLINT(bugprone-empty-catch): the error is told below
      }
      const ScreenFault f = describe_fault(e);
      show_message(s, msg::error_in_file(f.file, f.fault));
      continue;
    }
    if (finish == Finish::held) continue;
    found.mark->erase();
    if (finish == Finish::given) ++finished;
  }
  return finished;
}

}  // namespace app

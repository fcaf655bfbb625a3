// The helpers the page writers of form 100 share: the sheet count from the
// longest list of a page, a sheet's columns loaded through the display's item
// loaders, the sums over a section, the state and regional halves, the full
// quotas, item dates and tax numbers, and the current column's values, text and
// owner.
#include "app/efile/page_common.hpp"

#include <algorithm>

#include "app/data/result_slots.hpp"
#include "xbase/num/date_format.hpp"
#include "xbase/num/strings.hpp"

namespace app::efile {

using xb::Decimal;

// Sends the list's section, columns and filter to F_CONTAELE, together with d.MMENUVIS, and
// returns its count unchanged.
int sheets_of(Declaration& d, const ListSpec& list) {
  return display::F_CONTAELE(d.s, d.MMENUVIS, list.apart, list.columns, list.filter);
}

int set_sheets(Declaration& d, std::initializer_list<ListSpec> lists) {
  // The count starts at 0, so an empty list of lists leaves MPAGCOMP at 0. For example, lists
  // counting 3 and 1 sheets set MPAGCOMP to 3.
  int most = 0;
  for (const ListSpec& l : lists) most = std::max(most, sheets_of(d, l));
  d.MPAGCOMP = most;
  return most;
}

void load_sheet(Declaration& d, const ListSpec& list) {
  // A current sheet of 0 or below loads sheet 1, so a page written before MPAGACTU is set still
  // gets its first items.
  display::F_IMPRLIN(d.s, d.cols, d.MMENUVIS, list.apart, list.columns, list.filter, std::max(d.MPAGACTU, 1));
}

Values section_sum(Declaration& d, std::string_view apart, std::string_view filter) {
  display::F_VISULIN(d.s, d.cols, d.MMENUVIS, apart, 1, filter);
  Values out{};
  // After the one-column F_VISULIN, the section's sum is read from A_ELEM3. Element 0 stays zero,
  // and copying stops at the shorter of the two arrays, so any values past the vector's end stay
  // 0.
  const std::vector<Decimal>& sum = d.cols.A_ELEM3;
  for (std::size_t n = 1; n < out.size() && n < sum.size(); ++n) out[n] = sum[n];
  return out;
}

Decimal further_sheets(const Declaration& d) {
  // MPAGCOMP 3 gives 2 on sheet 1 and 0 on sheet 2. MPAGCOMP 1 gives 0. MPAGACTU 0 counts as sheet
  // 1.
  return d.MPAGCOMP > 1 && d.MPAGACTU <= 1 ? Decimal(d.MPAGCOMP - 1) : Decimal(0);
}

// The regional part is x less the rounded state part, so the two always add up to x. For 10.01,
// the state part is 5.005 rounded by round(2), and the regional part takes whatever remains.
Decimal state_half(const Decimal& x) { return (x * Decimal::parse("0.50").value()).round(2); }
Decimal regional_half(const Decimal& x) { return x - state_half(x); }

Decimal state_full_quota(const Declaration& d) {
  return d.L(slot::kAnnuitiesQuotaState) + d.L(slot::kGeneralQuotaState) - d.L(slot::kMinimumQuotaState) +
         d.L(slot::kSavingsQuotaState) - d.L(slot::kSavingsMinimumQuotaState);
}
Decimal regional_full_quota(const Declaration& d) {
  return d.L(slot::kAnnuitiesQuotaRegional) + d.L(slot::kGeneralQuotaRegional) - d.L(slot::kMinimumQuotaRegional) +
         d.L(slot::kSavingsQuotaRegional) - d.L(slot::kSavingsMinimumQuotaRegional);
}

xb::Date item_date(const Decimal& offset) { return xb::from_offset_2015(static_cast<long>(offset.to_int())); }

xb::Date text_date(std::string_view text) {
  const std::string t = xb::alltrim(text);
  if (t.empty()) return {};
  // A four-digit year when the text has one, else the two-digit form.
  const std::string::size_type last = t.find_last_of("-/.");
  // The year is long only when at least four characters follow the last "-", "/" or ".".
  // "15-03-2015" has 4 after its last dash, so it is long. "15-03-15" has 2. Text with no
  // separator takes the two-digit style.
  const bool long_year = last != std::string::npos && t.size() - last - 1 >= 4;
  return xb::ctod(t, long_year ? xb::DateStyle::kDdMmYyyy : xb::DateStyle::kDdMmYy);
}

std::string nif9(std::string_view text) {
  const std::string t = xb::alltrim(text);
  if (t.empty()) return {};
  // "1234567" becomes "001234567", and "1234567890" becomes "123456789".
  return t.size() >= 9 ? t.substr(0, 9) : std::string(9 - t.size(), '0') + t;
}

// An empty text counts as blank. Only the space character is tested.
bool blank(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }

Decimal SheetCtx::V(int n) const {
  // Column 0, which write_columns restores after its loop, and values below 1 read as 0. So does
  // an index past the column's vector.
  if (column < 1 || n < 1) return Decimal(0);
  const std::vector<Decimal>& v = d.cols.A_ELEM(column);
  return static_cast<std::size_t>(n) < v.size() ? v[static_cast<std::size_t>(n)] : Decimal(0);
}

std::string SheetCtx::T(int from, int to) const {
  // Without a column, the field is blanks of width to - from + 1, never negative. T(3, 5) gives
  // three characters either way, because the stored text is padded to that width.
  if (column < 1) return std::string(static_cast<std::size_t>(std::max(to - from + 1, 0)), ' ');
  return xb::padr(xb::substr(d.cols.A_TEXTO[static_cast<std::size_t>(column)], from, to - from + 1), to - from + 1);
}

std::string SheetCtx::owner() const {
  // With no column, or with a blank owner text, the code is "0".
  if (column < 1) return "0";
  const std::string o = xb::alltrim(d.cols.A_DECLA[static_cast<std::size_t>(column)]);
  return o.empty() ? std::string("0") : o;
}

bool SheetCtx::filled() const {
  if (column < 1) return false;
  const std::string& code = d.cols.A_REGIM[static_cast<std::size_t>(column)];
  // A blank section code or the summary column's code means the column holds no item.
  return !blank(code) && code != display::kSummaryCode;
}

}  // namespace app::efile

// The screen-text table's field list, the lookups of its pages and of the
// communities' blocks on the regional-deduction page and form, and the check of
// a table's records: keys and widths, the fixed first records (the family
// counter, the invoice concepts) and each page's run of records.
#include "app/data/screen_texts.hpp"

#include <algorithm>
#include <map>
#include <optional>

#include "xbase/num/decimal.hpp"

namespace app {

namespace {

// "1 " shows as "1 " in messages, the blank key as "  ".
std::string quoted(std::string_view key) { return "\"" + std::string(key) + "\""; }

// Characters first..first+len-1 (1-based) of a text, blank beyond its end.
std::string slice(const std::string& text, std::size_t first, std::size_t len) {
  std::string out(len, ' ');
  for (std::size_t i = 0; i < len; ++i) {
    const std::size_t at = first - 1 + i;
    if (at < text.size()) out[i] = text[at];
  }
  return out;
}

bool all_blank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

// A right-aligned whole number of the slice's width (leading blanks, digits), or blank.
bool is_counter(std::string_view s) {
  const std::size_t digits = s.find_first_not_of(' ');
  if (digits == std::string_view::npos) return true;
  return std::all_of(s.begin() + static_cast<std::ptrdiff_t>(digits), s.end(),
                     [](char c) { return c >= '0' && c <= '9'; });
}

// A right-aligned amount with exactly two decimals ("     60.00"), or blank.
bool is_concept_amount(std::string_view s) {
  if (all_blank(s)) return true;
  if (s.back() == ' ') return false;
  const std::size_t point = s.rfind('.');
  if (point == std::string_view::npos || s.size() - point != 3) return false;
  return xb::Decimal::parse(s).has_value();
}

void check_fixed_records(const std::vector<ScreenText>& records, std::vector<TextProblem>& out) {
  if (records.size() < kFixedRecordCount) {
    out.push_back({0, "the table has " + std::to_string(records.size()) + " records; the fixed records need " +
                          std::to_string(kFixedRecordCount)});
    return;
  }
  for (std::size_t r = 1; r <= kFixedRecordCount; ++r) {
    if (records[r - 1].clave != kFixedRecordKey)
      out.push_back({r, "fixed record " + std::to_string(r) + " has the key " + quoted(records[r - 1].clave) +
                            "; the fixed records carry the blank key, which sorts before every page"});
  }
  const std::string counter = slice(records[kFamilyCounterRecord - 1].texto, kFamilyCounterPos, kFamilyCounterLen);
  if (!is_counter(counter))
    out.push_back({kFamilyCounterRecord, "positions 61-63 of record 1 hold \"" + counter +
                                             "\"; the family counter is a right-aligned number or blank"});
  for (std::uint32_t r = kFirstConceptRecord; r <= kLastConceptRecord; ++r) {
    const std::string& t = records[r - 1].texto;
    for (std::size_t pos : {kConceptIvaPos, kConceptRetentionPos}) {
      const char mark = slice(t, pos, 1)[0];
      if (mark != '+' && mark != '-' && mark != ' ')
        out.push_back({r, "invoice concept " + std::to_string(r) + ": position " + std::to_string(pos) +
                              " holds '" + std::string(1, mark) + "'; a mark is \"+\", \"-\" or blank"});
    }
    const std::string amount = slice(t, kConceptAmountPos, kConceptAmountLen);
    if (!is_concept_amount(amount))
      out.push_back({r, "invoice concept " + std::to_string(r) + ": positions 33-42 hold \"" + amount +
                            "\"; the default amount is right-aligned with two decimals (\"     60.00\") or blank"});
  }
}

}  // namespace

const std::vector<xb::FieldDesc>& rentexto_fields() {
  static const std::vector<xb::FieldDesc> fields{
      {"CLAVE", 'C', kClaveWidth, 0},
      {"TEXTO", 'C', kTextoWidth, 0},
  };
  return fields;
}

const ScreenPage* find_screen_page(std::string_view clave) {
  for (const ScreenPage& p : kScreenPages)
    if (p.clave == clave) return &p;
  return nullptr;
}

const std::vector<CommunityBlock>& regional_caption_blocks() {
  static const std::vector<CommunityBlock> blocks = [] {
    // Lines of each community's block, in table order; each starts where the last ended.
    const int lines[][2] = {{1, 16},  {2, 16},  {3, 16},  {4, 12},  {5, 16},  {6, 10},  {7, 15}, {8, 16},
                            {9, 12},  {10, 13}, {11, 14}, {12, 12}, {13, 9},  {16, 6},  {17, 16}};
    std::vector<CommunityBlock> out;
    int first = 1;
    for (const auto& l : lines) {
      out.push_back({l[0], first, l[1]});
      first += l[1];
    }
    return out;
  }();
  return blocks;
}

const std::vector<CommunityBlock>& regional_form_blocks() {
  static const std::vector<CommunityBlock> blocks = [] {
    const int lines[][2] = {{1, 16},  {2, 19},  {3, 16},  {4, 12},  {5, 18},  {6, 11},  {7, 15}, {8, 21},
                            {9, 12},  {10, 13}, {11, 14}, {12, 12}, {13, 9},  {16, 6},  {17, 27}};
    std::vector<CommunityBlock> out;
    int first = 2;  // after the page's first line
    for (const auto& l : lines) {
      out.push_back({l[0], first, l[1]});
      first += l[1];
    }
    return out;
  }();
  return blocks;
}

std::vector<TextProblem> check_screen_texts(const std::vector<ScreenText>& records) {
  std::vector<TextProblem> out;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const ScreenText& r = records[i];
    if (r.clave.size() != static_cast<std::size_t>(kClaveWidth))
      out.push_back({i + 1, "the key " + quoted(r.clave) + " is not 2 characters"});
    if (r.texto.size() > static_cast<std::size_t>(kTextoWidth))
      out.push_back({i + 1, "the text is " + std::to_string(r.texto.size()) + " characters wide; a screen line holds " +
                                std::to_string(kTextoWidth)});
  }
  check_fixed_records(records, out);

  // Runs of equal keys after the fixed records.
  struct Run {
    std::size_t first;  // 1-based record
    int count;
  };
  std::map<std::string, Run> runs;
  std::string previous;
  for (std::size_t i = std::min<std::size_t>(kFixedRecordCount, records.size()); i < records.size(); ++i) {
    const std::string& key = records[i].clave;
    if (key == previous) {
      ++runs[key].count;
      continue;
    }
    previous = key;
    if (key == kFixedRecordKey) {
      out.push_back({i + 1, "a record with the blank key after the fixed records; every page has its own key"});
    } else if (find_screen_page(key) == nullptr) {
      out.push_back({i + 1, "the key " + quoted(key) + " is no page of the table"});
    } else if (auto it = runs.find(key); it != runs.end()) {
      out.push_back({i + 1, "page " + quoted(key) + " continues here after other pages (it began at record " +
                                std::to_string(it->second.first) + "); a page is one run of records"});
      ++it->second.count;
      continue;
    }
    runs[key] = Run{i + 1, 1};
  }
  for (const ScreenPage& page : kScreenPages) {
    auto it = runs.find(std::string(page.clave));
    if (it == runs.end()) {
      out.push_back({0, "page " + quoted(page.clave) + " (" + std::string(page.what) + ") is missing; it needs " +
                            std::to_string(page.records) + " records"});
    } else if (it->second.count != page.records) {
      out.push_back({it->second.first, "page " + quoted(page.clave) + " (" + std::string(page.what) + ") has " +
                                           std::to_string(it->second.count) + " records; its readers step over " +
                                           std::to_string(page.records)});
    }
  }

  // Record 1 must come first in key order: no key may sort before it.
  if (!records.empty()) {
    const std::string& first = records.front().clave;
    for (std::size_t i = 1; i < records.size(); ++i) {
      if (records[i].clave < first) {
        out.push_back({i + 1, "the key " + quoted(records[i].clave) + " sorts before record 1's key " +
                                  quoted(first) + "; record 1 must be the first record in key order"});
        break;
      }
    }
  }
  return out;
}

}  // namespace app

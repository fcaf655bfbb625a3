// The builder of the shipped files: each source in data/ is parsed line by line
// (field lists, screen texts, rate rows, settings) and every problem collected
// with its file and line; only when there are none are the tables and the
// settings template written into a work folder and renamed into the output.
#include "app/data/shipped_data.hpp"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <system_error>

#include "app/data/table_layouts.hpp"
#include "xbase/cp850/cp850.hpp"
#include "xbase/dbf/files.hpp"
#include "xbase/dbf/table.hpp"
#include "xbase/mem/mem_file.hpp"
#include "xbase/num/decimal.hpp"

namespace app {

namespace fs = std::filesystem;

namespace {

// ---- Text helpers ------------------------------------------------------------------

// The lines of a text without their end (LF or CR LF), numbered from 1 by position.
std::vector<std::string_view> split_lines(std::string_view text) {
  // Each '\n' ends a line, so a final newline adds no empty last line: "a\r\n\nb\n" gives "a", "",
  // "b", and an empty text gives no lines at all. The views point into the caller's text, which
  // must outlive them.
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// Only space and tab count as blanks here; a CR or other control byte stays part of a word or
// value.
bool is_blank_char(char c) { return c == ' ' || c == '\t'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && is_blank_char(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_blank_char(s.back())) s.remove_suffix(1);
  return s;
}

// Whitespace-separated words.
std::vector<std::string_view> words(std::string_view s) {
  // Runs of blanks of any length separate words and never yield empty words: "  A \t B " gives "A"
  // and "B".
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && is_blank_char(s[i])) ++i;
    const std::size_t start = i;
    while (i < s.size() && !is_blank_char(s[i])) ++i;
    if (i > start) out.push_back(s.substr(start, i - start));
  }
  return out;
}

std::optional<int> to_int(std::string_view s) {
  // std::from_chars takes an optional leading minus but no plus or blanks, and it must use the
  // whole view: "12" gives 12, while "", " 1", "1x" and a value beyond int's range give nullopt.
  int value = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

// UTF-8 source text as code page 850; an explanation when it cannot be.
std::optional<std::string> to_cp850(std::string_view utf8, std::string& why) {
  // A malformed sequence is reported before an unmappable character, so a text with both gets the
  // UTF-8 message.
  xb::cp850::FromUtf8 r = xb::cp850::from_utf8(utf8);
  if (r.malformed > 0) {
    why = "the text is not valid UTF-8";
    return std::nullopt;
  }
  if (r.unmappable > 0) {
    why = "the text holds a character that code page 850 lacks";
    return std::nullopt;
  }
  return std::move(r.text);
}

bool has_control_char(std::string_view cp850) {
  return std::any_of(cp850.begin(), cp850.end(), [](char c) {
    // Bytes 0x00-0x1F and 0x7F count as control characters; code page 850 letters at 0x80 and
    // above pass.
    const auto b = static_cast<unsigned char>(c);
    return b < 0x20 || b == 0x7F;
  });
}

// A name of a table field or of a memory variable: 1-10 of A-Z 0-9 _, a letter or _ first.
bool is_field_name(std::string_view name) {
  // Upper case is judged by std::isupper, so a lower-case name such as "mmemx" fails. "_X1"
  // passes, "1X" fails on its first character, and an 11-character name fails on length.
  if (name.empty() || name.size() > 10) return false;
  if (!(std::isupper(static_cast<unsigned char>(name[0])) || name[0] == '_')) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return std::isupper(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c)) || c == '_';
  });
}

// Does a number fit a numeric field of this width and decimals once rounded?
bool fits_number(const xb::Decimal& value, int width, int decimals) {
  // The digits before the point, a minus for a negative value, and the point with its decimals
  // must all fit the width. 123.456 in 6,2 rounds to 123.46 and needs 3 + 3 = 6, so it fits;
  // -123.456 needs 7 and does not.
  const xb::Decimal r = value.round(decimals);
  const std::string whole = r.abs().trunc(0).to_string();
  const int needed = static_cast<int>(whole.size()) + (r.sign() < 0 ? 1 : 0) + (decimals > 0 ? decimals + 1 : 0);
  return needed <= width;
}

struct Problems {
  // Holds references to the caller's problem list and file name, so each parser builds one locally
  // and it must not outlive them.
  std::vector<SourceProblem>& out;
  const std::string& file;
  void add(int line, std::string message) { out.push_back({file, line, std::move(message)}); }
};

// ---- Reading the sources -----------------------------------------------------------------

std::optional<std::string> read_source(const fs::path& path, std::vector<SourceProblem>& problems) {
  // Binary mode keeps CR bytes as they are; split_lines removes them at line ends.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    problems.push_back({path.string(), 0, "cannot be read (missing?)"});
    return std::nullopt;
  }
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    problems.push_back({path.string(), 0, "cannot be read"});
    return std::nullopt;
  }
  return text;
}

// A quoted string starting at s[i] == '"'; i ends after the closing quote. The
// escapes \\, \" and \xHH (the character U+00HH) give UTF-8, converted afterwards.
std::optional<std::string> quoted_string(std::string_view s, std::size_t& i, std::string& why) {
  std::string utf8;
  // On success i is left just past the closing quote, so the caller can test what follows; on
  // failure only why is meaningful.
  ++i;  // the opening quote
  while (i < s.size()) {
    const char c = s[i];
    if (c == '"') {
      ++i;
      return utf8;
    }
    if (c == '\\') {
      // A backslash as the last character falls out of the loop and is reported as a missing
      // closing quote.
      if (i + 1 >= s.size()) break;
      const char e = s[i + 1];
      if (e == '\\' || e == '"') {
        utf8 += e;
        i += 2;
        continue;
      }
      // Both hex digits must exist before they are read, so "\x4" at the end is reported as an
      // unknown escape. "\xE9" becomes U+00E9, appended as its two UTF-8 bytes for the later
      // conversion.
      if (e == 'x' && i + 3 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 2])) &&
          std::isxdigit(static_cast<unsigned char>(s[i + 3]))) {
        const unsigned code = static_cast<unsigned>(std::stoul(std::string(s.substr(i + 2, 2)), nullptr, 16));
        xb::cp850::append_utf8(utf8, static_cast<char32_t>(code));
        i += 4;
        continue;
      }
      why = "unknown escape \\" + std::string(1, e) + " (use \\\\, \\\" or \\xHH)";
      return std::nullopt;
    }
    if (c == '\t') {
      why = "a tab inside a quoted value (write \\x09)";
      return std::nullopt;
    }
    utf8 += c;
    ++i;
  }
  why = "the quoted value has no closing \"";
  return std::nullopt;
}

// The rest of a line after a value: nothing, or a comment.
bool only_comment(std::string_view rest) {
  // Text after a value may be blanks and then a comment starting with '#', such as "  # note".
  rest = trim(rest);
  return rest.empty() || rest.front() == '#';
}

// dd-mm-yyyy
std::optional<xb::Date> parse_date_dmy(std::string_view s) {
  // Day, month and year must be two, two and four digits, with dashes at positions 2 and 5. An
  // empty Date from from_ymd is taken to mean no such date.
  if (s.size() != 10 || s[2] != '-' || s[5] != '-') return std::nullopt;
  const auto d = to_int(s.substr(0, 2)), m = to_int(s.substr(3, 2)), y = to_int(s.substr(6, 4));
  if (!d || !m || !y) return std::nullopt;
  const xb::Date date = xb::Date::from_ymd(*y, *m, *d);
  if (date.empty()) return std::nullopt;
  return date;
}

// YYYYMMDD, as in a date field
std::optional<xb::Date> parse_date_ymd(std::string_view s) {
  // The all-digits check makes each to_int below succeed, so dereferencing them needs no further
  // test. An empty Date again means no such date.
  if (s.size() != 8 || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  const xb::Date date = xb::Date::from_ymd(*to_int(s.substr(0, 4)), *to_int(s.substr(4, 2)), *to_int(s.substr(6, 2)));
  if (date.empty()) return std::nullopt;
  return date;
}

// ---- Writing --------------------------------------------------------------------------

void write_table(const fs::path& path, const std::vector<xb::FieldDesc>& fields,
                 const std::function<void(xb::Table&)>& fill) {
  // The table is created with its fields, filled by the callback and closed, in that order; the
  // callback receives the open table.
  xb::Table t = xb::Table::create(path.string(), fields);
  fill(t);
  t.close();
}

void append_record(xb::Table& t) {
  // Turns a refused append into a DbfError naming the table's path, so a write failure stops the
  // build.
  if (!t.append_blank()) throw xb::DbfError(xb::DbfErrc::io, t.path() + ": a record could not be appended");
}

// A folder of its own beside the outputs, removed whatever happens.
class WorkFolder {
 public:
  // The process id in the name keeps builds running at the same time apart. Any folder left under
  // that name is removed before it is created again.
  explicit WorkFolder(const fs::path& parent) : path_(parent / (".mkdata-" + std::to_string(::getpid()))) {
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  // The error_code overload of remove_all does not throw, so the destructor may run while an
  // exception is already unwinding.
  ~WorkFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  // Copying is forbidden so that only one object ever removes the folder.
  WorkFolder(const WorkFolder&) = delete;
  WorkFolder& operator=(const WorkFolder&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

}  // namespace

// ---- DataSourceError ------------------------------------------------------------------

namespace {
std::string problems_text(const std::vector<SourceProblem>& problems) {
  // Problems are joined by newlines as "file:line: message", with the line left out when it is 0:
  // {"a.txt", 3, "bad"} gives "a.txt:3: bad".
  std::string s;
  for (const SourceProblem& p : problems) {
    if (!s.empty()) s += '\n';
    s += p.file;
    if (p.line > 0) s += ":" + std::to_string(p.line);
    s += ": " + p.message;
  }
  return s;
}
}  // namespace

// The base class is built before the member, so the text is made from problems before they are
// moved into problems_.
DataSourceError::DataSourceError(std::vector<SourceProblem> problems)
    : std::runtime_error(problems_text(problems)), problems_(std::move(problems)) {}

const std::vector<std::string>& shipped_files() {
  // Built once, on the first call. The order matches the order in which build_shipped_data writes
  // the files and then renames them.
  static const std::vector<std::string> files{kRentextoFile,  kRentablaFile,         kLista15Template,
                                              kRenta15Template, kSettingsTemplateFile, kInterrenFile,
                                              kInterpatFile};
  return files;
}

// ---- Field lists ------------------------------------------------------------------------

FieldList parse_field_list(std::string_view text, const std::string& file, std::vector<SourceProblem>& problems) {
  Problems p{problems, file};
  // The count before parsing tells whether this file added problems, so "no fields" is reported
  // only when nothing else explains an empty list.
  const std::size_t before = problems.size();
  FieldList out;
  std::set<std::string, std::less<>> names;
  const std::vector<std::string_view> lines = split_lines(text);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int line = static_cast<int>(i) + 1;
    std::string_view s = lines[i];
    // A '#' anywhere starts a comment, so a field line may end with one.
    if (const std::size_t hash = s.find('#'); hash != std::string_view::npos) s = s.substr(0, hash);
    s = trim(s);
    if (s.empty()) continue;
    if (s.front() == '@') {
      const auto n = to_int(trim(s.substr(1)));
      // Only accepted fields count. After two good fields "@ 3" passes and "@ 4" is reported, and
      // a rejected field before the position line shifts the expected number.
      const int next = static_cast<int>(out.fields.size()) + 1;
      if (!n)
        p.add(line, "\"" + std::string(s) + "\": a position line is \"@ n\", the number of the next field");
      else if (*n != next)
        p.add(line, "the next field is field " + std::to_string(next) + ", not " + std::to_string(*n));
      continue;
    }
    const std::vector<std::string_view> w = words(s);
    if (w.size() < 3 || w.size() > 4) {
      p.add(line, "\"" + std::string(s) + "\": a field line is NAME TYPE WIDTH [DECIMALS]");
      continue;
    }
    xb::FieldDesc f;
    f.name = std::string(w[0]);
    const auto width = to_int(w[2]);
    // A missing fourth word means 0 decimals.
    const auto decimals = w.size() == 4 ? to_int(w[3]) : std::optional<int>(0);
    bool ok = true;
    auto bad = [&](const std::string& message) {
      p.add(line, f.name + ": " + message);
      ok = false;
    };
    // Each failed check records its own problem, so one line can report several. The type is
    // stored only when it is one of C, N, D or L.
    if (!is_field_name(w[0])) bad("a field name is 1-10 upper-case letters, digits or _, not starting with a digit");
    if (w[1].size() != 1 || std::string_view("CNDL").find(w[1][0]) == std::string_view::npos)
      bad("the type \"" + std::string(w[1]) + "\" is none of C, N, D, L");
    else
      f.type = w[1][0];
    if (!width || !decimals) bad("the width and decimals are whole numbers");
    // The width rules are checked only when name, type and numbers all passed, so an invalid type
    // never reaches the switch.
    if (ok) {
      f.width = *width;
      f.decimals = *decimals;
      switch (f.type) {
        case 'C':
          if (f.width < 1 || f.width > 254 || f.decimals != 0) bad("a character field is 1 to 254 wide, no decimals");
          break;
        case 'N':
          // A numeric field with decimals needs room for at least one digit and the point: width 5
          // takes 0 to 3 decimals, and width 2 takes only 0.
          if (f.width < 1 || f.width > 20) bad("a numeric field is 1 to 20 wide");
          else if (f.decimals != 0 && (f.decimals < 1 || f.decimals > f.width - 2))
            bad("a numeric field of width " + std::to_string(f.width) + " has 0 to " +
                std::to_string(std::max(0, f.width - 2)) + " decimals");
          break;
        case 'D':
          if (f.width != 8 || f.decimals != 0) bad("a date field is 8 wide");
          break;
        case 'L':
          if (f.width != 1 || f.decimals != 0) bad("a logical field is 1 wide");
          break;
      }
    }
    // The name is recorded even for a rejected line, so a later line that reuses it is also
    // reported.
    if (!names.insert(f.name).second) bad("the name is used twice");
    if (!ok) continue;
    out.fields.push_back(std::move(f));
    // lines stays parallel to fields, so a field's 1-based number minus one finds its source line.
    out.lines.push_back(line);
  }
  if (out.fields.empty() && problems.size() == before) p.add(0, "no fields");
  return out;
}

// ---- Screen texts --------------------------------------------------------------------------

ScreenTextSource parse_screen_texts(std::string_view text, const std::string& file,
                                    std::vector<SourceProblem>& problems) {
  Problems p{problems, file};
  ScreenTextSource out;
  // A key is exactly two bytes between space and '~'. A non-ASCII letter takes two or more UTF-8
  // bytes outside that range, so it fails.
  auto key_ok = [&](std::string_view key, int line) {
    const bool ok = key.size() == 2 && std::all_of(key.begin(), key.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
    if (!ok) p.add(line, "the key \"" + std::string(key) + "\" is not two plain characters");
    return ok;
  };
  const std::vector<std::string_view> lines = split_lines(text);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int line = static_cast<int>(i) + 1;
    const std::string_view s = lines[i];
    // A comment must start in the first column: " # x" is not skipped and is reported as a
    // malformed record line.
    if (trim(s).empty() || s.front() == '#') continue;
    if (s.front() == '@') {
      // @blank "CC" n
      const std::string_view rest = trim(s.substr(1));
      std::size_t at = 0;
      std::string why;
      std::optional<std::string> key;
      // After "blank" any blanks may come before the quoted key. The count is the rest of the line
      // after the closing quote, trimmed, and must be at least 1, so '@blank "AB" 3' adds three
      // records.
      if (rest.starts_with("blank")) {
        at = 5;
        while (at < rest.size() && is_blank_char(rest[at])) ++at;
        if (at < rest.size() && rest[at] == '"') key = quoted_string(rest, at, why);
      }
      const auto n = key ? to_int(trim(rest.substr(at))) : std::nullopt;
      if (!key || !n || *n < 1) {
        p.add(line, "\"" + std::string(s) + "\": a run of blank records is written @blank \"CC\" n" +
                        (why.empty() ? "" : " (" + why + ")"));
        continue;
      }
      if (!key_ok(*key, line)) continue;
      // Each blank record gets the same key, an empty text and the @blank line as its source line.
      for (int k = 0; k < *n; ++k) {
        out.records.push_back({*key, ""});
        out.lines.push_back(line);
      }
      continue;
    }
    // The key is the first two bytes and the bar must follow them directly: "AB|Hello" gives key
    // AB and text "Hello".
    if (s.size() < 3 || s[2] != '|') {
      p.add(line, "a record line is CC|text (two characters of key, \"|\", the text); "
                  "other lines are @blank \"CC\" n, comments (#) or empty");
      continue;
    }
    const std::string_view key = s.substr(0, 2);
    if (!key_ok(key, line)) continue;
    std::string why;
    // The text after the bar is not trimmed, so leading and trailing blanks stay part of the
    // record.
    std::optional<std::string> texto = to_cp850(s.substr(3), why);
    if (!texto) {
      p.add(line, why);
      continue;
    }
    // This is checked after conversion and catches tabs and other control bytes in the source.
    if (has_control_char(*texto)) {
      p.add(line, "the text holds a control character (a tab?)");
      continue;
    }
    out.records.push_back({std::string(key), std::move(*texto)});
    out.lines.push_back(line);
  }
  return out;
}

// ---- Rows ------------------------------------------------------------------------------

RowSource parse_rows(std::string_view text, const std::vector<xb::FieldDesc>& fields, const std::string& file,
                     std::vector<SourceProblem>& problems) {
  Problems p{problems, file};
  RowSource out;
  const std::vector<std::string_view> lines = split_lines(text);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int line = static_cast<int>(i) + 1;
    const std::string_view s = lines[i];
    // Blank lines and lines whose first character is '#' are skipped; a row itself cannot carry a
    // comment.
    if (trim(s).empty() || s.front() == '#') continue;
    std::vector<std::string_view> values;
    std::size_t start = 0;
    // Every bar separates two values, so a value cannot contain '|'. n bars give n + 1 values, and
    // "a|b|" has three, the last one empty.
    for (;;) {
      const std::size_t bar = s.find('|', start);
      values.push_back(s.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start));
      if (bar == std::string_view::npos) break;
      start = bar + 1;
    }
    if (values.size() != fields.size()) {
      p.add(line, "the row has " + std::to_string(values.size()) + " values; the table has " +
                      std::to_string(fields.size()) + " fields");
      continue;
    }
    std::vector<std::string> row;
    bool ok = true;
    // The loop stops at the first bad value, so a row reports at most one value problem.
    for (std::size_t k = 0; k < fields.size() && ok; ++k) {
      const xb::FieldDesc& f = fields[k];
      auto bad = [&](const std::string& message) {
        p.add(line, f.name + ": " + message);
        ok = false;
      };
      switch (f.type) {
        case 'C': {
          std::string why;
          // Text values are not trimmed. Their width is measured after conversion, at one byte per
          // character.
          std::optional<std::string> v = to_cp850(values[k], why);
          if (!v) bad(why);
          else if (has_control_char(*v)) bad("a control character");
          else if (v->size() > static_cast<std::size_t>(f.width))
            bad("\"" + std::string(values[k]) + "\" is wider than " + std::to_string(f.width));
          else row.push_back(std::move(*v));
          break;
        }
        case 'N': {
          // Numbers, dates and logicals are trimmed. The number is kept as its trimmed text and
          // parsed again when the table is written.
          const std::string_view v = trim(values[k]);
          const std::optional<xb::Decimal> d = xb::Decimal::parse(v);
          if (!d) bad("\"" + std::string(v) + "\" is not a number");
          else if (!fits_number(*d, f.width, f.decimals))
            bad(std::string(v) + " does not fit " + std::to_string(f.width) + "," + std::to_string(f.decimals));
          else row.emplace_back(v);
          break;
        }
        case 'D': {
          const std::string_view v = trim(values[k]);
          // An empty date is allowed and leaves the field blank in the table.
          if (!v.empty() && !parse_date_ymd(v)) bad("\"" + std::string(v) + "\" is no date YYYYMMDD");
          else row.emplace_back(v);
          break;
        }
        default: {
          // Fields from parse_field_list have only C, N, D or L, so this case handles L; an empty
          // value leaves the field blank.
          const std::string_view v = trim(values[k]);
          if (v != "T" && v != "F" && !v.empty()) bad("a logical is T, F or empty");
          else row.emplace_back(v);
          break;
        }
      }
    }
    if (!ok) continue;
    out.rows.push_back(std::move(row));
    // lines parallels rows; rejected rows are left out of both.
    out.lines.push_back(line);
  }
  return out;
}

// ---- Settings ----------------------------------------------------------------------------

xb::MemVars parse_settings(std::string_view text, const std::string& file, std::vector<SourceProblem>& problems) {
  Problems p{problems, file};
  // As in parse_field_list, the count before parsing decides whether "no settings" is reported.
  const std::size_t before = problems.size();
  xb::MemVars vars;
  const std::vector<std::string_view> lines = split_lines(text);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int line = static_cast<int>(i) + 1;
    const std::string_view s = lines[i];
    // Unlike in the other sources, a comment line may be indented here.
    if (trim(s).empty() || trim(s).front() == '#') continue;
    // NAME and TYPE, then the value.
    std::size_t at = 0;
    // Reads the next run of non-blanks from at, skipping blanks before it; at the line's end it
    // returns an empty view.
    auto next_word = [&]() {
      while (at < s.size() && is_blank_char(s[at])) ++at;
      const std::size_t start = at;
      while (at < s.size() && !is_blank_char(s[at])) ++at;
      return s.substr(start, at - start);
    };
    const std::string_view name = next_word();
    const std::string_view type = next_word();
    while (at < s.size() && is_blank_char(s[at])) ++at;
    auto bad = [&](const std::string& message) { p.add(line, std::string(name) + ": " + message); };
    // A field name of at most 10 characters that starts with MMEM leaves 6 more: "MMEMTOTAL" and
    // plain "MMEM" pass, "mmemx" fails.
    if (!is_field_name(name) || !name.starts_with("MMEM")) {
      bad("a setting's name is MMEM and up to 6 more upper-case letters, digits or _");
      continue;
    }
    // A name already set is reported and its second value ignored; the first value stays.
    if (vars.find(name) != nullptr) {
      bad("set twice");
      continue;
    }
    std::string why;
    if (type == "N" || type == "L") {
      // N and L values are one unquoted word, and anything but a comment after it is rejected.
      const std::string_view value = next_word();
      if (!only_comment(s.substr(at))) {
        bad("unexpected text after the value");
        continue;
      }
      if (type == "N") {
        // An empty value skips Decimal::parse and is reported as "" not being a number.
        const std::optional<xb::Decimal> d = value.empty() ? std::nullopt : xb::Decimal::parse(value);
        if (!d) bad("\"" + std::string(value) + "\" is not a number");
        else vars.set(name, *d);
      } else {
        if (value != "T" && value != "F") bad("a logical is T or F");
        else vars.set(name, value == "T");
      }
      continue;
    }
    // A type beginning with C is a text. "C12" sets width 12, while "C0" or "CX" is rejected.
    const bool text_type = !type.empty() && type.front() == 'C';
    std::optional<int> width;
    if (text_type && type.size() > 1) {
      width = to_int(type.substr(1));
      if (!width || *width < 1) {
        bad("the type \"" + std::string(type) + "\" is neither C nor C followed by a width");
        continue;
      }
    }
    // Any type that is not N, L or D and does not start with C is reported here, including an
    // empty one.
    if (!text_type && type != "D") {
      bad("the type \"" + std::string(type) + "\" is none of C, C<width>, N, D, L");
      continue;
    }
    // at already stands on the first non-blank after the type, so the value must open there with a
    // quote.
    if (at >= s.size() || s[at] != '"') {
      bad("the value of a text or date is written in double quotes");
      continue;
    }
    std::optional<std::string> utf8 = quoted_string(s, at, why);
    if (!utf8) {
      bad(why);
      continue;
    }
    if (!only_comment(s.substr(at))) {
      bad("unexpected text after the closing quote");
      continue;
    }
    if (type == "D") {
      // The date is checked on the quoted text as read, without conversion; "" gives the empty
      // date.
      if (utf8->empty()) {
        vars.set(name, xb::Date());
      } else if (auto d = parse_date_dmy(*utf8)) {
        vars.set(name, *d);
      } else {
        bad("\"" + *utf8 + "\" is no date dd-mm-yyyy (\"\" is the empty date)");
      }
      continue;
    }
    // Only C values are converted to code page 850.
    std::optional<std::string> value = to_cp850(*utf8, why);
    if (!value) {
      bad(why);
      continue;
    }
    if (width) {
      // Conversion gives one byte per character, so the size is the character count. A shorter
      // text is padded with blanks: "AB" as C5 becomes "AB" followed by three blanks.
      if (value->size() > static_cast<std::size_t>(*width)) {
        bad("the text is " + std::to_string(value->size()) + " characters, wider than " + std::to_string(*width));
        continue;
      }
      value->resize(static_cast<std::size_t>(*width), ' ');
    }
    vars.set(name, std::move(*value));
  }
  if (vars.empty() && problems.size() == before) p.add(0, "no settings");
  return vars;
}

// ---- Building -----------------------------------------------------------------------------

std::vector<fs::path> screen_text_sources(const fs::path& data_dir) {
  std::vector<fs::path> more;
  // With an error_code, a folder that cannot be listed yields no entries instead of throwing.
  // rentexto.txt is still listed first, and reading it then reports the problem.
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(data_dir, ec)) {
    const std::string name = e.path().filename().string();
    // rentexto.txt itself lacks the dash, so it is never picked up twice.
    if (name.starts_with(kRentextoMorePrefix) && name.ends_with(".txt")) more.push_back(e.path());
  }
  // Paths in one folder sort by file name, so "rentexto-a.txt" comes before "rentexto-b.txt".
  std::sort(more.begin(), more.end());
  more.insert(more.begin(), data_dir / kRentextoSource);
  return more;
}

void build_shipped_data(const fs::path& data_dir, const fs::path& out_dir) {
  std::vector<SourceProblem> problems;
  // Builds the path of a source in data_dir as a string, the form in which the parsers report
  // problems.
  auto source = [&](const char* name) { return (data_dir / name).string(); };

  // Layouts of the three tables, checked against what the program reaches by number.
  auto layout = [&](const char* name, auto check) {
    // check maps the accepted fields to layout problems. It runs only when parsing added none, so
    // layout problems are reported only for a list that parsed cleanly.
    FieldList list;
    const std::string file = source(name);
    if (std::optional<std::string> text = read_source(file, problems)) {
      const std::size_t before = problems.size();
      list = parse_field_list(*text, file, problems);
      if (problems.size() == before) {
        for (const LayoutProblem& lp : check(list.fields)) {
          // A layout problem's field is a 1-based number into the accepted fields and is looked up
          // in lines; 0 places it on the whole file.
          const int line = lp.field > 0 ? list.lines[static_cast<std::size_t>(lp.field - 1)] : 0;
          problems.push_back({file, line, lp.message});
        }
      }
    }
    return list;
  };
  const FieldList lista15 = layout(kLista15Source, check_lista15_layout);
  const FieldList renta15 = layout(kRenta15Source, check_renta15_layout);
  const FieldList rentabla = layout(kRentablaSource, check_rentabla_layout);

  RowSource rows;
  // Rows are parsed only against a layout with at least one field. Any earlier problem already
  // prevents writing, so the row check counts when the layout has no problems.
  if (!rentabla.fields.empty()) {
    const std::string file = source(kRentablaRowsSource);
    if (std::optional<std::string> text = read_source(file, problems)) rows = parse_rows(*text, rentabla.fields, file, problems);
  }

  // The screen texts: rentexto.txt, then the further pages of rentexto-*.txt in
  // name order, one table.
  ScreenTextSource texts;
  {
    std::vector<std::string> files;
    for (const fs::path& f : screen_text_sources(data_dir)) files.push_back(f.string());
    // file_of runs parallel to texts.records and texts.lines, so a record number from the checker
    // leads back to its file and line.
    std::vector<std::string> file_of;  // the source of each record
    const std::size_t before = problems.size();
    for (const std::string& file : files) {
      if (std::optional<std::string> text = read_source(file, problems)) {
        ScreenTextSource part = parse_screen_texts(*text, file, problems);
        // The records of all files are appended into one table, numbered on across files: with 10
        // records in rentexto.txt, the first record of the next file is record 11.
        texts.records.insert(texts.records.end(), part.records.begin(), part.records.end());
        texts.lines.insert(texts.lines.end(), part.lines.begin(), part.lines.end());
        file_of.insert(file_of.end(), part.records.size(), file);
      }
    }
    // The cross-file check runs only when reading and parsing all of these files added no
    // problems.
    if (problems.size() == before) {
      for (const TextProblem& tp : check_screen_texts(texts.records)) {
        const bool placed = tp.record > 0;
        // A record number of 0 places the problem on the whole of rentexto.txt, the first file.
        problems.push_back({placed ? file_of[tp.record - 1] : files.front(), placed ? texts.lines[tp.record - 1] : 0,
                            tp.message});
      }
    }
  }

  xb::MemVars settings;
  {
    const std::string file = source(kRenmemorSource);
    if (std::optional<std::string> text = read_source(file, problems)) settings = parse_settings(*text, file, problems);
  }

  // All sources are read and checked before this throw, so one run lists the problems of every
  // file, and nothing has been written yet.
  if (!problems.empty()) throw DataSourceError(std::move(problems));

  // Everything is checked: build the files beside the outputs, then move them in.
  fs::create_directories(out_dir);
  // out_dir must exist first, since the work folder is made inside it and the finished files are
  // renamed from there into out_dir.
  WorkFolder work(out_dir);
  // Field 1 takes the key and field 2 the text of each record, in source order.
  write_table(work.path() / kRentextoFile, rentexto_fields(), [&](xb::Table& t) {
    for (const ScreenText& r : texts.records) {
      append_record(t);
      t.set_text(1, r.clave);
      t.set_text(2, r.texto);
    }
  });
  write_table(work.path() / kRentablaFile, rentabla.fields, [&](xb::Table& t) {
    for (const std::vector<std::string>& row : rows.rows) {
      append_record(t);
      for (std::size_t k = 0; k < row.size(); ++k) {
        const int n = static_cast<int>(k) + 1;
        const std::string& v = row[k];
        switch (rentabla.fields[k].type) {
          case 'C': t.set_text(n, v); break;
          // Each value passed the same parse in parse_rows, so the optional holds a value. Empty
          // dates and logicals are left as the blank record has them.
          case 'N': t.set_number(n, *xb::Decimal::parse(v)); break;
          case 'D':
            if (!v.empty()) t.set_date(n, *parse_date_ymd(v));
            break;
          default:
            if (!v.empty()) t.set_logical(n, v == "T");
            break;
        }
      }
    }
  });
  // The templates are tables with fields and no records.
  write_table(work.path() / kLista15Template, lista15.fields, [](xb::Table&) {});
  write_table(work.path() / kRenta15Template, renta15.fields, [](xb::Table&) {});
  xb::write_mem_file(work.path() / kSettingsTemplateFile, settings);
  write_table(work.path() / kInterrenFile, prepared_list_fields(), [](xb::Table&) {});
  write_table(work.path() / kInterpatFile, prepared_list_fields(), [](xb::Table&) {});

  // The files are renamed into out_dir only after every one is written, in shipped_files order. An
  // exception before this leaves the files in out_dir untouched, and the work folder is removed
  // when work goes out of scope.
  for (const std::string& name : shipped_files())
    xb::rename_file((work.path() / name).string(), (out_dir / name).string());
}

}  // namespace app

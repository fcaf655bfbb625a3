// Header and field texts of dBase III tables (see docs/formats/dbf.md).
#include "xbase/dbf/table_layout.hpp"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <unordered_set>

#include "xbase/num/format.hpp"

namespace xb {

namespace {

std::uint8_t byte_at(std::string_view b, std::size_t i) { return static_cast<std::uint8_t>(b[i]); }

// Header numbers are little-endian, low byte first: the bytes 0x10 0x27 give 0x2710 = 10000.
std::uint32_t u16_at(std::string_view b, std::size_t i) {
  return static_cast<std::uint32_t>(byte_at(b, i) | (byte_at(b, i + 1) << 8));
}

std::uint32_t u32_at(std::string_view b, std::size_t i) {
  return static_cast<std::uint32_t>(byte_at(b, i)) | static_cast<std::uint32_t>(byte_at(b, i + 1)) << 8 |
         static_cast<std::uint32_t>(byte_at(b, i + 2)) << 16 |
         static_cast<std::uint32_t>(byte_at(b, i + 3)) << 24;
}

void put_u16(std::string& out, std::size_t i, std::uint32_t v) {
  out[i] = static_cast<char>(v & 0xFF);
  out[i + 1] = static_cast<char>((v >> 8) & 0xFF);
}

// Writes the four bytes low byte first: 1000 becomes E8 03 00 00.
void put_u32(std::string& out, std::size_t i, std::uint32_t v) {
  for (std::size_t k = 0; k < 4; ++k) out[i + k] = static_cast<char>((v >> (8 * k)) & 0xFF);
}

// Accepts only upper-case letters, so both callers upper-case a name before checking it.
bool is_name_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

char ascii_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string hex_byte(std::uint8_t v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "0x%02X", v);
  return buf;
}

// Shown in messages: printable ASCII as is, other bytes as \xNN.
std::string shown(std::string_view s) {
  std::string out;
  for (char c : s) {
    auto u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u < 0x7F) {
      out += c;
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", u);
      out += buf;
    }
  }
  return out;
}

// Width and decimals rules shared by creation and reading; "" when valid.
std::string width_problem(const FieldDesc& f, int max_char_width) {
  const std::string w = std::to_string(f.width);
  switch (f.type) {
    case 'C':
      if (f.width < 1 || f.width > max_char_width) return "width " + w + " (1 to " + std::to_string(max_char_width) + ")";
      if (f.decimals != 0) return "decimals in a character field";
      return "";
    case 'N':
      if (f.width < 1 || f.width > kDbfMaxNumWidth)
        return "width " + w + " (1 to " + std::to_string(kDbfMaxNumWidth) + ")";
      // 0 decimals is allowed at any width; otherwise the decimals may be at most width - 2, so a
      // width of 5 allows up to 3 decimals ("9.999") and widths 1 and 2 allow none.
      if (f.decimals < 0 || (f.decimals > 0 && f.decimals > f.width - 2))
        return std::to_string(f.decimals) + " decimals in width " + w;
      return "";
    case 'D':
      if (f.width != 8 || f.decimals != 0) return "width " + w + " (a date field is 8 wide)";
      return "";
    case 'L':
      if (f.width != 1 || f.decimals != 0) return "width " + w + " (a logical field is 1 wide)";
      return "";
    default:
      return std::string("type '") + shown(std::string_view(&f.type, 1)) + "' (only C, N, D and L are supported)";
  }
}

}  // namespace

// Uses local time; tm_year counts from 1900 and tm_mon from 0, hence the additions.
Ymd today_ymd() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  return Ymd{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
}

// Returns copies with upper-cased names and throws at the first bad field, naming its position and
// the name as it was given; record_length starts at 1 for the deleted mark.
std::vector<FieldDesc> checked_fields(const std::vector<FieldDesc>& fields) {
  if (fields.empty()) throw DbfError(DbfErrc::bad_argument, "a table needs at least one field");
  if (fields.size() > kDbfMaxFields)
    throw DbfError(DbfErrc::bad_argument, "a table holds at most " + std::to_string(kDbfMaxFields) +
                                              " fields, not " + std::to_string(fields.size()));
  std::vector<FieldDesc> out;
  out.reserve(fields.size());
  std::unordered_set<std::string> names;
  std::size_t record_length = 1;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    FieldDesc f = fields[i];
    const std::string where = "field " + std::to_string(i + 1) + " \"" + shown(f.name) + "\": ";
    // Upper-casing before the checks makes "valor" and "VALOR" the same name, so the duplicate
    // test below catches them.
    std::transform(f.name.begin(), f.name.end(), f.name.begin(), ascii_upper);
    if (f.name.empty() || f.name.size() > 10)
      throw DbfError(DbfErrc::bad_argument, where + "a field name has 1 to 10 characters");
    // A new name must begin with a letter, while parse_header only refuses a leading digit: an
    // existing table with a field "_X" opens, but create() refuses that name.
    if (!std::all_of(f.name.begin(), f.name.end(), is_name_char) || !(f.name[0] >= 'A' && f.name[0] <= 'Z'))
      throw DbfError(DbfErrc::bad_argument, where + "a field name is a letter followed by letters, digits or _");
    if (!names.insert(f.name).second) throw DbfError(DbfErrc::bad_argument, where + "the name is used twice");
    if (std::string p = width_problem(f, kDbfMaxCharWidth); !p.empty())
      throw DbfError(DbfErrc::bad_argument, where + "invalid " + p);
    record_length += static_cast<std::size_t>(f.width);
    out.push_back(std::move(f));
  }
  // The limit applies to the sum of all widths plus the deleted mark, checked once every field has
  // passed.
  if (record_length > kDbfMaxRecordLength)
    throw DbfError(DbfErrc::bad_argument, "the record length " + std::to_string(record_length) +
                                              " is above " + std::to_string(kDbfMaxRecordLength));
  return out;
}

// Reads the fixed prefix, then 32-byte-style descriptor slots until the 0x0D end mark; bytes must
// hold the whole header, and the record count read here is not checked against the file.
TableLayout parse_header(std::string_view bytes, const std::string& file_name) {
  auto corrupt = [&](const std::string& what) {
    return DbfError(DbfErrc::corrupt, file_name + " is not a valid table: " + what);
  };
  if (bytes.size() < kDbfPrefixSize)
    throw corrupt("the file holds " + std::to_string(bytes.size()) + " bytes, less than a table header");
  TableLayout t;
  t.version = byte_at(bytes, 0);
  if (t.version != 0x03 && t.version != 0x83)
    throw corrupt("version byte " + hex_byte(t.version) + " (a dBase III table has 0x03)");
  // The year byte is stored as an offset from 1900; month and day are taken as stored, without
  // checks.
  t.updated = Ymd{1900 + byte_at(bytes, 1), byte_at(bytes, 2), byte_at(bytes, 3)};
  t.record_count = u32_at(bytes, 4);
  t.header_length = u16_at(bytes, 8);
  t.record_length = u16_at(bytes, 10);
  const std::string hl = std::to_string(t.header_length);
  // The header must have room for the prefix, at least one descriptor and the terminator byte.
  if (t.header_length < kDbfPrefixSize + kDbfDescriptorSize + 1)
    throw corrupt("header length " + hl + " is too small for one field");
  if (bytes.size() < t.header_length)
    throw corrupt("header length " + hl + " runs past the end of the file (" + std::to_string(bytes.size()) +
                  " bytes)");

  std::unordered_set<std::string> names;
  std::size_t pos = kDbfPrefixSize;
  std::uint64_t record_length = 1;
  for (;;) {
    if (pos >= t.header_length) throw corrupt("no end mark (0x0D) after the field descriptors");
    if (bytes[pos] == kDbfTerminator) break;
    if (pos + kDbfDescriptorSize > t.header_length)
      throw corrupt("field descriptor at offset " + std::to_string(pos) + " runs past header length " + hl);
    std::string_view d = bytes.substr(pos, kDbfDescriptorSize);
    const std::string where = "field " + std::to_string(t.fields.size() + 1);
    // A name ends at a NUL within the descriptor's first 11 bytes; with no NUL there, the name is
    // taken as longer than 10 characters.
    std::size_t len = d.substr(0, 11).find('\0');
    if (len == std::string_view::npos || len > 10) throw corrupt(where + " has a name of more than 10 characters");
    FieldDesc f;
    f.name = std::string(d.substr(0, len));
    std::transform(f.name.begin(), f.name.end(), f.name.begin(), ascii_upper);
    if (f.name.empty()) throw corrupt(where + " has an empty name");
    if (!std::all_of(f.name.begin(), f.name.end(), is_name_char) || (f.name[0] >= '0' && f.name[0] <= '9'))
      throw corrupt(where + " has the invalid name \"" + shown(f.name) + "\"");
    if (!names.insert(f.name).second) throw corrupt("the field name " + f.name + " appears twice");
    f.type = d[11];
    f.width = byte_at(d, 16);
    f.decimals = byte_at(d, 17);
    // For example, a width byte of 44 with byte 17 set to 1 gives a C field 44 + 256 = 300 wide.
    if (f.type == 'C') {  // wide character fields keep the high byte of the width in byte 17
      f.width += 256 * f.decimals;
      f.decimals = 0;
    }
    if (std::string p = width_problem(f, 65535); !p.empty())
      throw corrupt("field " + f.name + " has " + p);
    // Each offset is 1 (the deleted mark) plus the widths before it: widths 10 and 8 give offsets
    // 1 and 11 and a record length of 19; the 64-bit sum cannot overflow with many wide fields.
    t.offsets.push_back(static_cast<std::uint32_t>(record_length));
    record_length += static_cast<std::uint64_t>(f.width);
    t.fields.push_back(std::move(f));
    pos += kDbfDescriptorSize;
  }
  if (t.fields.empty()) throw corrupt("the table has no fields");
  // The header ends just after the 0D; some writers add one more byte.
  if (t.header_length != pos + 1 && t.header_length != pos + 2)
    throw corrupt("header length " + hl + " does not match " + std::to_string(t.fields.size()) +
                  " fields (expected " + std::to_string(pos + 1) + ")");
  // The record length stored in the header must equal 1 plus the sum of the field widths, or the
  // table is refused.
  if (record_length != t.record_length)
    throw corrupt("record length " + std::to_string(t.record_length) + " does not match the fields (1 + widths = " +
                  std::to_string(record_length) + ")");
  return t;
}

// Builds the header's bytes 1 to 7, the update date followed by the count, so that one write
// changes both; the year is clamped because it must fit in one byte.
std::string header_count_bytes(std::uint32_t record_count, const Ymd& updated) {
  std::string out(7, '\0');
  out[0] = static_cast<char>(std::clamp(updated.year - 1900, 0, 255));
  out[1] = static_cast<char>(updated.month);
  out[2] = static_cast<char>(updated.day);
  put_u32(out, 3, record_count);
  return out;
}

// The header built here is the prefix, one descriptor per field and the terminator, with no extra
// byte; the string starts as all zeros, so names end up NUL-padded and unused bytes stay zero.
std::string build_header(const std::vector<FieldDesc>& fields, std::uint32_t record_count, const Ymd& updated) {
  const std::size_t header_length = kDbfPrefixSize + kDbfDescriptorSize * fields.size() + 1;
  std::size_t record_length = 1;
  for (const FieldDesc& f : fields) record_length += static_cast<std::size_t>(f.width);
  std::string out(header_length, '\0');
  out[0] = static_cast<char>(kDbfVersion);
  out.replace(1, 7, header_count_bytes(record_count, updated));
  put_u16(out, 8, static_cast<std::uint32_t>(header_length));
  put_u16(out, 10, static_cast<std::uint32_t>(record_length));
  out[29] = static_cast<char>(kDbfCodePage850);
  std::size_t pos = kDbfPrefixSize;
  for (const FieldDesc& f : fields) {
    out.replace(pos, f.name.size(), f.name);
    out[pos + 11] = f.type;
    out[pos + 16] = static_cast<char>(f.width & 0xFF);
    out[pos + 17] = static_cast<char>(f.decimals);
    pos += kDbfDescriptorSize;
  }
  out[pos] = kDbfTerminator;
  return out;
}

// str() marks a value that does not fit with asterisks; any asterisk gives nullopt, so callers
// never write asterisks into a field.
std::optional<std::string> format_number(const Decimal& value, int width, int decimals) {
  if (width < 1 || decimals < 0) return std::nullopt;
  std::string text = str(value, width, decimals);  // asterisks when it does not fit
  if (text.find('*') != std::string::npos) return std::nullopt;
  return text;
}

std::optional<Decimal> parse_number(std::string_view text) { return Decimal::parse(text); }

// The empty date becomes 8 blanks; a year outside 1 to 9999 cannot be written in four digits and
// gives nullopt.
std::optional<std::string> format_date(const Date& date) {
  if (date.empty()) return std::string(8, ' ');
  if (date.year() < 1 || date.year() > 9999) return std::nullopt;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d", date.year(), date.month(), date.day());
  return std::string(buf, 8);
}

// Anything other than exactly 8 digits gives the empty Date; the numbers are then passed to
// Date::from_ymd as they are.
Date parse_date(std::string_view text) {
  if (text.size() != 8 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return Date();
  auto num = [&](std::size_t at, std::size_t n) {
    int v = 0;
    // Accumulates decimal digits: for "12345678", num(0, 4) is 1234, num(4, 2) is 56 and num(6, 2)
    // is 78.
    for (std::size_t i = at; i < at + n; ++i) v = v * 10 + (text[i] - '0');
    return v;
  };
  return Date::from_ymd(num(0, 4), num(4, 2), num(6, 2));
}

// Only the first character counts: T, t, Y and y are true, and anything else, including "?", blank
// or empty, is false.
bool parse_logical(std::string_view text) {
  return !text.empty() && (text[0] == 'T' || text[0] == 't' || text[0] == 'Y' || text[0] == 'y');
}

// Copies up to the field's width and blanks the rest: a field 5 wide gets "AB   " from "AB" and
// "ABCDE" from "ABCDEFG".
void put_padded(std::span<char> field, std::string_view value) {
  const std::size_t n = std::min(field.size(), value.size());
  std::copy_n(value.data(), n, field.data());
  std::fill(field.begin() + static_cast<std::ptrdiff_t>(n), field.end(), ' ');
}

}  // namespace xb

// The bytes of a dBase III table, without any file: the header and its field
// descriptors, and the text forms of the field types inside a record.
// docs/formats/dbf.md describes the layout byte by byte.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "xbase/dbf/dbf_error.hpp"
#include "xbase/field_desc.hpp"
#include "xbase/num/date.hpp"
#include "xbase/num/decimal.hpp"

namespace xb {

// Limits of the layout.
inline constexpr std::size_t kDbfPrefixSize = 32;        // header bytes before the descriptors
inline constexpr std::size_t kDbfDescriptorSize = 32;    // one field descriptor
inline constexpr std::size_t kDbfMaxFields = 2046;       // (65535 - 33) / 32: header length is a u16
inline constexpr std::size_t kDbfMaxRecordLength = 65535;
inline constexpr int kDbfMaxCharWidth = 254;             // widths we create (we read up to 65535)
inline constexpr int kDbfMaxNumWidth = 20;
inline constexpr char kDbfTerminator = 0x0D;
inline constexpr char kDbfEndOfFile = 0x1A;
inline constexpr std::uint8_t kDbfVersion = 0x03;        // dBase III without memo
inline constexpr std::uint8_t kDbfCodePage850 = 0x02;    // header byte 29

struct Ymd {
  int year = 1900;
  int month = 1;
  int day = 1;
};

// The local calendar day (the "last update" date of a header).
Ymd today_ymd();

// What a header says.
struct TableLayout {
  std::uint8_t version = kDbfVersion;
  Ymd updated;
  std::uint32_t record_count = 0;  // as stored in bytes 4-7
  std::uint32_t header_length = 0;
  std::uint32_t record_length = 0;
  std::vector<FieldDesc> fields;
  std::vector<std::uint32_t> offsets;  // where each field starts in a record (the first is 1)
};

// Checks a field list for a new table and returns it normalised (names upper-cased).
// Throws DbfError(bad_argument) naming the first field at fault.
std::vector<FieldDesc> checked_fields(const std::vector<FieldDesc>& fields);

// Validates and decodes a header. `bytes` holds the start of the file, at least the
// whole header; `file_name` only goes into messages. Throws DbfError(corrupt).
TableLayout parse_header(std::string_view bytes, const std::string& file_name);

// The header bytes of a table with these (checked) fields: prefix, descriptors, 0D.
std::string build_header(const std::vector<FieldDesc>& fields, std::uint32_t record_count,
                         const Ymd& updated);

// Bytes 1-7 of the header: last update date and record count.
std::string header_count_bytes(std::uint32_t record_count, const Ymd& updated);

// --- field texts --------------------------------------------------------------

// The text of a number in an N(width, decimals) field: rounded to `decimals`
// (halves away from zero), right-aligned, "-" sign, "." when decimals > 0, a "0"
// before the point of a fraction. nullopt when it does not fit the width.
std::optional<std::string> format_number(const Decimal& value, int width, int decimals);

// The value of an N field's text; nullopt when it is not a number (asterisks, letters).
// A blank field is 0.
std::optional<Decimal> parse_number(std::string_view text);

// "YYYYMMDD", or 8 blanks for the empty date. A year outside 1..9999 is nullopt.
std::optional<std::string> format_date(const Date& date);

// The date of a D field's text; blanks or anything that is not a real day give the empty date.
Date parse_date(std::string_view text);

// "T", "t", "Y", "y" are true; everything else is false.
bool parse_logical(std::string_view text);

// Copies `value` into `field`, cut when longer, padded with blanks when shorter.
void put_padded(std::span<char> field, std::string_view value);

}  // namespace xb

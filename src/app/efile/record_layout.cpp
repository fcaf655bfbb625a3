// The field formats of the import-file records: texts upper-cased and trimmed,
// each byte outside the allowed set mapped or blanked; numbers right-aligned
// (amounts in cents over 13 positions, a number too wide reported); dates; and
// the writer of a cell table.
#include "app/efile/record_layout.hpp"

namespace app::efile {

namespace {

constexpr unsigned char kEnye = 0xD1;     // Ñ in ISO-8859-1 / Windows-1252
constexpr unsigned char kCedilla = 0xC7;  // Ç likewise
constexpr unsigned char kAcute = 0xB4;    // the acute accent sign likewise

// Only spaces are trimmed. All-blank text gives an empty view.
std::string_view trim(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

// Upper case (a-z only), trimmed, then each byte kept, mapped or blanked.
template <class Keep>
std::string filter(std::string_view text, bool letters, Keep keep) {
  // Trimming happens before the mapping, so bytes blanked below can leave blanks at the ends.
  // text_field trims its result again to remove them.
  std::string out(trim(text));
  for (char& ch : out) {
    auto b = static_cast<unsigned char>(ch);
    // Only ASCII a to z are upper-cased. Every other byte reaches the keep test unchanged.
    if (b >= 'a' && b <= 'z') b = static_cast<unsigned char>(b - 'a' + 'A');
    // The keep test comes first, so a kept byte is never remapped.
    if (keep(b)) {
      ch = static_cast<char>(b);
    } else if (b == 0xA4 || b == 0xA5) {
      ch = static_cast<char>(kEnye);
    } else if (b == 0x80 || b == 0x87) {
      ch = static_cast<char>(kCedilla);
    } else if (letters && b == 0xEF) {
      // This mapping applies only to the letters-only format. alfanum blanks this byte.
      ch = static_cast<char>(kAcute);
    } else {
      // Unmatched bytes become blanks rather than being dropped, so the text keeps its length.
      ch = ' ';
    }
  }
  return out;
}

bool upper_letter(unsigned char b) { return b >= 'A' && b <= 'Z'; }

}  // namespace

std::string alfanum(std::string_view text) {
  return filter(text, false, [](unsigned char b) {
    return upper_letter(b) || (b >= '0' && b <= '9') || b == ':' || b == ';' || b == ' ' || b == '&' || b == '\'' ||
           b == '-' || b == '.' || b == '_';
  });
}

std::string alfabet(std::string_view text) {
  return filter(text, true, [](unsigned char b) { return upper_letter(b) || b == ' ' || b == '\'' || b == '-'; });
}

Field number_field(const xb::Decimal& value, int width) {
  Field f;
  if (width < 1) return f;
  // The value is rounded to a whole number first, and the digits come from its mantissa.
  const xb::Int128 whole = value.round(0).mantissa();
  const bool negative = whole < 0;
  xb::Int128 mag = negative ? -whole : whole;
  std::string digits;
  // Using do-while means zero still yields the digit "0".
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(mag % 10)));
    mag /= 10;
  } while (mag != 0);
  // A negative number gives one position to its "N" sign.
  const auto room = static_cast<std::size_t>(negative ? width - 1 : width);
  const auto w = static_cast<std::size_t>(width);
  if (digits.size() > room) {
    f.overflow = true;
    // When the digits do not fit, the field is filled with nines and flagged. For example, 1234 at
    // width 3 gives "999", and -123 gives "N99".
    f.bytes = negative ? "N" + std::string(w - 1, '9') : std::string(w, '9');
    return f;
  }
  // The digits are zero-filled on the left. An amount of 12.34 becomes 1234 cents, which is
  // "0000000001234", while -12.34 gives "N000000001234".
  f.bytes = (negative ? "N" : "") + std::string(room - digits.size(), '0') + digits;
  return f;
}

Field amount_field(const xb::Decimal& value) { return number_field(value * xb::Decimal(100), 13); }

std::string text_field(std::string_view text, int width, bool letters) {
  std::string out(trim(letters ? alfabet(text) : alfanum(text)));
  // The result is padded with blanks or cut to width. A negative width gives an empty field.
  out.resize(width < 0 ? 0 : static_cast<std::size_t>(width), ' ');
  return out;
}

std::string date_field(xb::Date date, bool zeros_when_empty) {
  // An empty date is written as eight zeros or eight blanks, depending on the flag.
  if (date.empty()) return std::string(8, zeros_when_empty ? '0' : ' ');
  std::string out;
  const auto put = [&out](int value, int digits) {
    // put writes the last 2 or 4 digits of its value. Day, month and year in that order turn 5
    // March 2015 into "05032015".
    for (int div = digits == 4 ? 1000 : 10; div > 0; div /= 10) out += static_cast<char>('0' + value / div % 10);
  };
  put(date.day(), 2);
  put(date.month(), 2);
  put(date.year(), 4);
  return out;
}

namespace detail {

void put_text(RecordOut& out, std::string_view text, int width, bool letters) {
  out.bytes.append(text_field(text, width, letters));
}

void put_number(RecordOut& out, const Field& field, int pos, int width) {
  // The overflow records the field's position, its width and the byte offset where it starts,
  // taken before the append.
  if (field.overflow) out.overflows.push_back(Overflow{pos, width, out.bytes.size()});
  out.bytes.append(field.bytes);
}

void fit_block(RecordOut& out, std::size_t start, int width) {
  // The block from start is padded with blanks or cut, so it ends exactly width bytes later.
  out.bytes.resize(start + static_cast<std::size_t>(width), ' ');
}

}  // namespace detail

}  // namespace app::efile

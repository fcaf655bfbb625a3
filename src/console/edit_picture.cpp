// EditBuffer, one input field's text while it is edited: the template's
// editable positions listed once at loading, the keys moving and shifting only
// those, and the value read back (a number's digits as an exact decimal, a date
// through CTOD); also a field's text as shown outside an edit.
#include "console/edit_picture.hpp"

#include <algorithm>
#include <optional>

#include "xbase/cp850/cp850.hpp"
#include "xbase/num/format.hpp"

namespace con {

namespace {

using xb::Picture;
using xb::split_picture;

bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }

// A letter: a-z, A-Z, or a code page 850 letter (the accented Latin letters).
bool is_letter(unsigned char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
  if (c < 0x80) return false;
  char32_t u = xb::cp850::to_unicode(c);
  return u >= 0xC0 && u <= 0x24F && u != 0xD7 && u != 0xF7;
}


// Template characters that take one character of a text.
bool text_slot(char c) {
  switch (c) {
    case '!': case 'X': case 'x': case '9': case '#': case 'A': case 'a':
    case 'N': case 'n': case 'L': case 'l': case 'Y': case 'y':
      return true;
    default:
      return false;
  }
}

bool number_slot(char c) { return c == '9' || c == '#' || c == '*' || c == '$'; }

// Ten integer digits and the value's own decimals, for a number without template.
std::string default_number_template(const xb::Decimal& v) {
  std::string t(10, '9');
  int decimals = std::min(v.scale(), 9);
  if (decimals > 0) t += "." + std::string(static_cast<std::size_t>(decimals), '9');
  return t;
}

// Only the packed four-digit-year style drops the separators; kDdMmYy and any style not listed
// fall through to "99-99-99".
std::string date_template(xb::DateStyle style) {
  switch (style) {
    case xb::DateStyle::kDdMmYyyy: return "99-99-9999";
    case xb::DateStyle::kDdMmYyyyPacked: return "99999999";
    case xb::DateStyle::kDdMmYy: break;
  }
  return "99-99-99";
}

FieldKind kind_of(const xb::Value& v) {
  if (v.is_text()) return FieldKind::kText;
  if (v.is_number()) return FieldKind::kNumber;
  if (v.is_date()) return FieldKind::kDate;
  throw FieldError(std::string("an input field edits a text, a number or a date, not a value of type ") +
                   v.valtype());
}

}  // namespace

// A number with a function part but no template keeps everything before the first blank as
// functions and adds the default template, so "@E" becomes "@E 9999999999" for a whole number.
// Texts and dates are shown as a freshly loaded buffer.
std::string field_display(const xb::Value& value, std::string_view picture, xb::DateStyle style) {
  if (kind_of(value) == FieldKind::kNumber) {
    if (split_picture(picture).tmpl.empty()) {
      std::string functions(picture.substr(0, picture.find(' ')));
      std::string p = default_number_template(value.number());
      if (!functions.empty()) p = functions + " " + p;
      return xb::transform(value.number(), p);
    }
    return xb::transform(value.number(), picture);
  }
  return EditBuffer(value, picture, style).text();
}

EditBuffer::EditBuffer(const xb::Value& value, std::string_view picture, xb::DateStyle style, xb::TwoDigitYears years)
    : original_(value), kind_(kind_of(value)), style_(style), years_(years) {
  // Dates ignore the template part of the picture and only use the style, while texts also read
  // "@!" from it.
  Picture p = split_picture(picture);
  switch (kind_) {
    case FieldKind::kText: {
      upper_all_ = p.has('!');
      tmpl_ = p.tmpl.empty() ? std::string(value.text().size(), upper_all_ ? '!' : 'X') : std::string(p.tmpl);
      for (std::size_t k = 0; k < tmpl_.size(); ++k)
        if (text_slot(tmpl_[k])) slots_.push_back(k);
      break;
    }
    case FieldKind::kNumber:
      tmpl_ = p.tmpl.empty() ? default_number_template(value.number()) : std::string(p.tmpl);
      for (std::size_t k = 0; k < tmpl_.size(); ++k)
        if (number_slot(tmpl_[k])) slots_.push_back(k);
      break;
    case FieldKind::kDate:
      tmpl_ = date_template(style);
      for (std::size_t k = 0; k < tmpl_.size(); ++k)
        if (tmpl_[k] == '9') slots_.push_back(k);
      break;
  }
  // The call to find returns npos when there is no point, and min turns that into the width, so
  // segment() then treats every digit position as integer part. Text and date fields always use
  // the width.
  point_ = kind_ == FieldKind::kNumber ? std::min(tmpl_.find('.'), tmpl_.size()) : tmpl_.size();
  load();
}

// Restores the buffer, cursor and flags from original_; it is shared by the constructor and
// undo().
void EditBuffer::load() {
  switch (kind_) {
    case FieldKind::kText: {
      const std::string& text = original_.text();
      // Starting from the template leaves each literal in place. Each editable offset k takes the
      // text's character at the same offset k, so characters under literals are not shown, and
      // offsets past the text's end are shown blank.
      buf_ = tmpl_;
      for (std::size_t k : slots_) {
        auto c = static_cast<unsigned char>(k < text.size() ? text[k] : ' ');
        if (upper_all_ || tmpl_[k] == '!') c = xb::cp850::upper_letter(c);  // a-z and ñ, á, ç ... too
        buf_[k] = static_cast<char>(c);
      }
      break;
    }
    case FieldKind::kNumber:
      buf_ = xb::transform(original_.number(), tmpl_);
      break;
    case FieldKind::kDate:
      buf_ = xb::dtoc(original_.date(), style_);
      // The DTOC output is padded with blanks or cut to the template's width, so buf_ and tmpl_
      // stay the same length.
      buf_.resize(tmpl_.size(), ' ');
      break;
  }
  pos_ = 0;
  changed_ = false;
  clear_ = kind_ == FieldKind::kNumber;
}

// A buffer with no editable positions always reports offset 0, even though typed_out() is false.
int EditBuffer::cursor() const {
  if (slots_.empty()) return 0;
  return static_cast<int>(pos_ < slots_.size() ? slots_[pos_] : buf_.size());
}

// Here ch is passed by reference so that a text position under "!" or "@!" can hand back the
// upper-cased letter that type() then stores.
bool EditBuffer::accepts(std::size_t slot, unsigned char& ch) const {
  const char t = tmpl_[slots_[slot]];
  switch (kind_) {
    case FieldKind::kNumber:
      return is_digit(ch) || ch == '-' || (ch == ' ' && t == '#');
    case FieldKind::kDate:
      return is_digit(ch);
    case FieldKind::kText:
      break;
  }
  bool ok = true;
  switch (t) {
    case '9': ok = is_digit(ch); break;
    case '#': ok = is_digit(ch) || ch == ' ' || ch == '+' || ch == '-' || ch == '.'; break;
    case 'A': case 'a': ok = is_letter(ch); break;
    case 'N': case 'n': ok = is_letter(ch) || is_digit(ch); break;
    default: break;
  }
  if (ok && (upper_all_ || t == '!')) ch = xb::cp850::upper_letter(ch);
  return ok;
}

// Template "999.99" has slots at offsets 0, 1, 2, 4 and 5, with the point at 3. Three slots lie
// before the point, so slot 1 shifts within [0, 3) and slot 3 shifts within [3, 5).
std::pair<std::size_t, std::size_t> EditBuffer::segment(std::size_t slot) const {
  if (kind_ != FieldKind::kNumber) return {0, slots_.size()};
  auto integer = static_cast<std::size_t>(
      std::count_if(slots_.begin(), slots_.end(), [&](std::size_t k) { return k < point_; }));
  return slot < integer ? std::pair<std::size_t, std::size_t>{0, integer}
                        : std::pair<std::size_t, std::size_t>{integer, slots_.size()};
}

// Each slot from `from` to end-2 takes the next slot's character, and the last slot of the part is
// blanked. Literals between slots are never touched.
void EditBuffer::shift_left(std::size_t from, std::size_t end) {
  if (from >= end) return;
  for (std::size_t s = from; s + 1 < end; ++s) buf_[slots_[s]] = buf_[slots_[s + 1]];
  buf_[slots_[end - 1]] = ' ';
}

// A comma position shows "," only when a digit stands just before it and a blank otherwise. A "-"
// typed into it is kept.
void EditBuffer::show_commas() {
  for (std::size_t k = 0; k < point_; ++k)
    if (tmpl_[k] == ',' && buf_[k] != '-')
      buf_[k] = k > 0 && is_digit(static_cast<unsigned char>(buf_[k - 1])) ? ',' : ' ';
}

void EditBuffer::edited() {
  changed_ = true;
  if (kind_ == FieldKind::kNumber) show_commas();
}

bool EditBuffer::type(unsigned char ch, bool insert) {
  if (slots_.empty() || pos_ >= slots_.size()) return false;
  // A "." is a command rather than a character. It is refused when the template has no decimals.
  // Typed as the first key, it first blanks the field, so the integer part becomes "0".
  if (kind_ == FieldKind::kNumber && ch == '.') {
    if (point_ >= tmpl_.size()) return false;  // no decimals to go to
    if (clear_)
      for (std::size_t k : slots_) buf_[k] = ' ';
    clear_ = false;
    to_decimals();
    edited();
    return true;
  }
  if (!accepts(pos_, ch)) return false;
  if (clear_) {
    for (std::size_t k : slots_) buf_[k] = ' ';
    pos_ = 0;
    clear_ = false;
    edited();
  }
  // The characters are copied from the part's end back toward the cursor, so the last slot is
  // overwritten and the rest move one slot on.
  if (insert) {  // the rest moves one position on; the part's last character drops off
    const std::size_t end = segment(pos_).second;
    for (std::size_t s = end - 1; s > pos_; --s) buf_[slots_[s]] = buf_[slots_[s - 1]];
  }
  buf_[slots_[pos_]] = static_cast<char>(ch);
  ++pos_;
  edited();
  return true;
}

// The integer part right-aligned (with its separators and sign) and the cursor
// on the first decimal.
void EditBuffer::to_decimals() {
  std::string digits;
  bool negative = false;
  std::vector<std::size_t> ints;
  for (std::size_t k = 0; k < point_; ++k) {
    auto c = static_cast<unsigned char>(buf_[k]);
    if (is_digit(c)) digits += static_cast<char>(c);
    if (c == '-') negative = true;
    if (number_slot(tmpl_[k])) ints.push_back(k);
  }
  // An all-zero or empty integer part is erased entirely and then read as "0".
  digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
  if (digits.empty()) digits = "0";

  std::string out = buf_;
  bool fits = digits.size() <= ints.size();
  if (fits) {
    for (std::size_t k = 0; k < point_; ++k)
      if (number_slot(tmpl_[k]) || tmpl_[k] == ',') out[k] = ' ';
    const std::size_t skip = ints.size() - digits.size();
    for (std::size_t j = 0; j < digits.size(); ++j) out[ints[skip + j]] = digits[j];
    for (std::size_t k = 0; k < point_; ++k)
      if (tmpl_[k] == ',') out[k] = k > 0 && is_digit(static_cast<unsigned char>(out[k - 1])) ? ',' : ' ';
    if (negative) {
      std::size_t lead = ints[skip];
      // The minus needs a digit or comma position just left of the first digit. Without one, fits
      // turns false and the buffer stays as it was, although the cursor still moves to the
      // decimals.
      fits = lead > 0 && (number_slot(tmpl_[lead - 1]) || tmpl_[lead - 1] == ',');
      if (fits) out[lead - 1] = '-';
    }
  }
  if (fits) buf_ = out;
  for (std::size_t s = 0; s < slots_.size(); ++s)
    if (slots_[s] > point_) {
      pos_ = s;
      break;
    }
}

void EditBuffer::left() {
  clear_ = false;
  if (pos_ > 0) --pos_;
}

void EditBuffer::right() {
  clear_ = false;
  if (pos_ + 1 < slots_.size()) ++pos_;
}

void EditBuffer::home() {
  clear_ = false;
  pos_ = 0;
}

// For "AB  " the cursor lands on slot 2. A fully blank field puts it at 0, and a full one on the
// last slot rather than typed out.
void EditBuffer::end() {
  clear_ = false;
  pos_ = 0;
  for (std::size_t s = slots_.size(); s > 0; --s)
    if (buf_[slots_[s - 1]] != ' ') {
      pos_ = std::min(s, slots_.size() - 1);
      break;
    }
}

void EditBuffer::backspace() {
  clear_ = false;
  if (pos_ == 0) return;
  --pos_;
  del();
}

void EditBuffer::del() {
  clear_ = false;
  if (pos_ >= slots_.size()) return;
  shift_left(pos_, segment(pos_).second);
  edited();
}

void EditBuffer::clear_to_end() {
  clear_ = false;
  if (pos_ >= slots_.size()) return;
  for (std::size_t s = pos_; s < slots_.size(); ++s) buf_[slots_[s]] = ' ';
  edited();
}

void EditBuffer::delete_word() {
  clear_ = false;
  if (pos_ >= slots_.size()) return;
  const std::size_t end = segment(pos_).second;
  // j first skips the rest of the current word and then the blanks after it. One shift_left call
  // per skipped slot pulls the next word to the cursor within the same part.
  std::size_t j = pos_;
  while (j < end && buf_[slots_[j]] != ' ') ++j;
  while (j < end && buf_[slots_[j]] == ' ') ++j;
  for (std::size_t n = pos_; n < j; ++n) shift_left(pos_, end);
  if (j > pos_) edited();
}

void EditBuffer::undo() { load(); }

bool EditBuffer::valid() const {
  if (kind_ != FieldKind::kDate) return true;
  // An all-blank buffer is accepted and read as the empty date. Anything else must convert through
  // CTOD to a non-empty date.
  bool blank = std::all_of(slots_.begin(), slots_.end(), [&](std::size_t k) { return buf_[k] == ' '; });
  return blank || !xb::ctod(buf_, style_, years_).empty();
}

xb::Value EditBuffer::value() const {
  switch (kind_) {
    case FieldKind::kText: {
      const std::string& text = original_.text();
      // When the template is narrower than the loaded text, the characters past the buffer are
      // appended unchanged.
      return text.size() > buf_.size() ? buf_ + text.substr(buf_.size()) : buf_;
    }
    case FieldKind::kNumber: {
      std::string whole, frac;
      bool negative = false;
      // Digits before point_ form the integer part and digits after it the decimals. A "-"
      // anywhere makes the number negative, and blanks, commas and literals are skipped. For
      // example, " -12.50" reads as "-12.50".
      for (std::size_t k = 0; k < buf_.size(); ++k) {
        auto c = static_cast<unsigned char>(buf_[k]);
        if (c == '-') negative = true;
        if (is_digit(c)) (k < point_ ? whole : frac) += static_cast<char>(c);
      }
      std::string text = (negative ? "-" : "") + (whole.empty() ? std::string("0") : whole);
      if (!frac.empty()) text += "." + frac;
      std::optional<xb::Decimal> d = xb::Decimal::parse(text);
      // If Decimal::parse rejects the text, the result comes from val() on the same string.
      return d ? *d : xb::val(text);
    }
    case FieldKind::kDate:
      return valid() ? xb::ctod(buf_, style_, years_) : xb::Date();
  }
  return {};
}

}  // namespace con

// STR, STRZERO, VAL and TRANSFORM. A number is rounded to the decimals its
// template shows, its digits then laid right-aligned into the template's digit
// positions, with the minus just before the first digit and an asterisk in
// every digit position when it does not fit.
#include "xbase/num/format.hpp"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace xb {

namespace {

// Digits of |v| rounded to `decimals` decimals: integer digits and fraction digits.
struct Digits {
  bool negative = false;
  std::string whole;  // at least "0"
  std::string frac;   // exactly `decimals` digits
};

Digits digits_of(const Decimal& v, int decimals) {
  if (decimals < 0) decimals = 0;
  if (decimals > Decimal::kMaxScale) decimals = Decimal::kMaxScale;
  Decimal r = v.round(decimals);
  Digits d;
  d.negative = r.sign() < 0;
  std::string t = r.abs().to_string();
  auto point = t.find('.');
  d.whole = point == std::string::npos ? t : t.substr(0, point);
  d.frac = point == std::string::npos ? std::string() : t.substr(point + 1);
  d.frac.resize(static_cast<std::size_t>(decimals), '0');
  return d;
}


// Digit positions of a numeric template.
bool digit_slot(char c) { return c == '9' || c == '#' || c == '*' || c == '$'; }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Numeric template without functions.
std::string format_number(const Decimal& v, std::string_view tmpl) {
  const std::size_t point = std::min(tmpl.find('.'), tmpl.size());
  int decimals = 0;
  for (std::size_t k = point; k < tmpl.size(); ++k)
    if (digit_slot(tmpl[k])) ++decimals;
  Digits dg = digits_of(v, decimals);

  std::string out(tmpl);
  std::vector<std::size_t> slots;  // integer digit positions
  for (std::size_t k = 0; k < point; ++k) {
    if (digit_slot(tmpl[k])) slots.push_back(k);
    if (digit_slot(tmpl[k]) || tmpl[k] == ',') out[k] = ' ';
  }
  if (slots.empty() && dg.whole == "0") dg.whole.clear();  // ".99" shows no leading zero

  auto overflow = [&] {
    for (std::size_t k = 0; k < tmpl.size(); ++k)
      if (digit_slot(tmpl[k]) || tmpl[k] == ',') out[k] = '*';
    return out;
  };
  if (dg.whole.size() > slots.size()) return overflow();

  // Integer digits right-aligned in the digit positions.
  const std::size_t skip = slots.size() - dg.whole.size();
  for (std::size_t j = 0; j < dg.whole.size(); ++j) out[slots[skip + j]] = dg.whole[j];
  // A comma shows only with a digit to its left.
  for (std::size_t k = 0; k < point; ++k)
    if (tmpl[k] == ',') out[k] = k > 0 && is_digit(out[k - 1]) ? ',' : ' ';

  // The minus goes just left of the first digit, in a digit or comma position.
  std::size_t lead = dg.whole.empty() ? point : slots[skip];
  if (dg.negative) {
    if (lead == 0 || !(digit_slot(tmpl[lead - 1]) || tmpl[lead - 1] == ',')) return overflow();
    out[--lead] = '-';
  }
  // "*" (or "$") templates show the leading blanks as that character.
  char fill = tmpl.find('*') != std::string_view::npos   ? '*'
              : tmpl.find('$') != std::string_view::npos ? '$'
                                                         : ' ';
  for (std::size_t k = 0; k < lead; ++k)
    if (digit_slot(tmpl[k]) || tmpl[k] == ',') out[k] = fill;

  std::size_t f = 0;
  for (std::size_t k = point; k < tmpl.size(); ++k)
    if (digit_slot(tmpl[k])) out[k] = f < dg.frac.size() ? dg.frac[f++] : '0';
  return out;
}

// Template characters of a text picture that take one character of the value.
bool text_slot(char c) {
  switch (c) {
    case '!': case 'X': case 'x': case '9': case '#': case 'A': case 'a':
    case 'N': case 'n': case 'L': case 'l': case 'Y': case 'y':
      return true;
    default:
      return false;
  }
}

char upper_ascii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

std::string transform(const Decimal& v, std::string_view picture) {
  Picture p = split_picture(picture);
  std::string out = p.tmpl.empty() ? v.to_string() : format_number(v, p.tmpl);
  // "@Z": blank when the shown value is zero.
  if (p.has('Z') && out.find_first_of("123456789") == std::string::npos)
    return std::string(out.size(), ' ');
  if (p.has('E'))
    for (auto& c : out) c = c == '.' ? ',' : (c == ',' ? '.' : c);
  if (p.has('B')) {
    std::size_t first = out.find_first_not_of(' ');
    if (first != std::string::npos && first > 0) out = out.substr(first) + std::string(first, ' ');
  }
  return out;
}

std::string transform(std::string_view text, std::string_view picture) {
  Picture p = split_picture(picture);
  const bool all_upper = p.has('!');
  std::string out;
  if (p.tmpl.empty()) {
    out = text;
  } else {
    // Without "@R" a literal of the template stands in the place of a character of
    // the value (the value holds its literals, as the field editor stores them).
    const bool insert_literals = p.has('R');
    std::size_t pos = 0;
    for (char c : p.tmpl) {
      if (text_slot(c)) {
        char ch = pos < text.size() ? text[pos] : ' ';
        ++pos;
        out += c == '!' ? upper_ascii(ch) : ch;
      } else {
        out += c;
        if (!insert_literals) ++pos;
      }
    }
  }
  if (all_upper)
    for (auto& c : out) c = upper_ascii(c);
  return out;
}

std::string str(const Decimal& v, int width, int decimals) {
  if (width < 1) return std::string();
  if (decimals < 0) decimals = 0;
  Digits d = digits_of(v, decimals);
  std::string t = d.negative ? "-" : "";
  t += d.whole;
  if (decimals > 0) t += "." + d.frac;
  auto w = static_cast<std::size_t>(width);
  if (t.size() > w) return std::string(w, '*');
  return std::string(w - t.size(), ' ') + t;
}

std::string strzero(const Decimal& v, int width, int decimals) {
  std::string t = str(v, width, decimals);
  if (!t.empty() && t[0] == '*') return t;
  bool negative = t.find('-') != std::string::npos;
  std::size_t first = t.find_first_not_of(' ');
  std::string body = t.substr(first);
  if (negative) body.erase(0, 1);
  std::size_t pad = t.size() - body.size() - (negative ? 1 : 0);
  return (negative ? "-" : "") + std::string(pad, '0') + body;
}

Decimal val(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  std::size_t start = i;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  bool point = false;
  int digits = 0;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c >= '0' && c <= '9') {
      if (digits == 30) break;  // beyond what a numeric field holds
      ++digits;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (digits == 0) return Decimal();
  auto parsed = Decimal::parse(text.substr(start, i - start));
  return parsed ? *parsed : Decimal();
}

Picture split_picture(std::string_view picture) {
  Picture p;
  if (!picture.empty() && picture[0] == '@') {
    auto blank = picture.find(' ');
    p.functions = picture.substr(1, blank == std::string_view::npos ? std::string_view::npos : blank - 1);
    p.tmpl = blank == std::string_view::npos ? std::string_view() : picture.substr(blank + 1);
  } else {
    p.tmpl = picture;
  }
  return p;
}

bool Picture::has(char f) const {
  for (char c : functions)
    if (c == f || (f >= 'A' && f <= 'Z' && c == f - 'A' + 'a')) return true;
  return false;
}

}  // namespace xb

// The tax-number check: the digits at the start read, the check letter worked
// out from them modulo 23, and the value completed or corrected in place (or
// refused with the bell) as the field's exit check F_NIF and the nif() rule.
#include "app/register/nif.hpp"

#include <string>

#include "app/shell/toolkit.hpp"
#include "console/edit_picture.hpp"

namespace app {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// What may follow the digits: nothing, or an optional blank or hyphen followed
// by at most one letter.
bool tail_allowed(std::string_view tail) {
  if (!tail.empty() && (tail.front() == ' ' || tail.front() == '-')) tail.remove_prefix(1);
  return tail.empty() || (tail.size() == 1 && is_letter(tail.front()));
}

}  // namespace

char nif_letter(unsigned long long number) {
  const unsigned long long r = number % 23;
  return r == 0 ? 'T' : kNifLetras[static_cast<std::size_t>(r - 1)];
}

NifResult check_nif(std::string_view value, std::size_t width) {
  NifResult res;
  res.value = std::string(value);
  std::size_t start = 0;
  while (start < value.size() && value[start] == ' ') ++start;
  std::size_t end = start;
  while (end < value.size() && is_digit(value[end])) ++end;
  std::size_t first = start;  // first significant digit
  while (first < end && value[first] == '0') ++first;
  if (first == end) return res;  // no number: accepted as typed

  std::string_view tail = value.substr(end);
  while (!tail.empty() && tail.back() == ' ') tail.remove_suffix(1);
  const std::string_view digits = value.substr(first, end - first);
  if (!tail_allowed(tail) || width < 2 || digits.size() > width - 1) {
    res.accepted = false;
    res.bell = true;
    return res;
  }

  unsigned long long r = 0;
  for (char c : digits) r = (r * 10 + static_cast<unsigned long long>(c - '0')) % 23;
  const char letter = nif_letter(r);

  std::string out(width - 1 - digits.size(), ' ');
  out += digits;
  out += letter;
  if (out.size() < value.size()) out.append(value.size() - out.size(), ' ');
  res.value = out;

  std::size_t last = value.size();
  while (last > 0 && value[last - 1] == ' ') --last;
  res.accepted = value[last - 1] == letter;
  return res;
}

bool F_NIF(Session& s, const con::VarRef& var, std::size_t width) {
  const xb::Value v = var.get();
  if (!v.is_text()) return true;  // not an identification-number field
  const NifResult r = check_nif(v.text(), width);
  if (r.bell) {
    ring_bell(s);
    return false;
  }
  var.set(xb::Value(r.value));
  return r.accepted;
}

bool F_NIF(Session& s) {
  const con::Field* f = s.editor.active_field();
  if (f == nullptr) return true;
  const xb::Value v = f->var.get();
  if (!v.is_text()) return true;
  const con::EditBuffer buf(v, f->picture, s.editor.date_style());
  return F_NIF(s, f->var, static_cast<std::size_t>(buf.width()));
}

FieldRule nif() {
  return checked_by([](Session& s) { return F_NIF(s); });
}

}  // namespace app

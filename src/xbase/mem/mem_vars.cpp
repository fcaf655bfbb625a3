// Memory variables: names, wildcard patterns and the ordered variable list.
#include "xbase/mem/mem_vars.hpp"

#include <algorithm>

namespace xb {

// The indexes follow the order of the MemValue alternatives, string, Decimal, Date, bool;
// reordering the variant would change these letters.
char mem_type(const MemValue& value) {
  static constexpr char kTypes[] = {'C', 'N', 'D', 'L'};
  return kTypes[value.index()];
}

bool is_mem_name(std::string_view name) {
  if (name.empty() || name.size() > 10) return false;
  // Lower-case letters fall outside A-Z below and are refused.
  if (name[0] >= '0' && name[0] <= '9') return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  });
}

// Trace "M*X" against "MAX": M matches; "*" records star 1 and resume 1; "X" fails on "A", so the
// star takes one more character and "X" then matches the last one, giving true. Trailing stars are
// skipped at the end, so "MMEM*" also matches "MMEM".
bool mem_name_like(std::string_view pattern, std::string_view name) {
  // Greedy match with backtracking to the last "*": linear for the patterns in use.
  std::size_t p = 0, n = 0;
  std::size_t star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

void MemVars::set(std::string_view name, MemValue value) {
  if (!is_mem_name(name))
    throw MemError("invalid memory variable name \"" + std::string(name) +
                   "\" (1 to 10 characters A-Z, 0-9 or _, not starting with a digit)");
  // A linear search; overwriting in place keeps the variable's position even when its type
  // changes.
  for (MemVar& v : vars_) {
    if (v.name == name) {
      v.value = std::move(value);
      return;
    }
  }
  vars_.push_back(MemVar{std::string(name), std::move(value)});
}

const MemValue* MemVars::find(std::string_view name) const {
  for (const MemVar& v : vars_)
    if (v.name == name) return &v.value;
  return nullptr;
}

template <typename T>
const T* MemVars::get(std::string_view name) const {
  const MemValue* v = find(name);
  // get_if gives nullptr when the value holds another type.
  return v ? std::get_if<T>(v) : nullptr;
}

const std::string* MemVars::text(std::string_view name) const { return get<std::string>(name); }
const Decimal* MemVars::number(std::string_view name) const { return get<Decimal>(name); }
const Date* MemVars::date(std::string_view name) const { return get<Date>(name); }
const bool* MemVars::logical(std::string_view name) const { return get<bool>(name); }

bool MemVars::erase(std::string_view name) {
  auto it = std::find_if(vars_.begin(), vars_.end(), [&](const MemVar& v) { return v.name == name; });
  if (it == vars_.end()) return false;
  vars_.erase(it);
  return true;
}

void MemVars::merge(const MemVars& loaded) {
  // Goes through set, so names new here are appended in the order of `loaded`.
  for (const MemVar& v : loaded.vars_) set(v.name, v.value);
}

MemVars MemVars::like(std::string_view pattern) const {
  MemVars out;
  for (const MemVar& v : vars_)
    if (mem_name_like(pattern, v.name)) out.vars_.push_back(v);
  return out;
}

}  // namespace xb

// Memory variables: the named values a memory-variable file holds (the
// program's settings `MMEM*`), kept in an ordered list.
//
// Errors: every function of the mem module reports a failure by throwing
// xb::MemError, a std::runtime_error whose what() is a message the caller can
// show as it is. Nothing is thrown for a variable that is merely absent.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "xbase/num/date.hpp"
#include "xbase/num/decimal.hpp"

namespace xb {

class MemError : public std::runtime_error {
 public:
  static constexpr std::size_t kNoOffset = static_cast<std::size_t>(-1);

  explicit MemError(const std::string& message, std::size_t offset = kNoOffset, int sys_error = 0)
      : std::runtime_error(message), offset_(offset), sys_error_(sys_error) {}

  // The byte of the file where the fault was found, or kNoOffset.
  std::size_t offset() const { return offset_; }
  // The system's error number when a file operation failed (the message names the
  // file and gives the system's words for it); 0 otherwise.
  int sys_error() const { return sys_error_; }

 private:
  std::size_t offset_;
  int sys_error_;
};

// A value: text (code page 850 bytes), number, date or logical. Plain
// initialisers pick the alternative: "-" is a text, 72 a number, true a logical.
using MemValue = std::variant<std::string, Decimal, Date, bool>;

// 'C' text, 'N' number, 'D' date, 'L' logical.
char mem_type(const MemValue& value);

struct MemVar {
  std::string name;
  MemValue value;

  friend bool operator==(const MemVar&, const MemVar&) = default;
};

// A name a memory-variable file can hold: 1 to 10 characters, upper-case
// letters, digits and "_", not starting with a digit.
bool is_mem_name(std::string_view name);

// Does `name` match an xBase wildcard pattern: "*" any run of characters, "?"
// any one character, everything else itself ("MMEM*").
bool mem_name_like(std::string_view pattern, std::string_view name);

// Variables in the order they were first set; names are unique.
class MemVars {
 public:
  using const_iterator = std::vector<MemVar>::const_iterator;

  // Creates the variable at the end, or overwrites its value (and type) in place.
  // Throws MemError for a name is_mem_name refuses.
  void set(std::string_view name, MemValue value);

  // nullptr when absent.
  const MemValue* find(std::string_view name) const;
  // nullptr when absent or of another type.
  const std::string* text(std::string_view name) const;
  const Decimal* number(std::string_view name) const;
  const Date* date(std::string_view name) const;
  const bool* logical(std::string_view name) const;

  bool erase(std::string_view name);  // false when absent

  // Additive restore: every variable of `loaded` is created or overwritten
  // here; all other variables stay as they are.
  void merge(const MemVars& loaded);

  // The variables whose names match `pattern` (mem_name_like), in order.
  MemVars like(std::string_view pattern) const;

  std::size_t size() const { return vars_.size(); }
  bool empty() const { return vars_.empty(); }
  const_iterator begin() const { return vars_.begin(); }
  const_iterator end() const { return vars_.end(); }

  friend bool operator==(const MemVars&, const MemVars&) = default;

 private:
  template <typename T>
  const T* get(std::string_view name) const;

  std::vector<MemVar> vars_;
};

}  // namespace xb

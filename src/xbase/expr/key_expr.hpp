// Index key expressions: compiled once against a table's fields, evaluated
// once per record into the key bytes of an NTX index.
//
// The language is pure: field names, literals and functions of their
// arguments; nothing it evaluates touches a file, a process or a program
// variable, and evaluation never allocates.
//
//   expression := term { "+" term }          "+" joins character values
//   term       := field | "text" | 'text' | integer | name "(" [args] ")" | "(" expression ")"
//
// Field names and function names are case-insensitive. Functions:
//   STR(n [, w [, d]])   number n as text of width w (default: a numeric field's
//                        own width, else 10) with d decimals (default: the
//                        field's decimals when w is omitted, else 0),
//                        right-aligned with blanks, halves rounded away from
//                        zero, asterisks when it does not fit
//   UPPER(c)             a-z upper-cased (other bytes unchanged)
//   SUBSTR(c, start [, len]), LEFT(c, n), RIGHT(c, n)   with integer constants
//   DTOS(d)              a date field as "YYYYMMDD" (blank when empty)
// w, d, start, len and n must be integer constants, so every character result
// has a width known when the expression is compiled.
//
// Result types: C (text; the key is the text), N (a numeric field on its own;
// the key is the NTX numeric key text, see ntx_numeric_key.hpp) and D (a date
// field on its own; the key is its "YYYYMMDD" text).
//
// Errors: compile() throws ExprError with a message naming the expression and
// the fault (unknown field or function, wrong argument, type mismatch, syntax).
// Evaluation cannot fail.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "xbase/field_desc.hpp"

namespace xb {

class ExprError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A record as a key expression reads it: the raw bytes of field `index`
// (0-based, in the order of the field list the expression was compiled
// against): C text, N right-aligned text, D "YYYYMMDD". A shorter view than the
// field's width reads as if padded with blanks.
class RecordView {
 public:
  virtual std::string_view field(int index) const = 0;

 protected:
  ~RecordView() = default;
};

// A record held in one buffer: field i is `widths[i]` bytes at `offsets[i]`.
class FlatRecord final : public RecordView {
 public:
  FlatRecord(std::vector<std::size_t> offsets, std::vector<std::size_t> widths)
      : offsets_(std::move(offsets)), widths_(std::move(widths)) {}
  void set(const char* record) { record_ = record; }
  std::string_view field(int index) const override {
    const auto i = static_cast<std::size_t>(index);
    return {record_ + offsets_[i], widths_[i]};
  }

 private:
  std::vector<std::size_t> offsets_;
  std::vector<std::size_t> widths_;
  const char* record_ = nullptr;
};

class KeyExpr {
 public:
  // Compiles `text` against `fields`; throws ExprError.
  static KeyExpr compile(std::string_view text, std::span<const FieldDesc> fields);

  const std::string& text() const { return text_; }
  char type() const { return type_; }          // 'C', 'N' or 'D'
  int width() const { return width_; }         // the key size
  int decimals() const { return decimals_; }   // N keys: the key decimals; else 0
  // Field numbers the key reads (sorted, no repeats): a change to any other
  // field leaves the key as it was.
  const std::vector<int>& fields_used() const { return fields_used_; }

  // Writes the key, width() bytes, into out.
  void eval(const RecordView& record, char* out) const;
  std::string eval(const RecordView& record) const;

  // One piece of the key: bytes [src, src + len) of a source written at dst.
  struct Piece {
    enum class Kind : std::uint8_t { field, literal, str, numeric_key };
    Kind kind = Kind::literal;
    bool upper = false;
    int field = -1;    // field, str, numeric_key: the field read
    int src = 0;       // first byte used of the source (literal: of the literal pool)
    int len = 0;       // bytes written
    int dst = 0;       // offset in the key
    int width = 0;     // str, numeric_key: STR width
    int decimals = 0;  // str, numeric_key: STR decimals
  };

 private:
  std::string text_;
  char type_ = 'C';
  int width_ = 0;
  int decimals_ = 0;
  std::vector<Piece> pieces_;
  std::string literals_;
  std::vector<int> fields_used_;

  friend class KeyExprCompiler;
};

}  // namespace xb

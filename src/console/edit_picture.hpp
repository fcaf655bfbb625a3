// The entry side of picture templates: the buffer of one input field while it is
// being edited, the keys' effect on it, and the value it gives back.
//
// A field edits a text, a number or a date; which one comes from the value's
// type when the field is loaded. The picture is an optional function part ("@!",
// ended by a blank when a template follows) and a template.
//
// Text templates, one position per character:
//   "9"      a digit
//   "#"      a digit, a blank, "+", "-" or "."
//   "!"      any character; a-z become A-Z (accented letters stay as typed)
//   "X"      any character ("x", "L", "Y" likewise)
//   "A", "N" a letter (a-z, A-Z or a code page 850 letter); "N" also a digit
//   others   literals: shown and stored in place, never typed over ("###.##")
// "@!" upper-cases every position. Without a template the field is as wide as
// the value's current length (an empty value: a field of width 0, which the
// editor passes over). A template shorter than the value edits and shows its
// first positions only; the rest of the value is kept as loaded.
//
// Numeric templates: "9", "#" (also "*", "$") are digit positions, "," a
// thousands separator shown only after a digit, the first "." the decimal
// point, anything else a literal. A digit position takes a digit or "-" (which
// makes the value negative wherever it stands); "#" also a blank. The first
// accepted key after loading clears the whole field, so typing starts afresh at
// the left; "." right-aligns the integer part and moves to the first decimal.
// The value read back is the digits of the buffer, blanks and commas ignored,
// as an exact decimal. No template: ten integer digits and the value's decimals.
//
// Date templates come from the date style, not from the picture: "99-99-99" or
// "99-99-9999". A two-digit year is read as the field's rule says (the 1920
// epoch unless told). A blank buffer is the empty date; a buffer that is
// neither blank nor a real date is invalid and is refused by the editor in place.
//
// Editing keeps the literals where they are: typing, Del, Backspace and insert
// mode shift the editable positions only (of a number, within the integer part
// or within the decimals). In insert mode a typed character goes in at the
// cursor and the last character of the field (of a number's part) drops off:
// "ABC" with "X" typed at the start gives "XAB".
//
// Error style: loading a value that is neither text, number nor date (NIL, a
// logical) throws FieldError. Keys never fail: a refused key changes nothing.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "xbase/num/date_format.hpp"
#include "xbase/value/value.hpp"

namespace con {

class FieldError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class FieldKind { kText, kNumber, kDate };

// The form of a value in an input field that is not being edited (the unselected
// display): TRANSFORM with the picture, DTOC in the date style. FieldError for a
// value that is neither text, number nor date.
std::string field_display(const xb::Value& value, std::string_view picture, xb::DateStyle style);

class EditBuffer {
 public:
  // Loads `value` for editing under `picture`; a date's two-digit year is read
  // by `years`. Throws FieldError (see above).
  EditBuffer(const xb::Value& value, std::string_view picture, xb::DateStyle style, xb::TwoDigitYears years = {});

  FieldKind kind() const { return kind_; }
  int width() const { return static_cast<int>(buf_.size()); }
  // No position can be typed into (width 0, or a template of literals only).
  bool empty() const { return slots_.empty(); }
  // The buffer as shown while editing.
  const std::string& text() const { return buf_; }
  // The cursor's offset in the buffer; width() once the last position has been
  // typed into ("typed out").
  int cursor() const;
  bool typed_out() const { return !slots_.empty() && pos_ == slots_.size(); }
  // Something was typed or deleted since loading (or since undo()).
  bool changed() const { return changed_; }

  // A printable key (a code page 850 byte), typed over the cursor's position or,
  // with `insert`, inserted there. Returns false when refused (not allowed at
  // the cursor, or typed out).
  bool type(unsigned char ch, bool insert);
  void left();
  void right();
  void home();
  void end();  // after the last non-blank position (the last position at most)
  void backspace();
  void del();
  void clear_to_end();  // Ctrl+Y
  void delete_word();   // Ctrl+T: from the cursor to the start of the next word
  void undo();          // Ctrl+U: back to the loaded value

  // False for a date that is neither blank nor a real date.
  bool valid() const;
  // The value the buffer gives: a text (with the rest of a longer loaded value
  // kept), an exact decimal, or a date (the empty date when invalid).
  xb::Value value() const;

 private:
  void load();
  bool accepts(std::size_t slot, unsigned char& ch) const;
  // The editable positions the cursor's slot shifts within: [first, last).
  std::pair<std::size_t, std::size_t> segment(std::size_t slot) const;
  void shift_left(std::size_t from, std::size_t end);
  void to_decimals();
  void show_commas();
  void edited();

  xb::Value original_;
  FieldKind kind_ = FieldKind::kText;
  xb::DateStyle style_ = xb::DateStyle::kDdMmYy;
  xb::TwoDigitYears years_;
  std::string tmpl_;                // one template character per buffer position
  bool upper_all_ = false;          // "@!"
  std::vector<std::size_t> slots_;  // buffer offsets of the editable positions
  std::size_t point_ = 0;           // offset of a number's decimal point (width when none)
  std::string buf_;
  std::size_t pos_ = 0;  // index into slots_; slots_.size() when typed out
  bool changed_ = false;
  bool clear_ = false;  // a number's first key clears the field
};

}  // namespace con

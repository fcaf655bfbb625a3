// The field editor (GET / READ): a list of input fields on the screen, each
// bound to a variable, with a picture (edit_picture.hpp), an entry check and an
// exit check; a read over the list; the hot keys of the console firing inside it.
//
//   FieldEditor ed(console);
//   ed.get(5, 10, var("MNOMBRE", s.MNOMBRE), std::string(35, '!'), when, valid);
//   ed.get(6, 10, element("A_ELEMENTO", s.A_ELEMENTO, [&] { return k; }), "9999,999.99");
//   bool updated = ed.read();
//
// One FieldEditor per session, over the session's console.
//
// The list. get() adds a field and shows it at once in the unselected colour
// (slot 5). read() takes the list over and empties it; the list is also
// emptied by clear_gets() (the display-only pass: the values stay on screen) and
// by clear_screen(). A check or handler that runs a read of its own builds and
// reads a fresh list (a nested read): it has its own fields, active field and
// end flag, and the outer read then goes on in the same field, showing the
// variable's current value.
//
// A read. Fields are visited in order. Entering a field runs its entry check
// (a false one passes the field over in the direction of travel) and shows the
// field in the enhanced colour (slot 2) with the cursor on its first position;
// leaving it shows it in slot 5 again. Keys:
//   printable        typed at the cursor as the picture allows; a refused key does
//                    nothing (the editor's own bell is off). Typing into the
//                    last position leaves the field as Enter does, unless
//                    confirm mode is on.
//   Left Right Home End Backspace Del, Ctrl+Y (clear to the end), Ctrl+T
//   (delete a word), Ctrl+U (undo the field)
//   Ins              insert / overwrite (overwrite at start; the mode lasts
//                    across reads); the cursor shows a block in insert mode
//                    (a half block when the program's shape is the block). In
//                    insert mode a full field still takes a key: the last
//                    character drops off.
//   Enter            next field; after the last one the read ends
//   Up, Down, Tab    previous / next field; at the first / last field the same
//                    field is left and entered again
//   PgDn PgUp Ctrl+W the read ends (the active field's exit check first)
//   Esc and others   nothing
// Leaving a field: a date that is neither blank nor real keeps the cursor in the
// field (on its first position), with no message; otherwise what was typed is
// stored in the variable (only when something was typed: an untouched field
// keeps its value) and the exit check runs with the cursor just after the field.
// A false check keeps the cursor in the field, which shows the variable's
// current value again (a check may rewrite it). A field of width 0 (an empty
// text without picture) is passed over at once, its checks unrun.
//
// Hot keys. A key bound in the console runs its handler instead of its ordinary
// effect (Console::hot_key; LASTKEY is that key). First what was typed into the
// active field is stored in its variable, without the exit check (a date that
// is not real is not stored); the handler gets READVAR. When the handler ended
// the read (end_read()), the read ends at once: no further check runs and
// only the field is shown again from its variable. Otherwise the active field
// shows the variable's current value, as if entered afresh. A handler that pushes keys with
// Console::keyboard() has them read by the editor next.
//
// A check that calls end_read() ends the read when it returns, whatever it
// returns, and nothing more is drawn (a check that cleared its part of the
// screen leaves it clear). Every way out of a field shows it from its variable
// first: the exit check runs with the field already showing the value stored,
// and a handler that ends the read leaves the field showing its variable.
//
// Error style: a field's variable that is neither a text, a number nor a date,
// or an array index out of range, throws FieldError (from get() or read()). The
// exceptions of the key waits (QuitProgram for Alt+C; ScriptEnded in tests)
// pass through read(), which leaves the editor with an empty list and no
// active read.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "console/console.hpp"
#include "console/edit_picture.hpp"
#include "xbase/num/date_format.hpp"
#include "xbase/num/decimal.hpp"
#include "xbase/value/value.hpp"

namespace con {

// The variable an input field edits: its name as READVAR shows it, and access
// to its value. A getter and a setter evaluated at each access, so that an
// array element's index is taken anew each time.
class VarRef {
 public:
  VarRef() = default;
  VarRef(std::function<std::string()> name, std::function<xb::Value()> get,
         std::function<void(const xb::Value&)> set)
      : name_(std::move(name)), get_(std::move(get)), set_(std::move(set)) {}

  std::string name() const { return name_ ? name_() : std::string(); }
  xb::Value get() const;
  void set(const xb::Value& v) const;

 private:
  std::function<std::string()> name_;
  std::function<xb::Value()> get_;
  std::function<void(const xb::Value&)> set_;
};

namespace detail {

// Variables the editor can reach: a Value, or a text, number or date of fixed
// type (which then takes only its own type: anything else throws xb::ValueError).
inline xb::Value to_value(const xb::Value& v) { return v; }
inline xb::Value to_value(const std::string& v) { return v; }
inline xb::Value to_value(const xb::Decimal& v) { return v; }
inline xb::Value to_value(const xb::Date& v) { return v; }
inline void from_value(xb::Value& slot, const xb::Value& v) { slot = v; }
inline void from_value(std::string& slot, const xb::Value& v) { slot = v.text(); }
inline void from_value(xb::Decimal& slot, const xb::Value& v) { slot = v.number(); }
inline void from_value(xb::Date& slot, const xb::Value& v) { slot = v.date(); }

std::string upper_name(std::string_view name);
std::string element_name(const std::string& name, long index);
[[noreturn]] void index_out_of_range(const std::string& name, long index, std::size_t size);

template <class Container>
auto& element_at(Container& array, const std::string& name, long index) {
  if (index < 0 || static_cast<std::size_t>(index) >= array.size()) index_out_of_range(name, index, array.size());
  return array[static_cast<std::size_t>(index)];
}

}  // namespace detail

// A plain variable: READVAR is its name in upper case.
template <class T>
VarRef var(std::string_view name, T& variable) {
  return VarRef([n = detail::upper_name(name)] { return n; },
                [&variable] { return detail::to_value(variable); },
                [&variable](const xb::Value& v) { detail::from_value(variable, v); });
}

// An element of an array (anything with size() and operator[]), at the index
// `index()` returns at each access: READVAR "A_ELEMENTO[12]". The index is the
// container's own (the program's arrays keep a spare element 0).
template <class Container>
VarRef element(std::string_view name, Container& array, std::function<long()> index) {
  std::string n = detail::upper_name(name);
  return VarRef([n, index] { return detail::element_name(n, index()); },
                [n, index, &array] { return detail::to_value(detail::element_at(array, n, index())); },
                [n, index, &array](const xb::Value& v) {
                  detail::from_value(detail::element_at(array, n, index()), v);
                });
}

using Check = std::function<bool()>;

struct Field {
  int row = 0, col = 0;
  VarRef var;
  std::string picture;  // "" for none
  Check when;           // entry check; empty: always true
  Check valid;          // exit check; empty: always true
  // How a date field reads a two-digit year: the 1920 epoch unless the screen
  // says otherwise (the dates of documents made now: the year nearest to today).
  xb::TwoDigitYears years = {};
};

class FieldEditor {
 public:
  explicit FieldEditor(Console& console) : console_(console) {}
  FieldEditor(const FieldEditor&) = delete;
  FieldEditor& operator=(const FieldEditor&) = delete;

  Console& console() { return console_; }

  // Confirm mode: on, a field is left only by Enter or a movement key.
  void set_confirm(bool on) { confirm_ = on; }
  bool confirm() const { return confirm_; }
  // The style of date fields ("99-99-99" or "99-99-9999").
  void set_date_style(xb::DateStyle style) { date_style_ = style; }
  xb::DateStyle date_style() const { return date_style_; }
  bool insert_mode() const { return insert_; }
  void set_insert_mode(bool on) { insert_ = on; }

  // GET: adds a field to the current list and shows it (slot 5).
  void get(Field field);
  void get(int row, int col, VarRef var, std::string picture = {}, Check when = {}, Check valid = {});
  std::size_t fields() const { return list_.size(); }

  // READ: runs the current list and empties it. Returns UPDATED.
  bool read();
  // The display-only pass: the list is discarded, the values stay on screen.
  void clear_gets() { list_.clear(); }
  // CLEAR: the screen cleared (standard colour, cursor at 0,0) and the list emptied.
  void clear_screen();

  // For checks and handlers. end_read() ends the innermost read running (nothing
  // outside a read).
  void end_read();
  bool reading() const { return !reads_.empty(); }
  // READVAR: the active field's variable name ("" outside a read).
  std::string readvar() const;
  // The active field of the innermost read (nullptr outside a read): its row and
  // column, and its variable (a handler stores an answer with var.set()).
  const Field* active_field() const;
  // UPDATED: a field of the read running (or else of the last read) was changed.
  bool updated() const;

 private:
  struct Read;
  enum class Exit { kPrev, kNext, kNextOrEnd, kWrite, kEnded };

  Exit edit(Read& r, Field& f);
  bool leave(Read& r, Field& f, EditBuffer& buf);
  // The field's variable loaded for editing.
  EditBuffer buffer(const Field& f) const;
  void show(const Field& f, int slot);
  void show_edit(const Field& f, const EditBuffer& buf);
  void assign(Read& r, const Field& f, const EditBuffer& buf);

  Console& console_;
  std::vector<Field> list_;
  std::vector<Read*> reads_;  // the reads running, innermost last
  bool confirm_ = false;
  bool insert_ = false;
  bool last_updated_ = false;
  std::optional<int> program_shape_;  // the program's cursor shape, while insert mode shows its own
  xb::DateStyle date_style_ = xb::DateStyle::kDdMmYy;
};

}  // namespace con

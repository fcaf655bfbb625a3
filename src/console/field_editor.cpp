// The field editor's GETs and READs: each read takes the list of fields over
// and keeps its own state on a stack, so that a check or a hot key may run a
// nested read; each field is edited through an EditBuffer and written back to
// its variable when it is left.
#include "console/field_editor.hpp"

#include <optional>

#include "xbase/num/strings.hpp"

namespace con {

namespace detail {

std::string upper_name(std::string_view name) { return xb::upper(name); }

std::string element_name(const std::string& name, long index) {
  return name + "[" + std::to_string(index) + "]";
}

void index_out_of_range(const std::string& name, long index, std::size_t size) {
  throw FieldError(element_name(name, index) + ": index out of range (the array has " + std::to_string(size) +
                   " elements)");
}

}  // namespace detail

xb::Value VarRef::get() const {
  if (!get_) throw FieldError("input field without a variable");
  return get_();
}

void VarRef::set(const xb::Value& v) const {
  if (!set_) throw FieldError("input field without a variable");
  set_(v);
}

// One read running: its own fields, active field, end flag and UPDATED.
struct FieldEditor::Read {
  std::vector<Field> fields;
  std::optional<std::size_t> active;
  bool ended = false;
  bool updated = false;
};

void FieldEditor::get(Field field) {
  show(field, 5);
  list_.push_back(std::move(field));
}

void FieldEditor::get(int row, int col, VarRef var, std::string picture, Check when, Check valid) {
  get(Field{row, col, std::move(var), std::move(picture), std::move(when), std::move(valid), {}});
}

void FieldEditor::clear_screen() {
  console_.screen().clear();
  list_.clear();
}

void FieldEditor::end_read() {
  if (!reads_.empty()) reads_.back()->ended = true;
}

std::string FieldEditor::readvar() const {
  const Field* f = active_field();
  return f ? f->var.name() : std::string();
}

const Field* FieldEditor::active_field() const {
  if (reads_.empty() || !reads_.back()->active) return nullptr;
  return &reads_.back()->fields[*reads_.back()->active];
}

bool FieldEditor::updated() const { return reads_.empty() ? last_updated_ : reads_.back()->updated; }

bool FieldEditor::read() {
  Read r;
  r.fields = std::move(list_);
  list_.clear();
  reads_.push_back(&r);
  // However the read ends (also by an exception of a key wait): the list
  // emptied, the read off the stack, the program's cursor shape back.
  struct Scope {
    FieldEditor& ed;
    Read& r;
    ~Scope() {
      ed.reads_.pop_back();
      ed.list_.clear();
      ed.last_updated_ = r.updated;
      if (ed.program_shape_) ed.console_.screen().set_cursor_shape(*ed.program_shape_);
      ed.program_shape_.reset();
    }
  } scope{*this, r};

  const std::size_t n = r.fields.size();
  std::size_t i = 0;
  bool forward = true;
  while (!r.ended && i < n) {
    Field& f = r.fields[i];
    r.active = i;
    bool enter = !buffer(f).empty();
    if (enter && f.when) enter = f.when();
    if (r.ended) break;
    if (!enter) {  // passed over in the direction of travel
      if (!forward && i > 0) {
        --i;
      } else {
        forward = true;
        ++i;
      }
      continue;
    }
    const Exit exit = edit(r, f);
    if (exit == Exit::kEnded) break;
    show(f, 5);
    switch (exit) {
      case Exit::kPrev:
        forward = false;
        if (i > 0) --i;
        break;
      case Exit::kNext:
        forward = true;
        if (i + 1 < n) ++i;
        break;
      case Exit::kNextOrEnd:
        forward = true;
        ++i;
        break;
      case Exit::kWrite:
      case Exit::kEnded:
        r.ended = true;
        break;
    }
  }
  r.active.reset();
  return r.updated;
}

FieldEditor::Exit FieldEditor::edit(Read& r, Field& f) {
  EditBuffer buf = buffer(f);
  auto try_leave = [&](Exit how) -> std::optional<Exit> {
    bool left = leave(r, f, buf);
    if (r.ended) return Exit::kEnded;
    if (left) return how;
    return std::nullopt;
  };
  for (;;) {
    show_edit(f, buf);
    const int k = console_.wait_key();
    if (const Console::HotKey* bound = console_.hot_key(k)) {
      Console::HotKey handler = *bound;  // the handler may unbind its own key
      if (buf.changed() && buf.valid()) assign(r, f, buf);
      handler(f.var.name());
      if (r.ended) {
        show(f, 5);  // the field as its variable now holds it
        return Exit::kEnded;
      }
      buf = buffer(f);
      continue;
    }
    std::optional<Exit> out;
    switch (k) {
      case key::kEnter: out = try_leave(Exit::kNextOrEnd); break;
      case key::kUp: out = try_leave(Exit::kPrev); break;
      case key::kDown:
      case key::kTab: out = try_leave(Exit::kNext); break;
      case key::kPgDn:
      case key::kPgUp:
      case key::kCtrlW: out = try_leave(Exit::kWrite); break;
      case key::kLeft: buf.left(); break;
      case key::kRight: buf.right(); break;
      case key::kHome: buf.home(); break;
      case key::kEnd: buf.end(); break;
      case key::kBackspace: buf.backspace(); break;
      case key::kDel: buf.del(); break;
      case key::kCtrlY: buf.clear_to_end(); break;
      case key::kCtrlT: buf.delete_word(); break;
      case key::kCtrlU: buf.undo(); break;
      case key::kIns: insert_ = !insert_; break;
      default:
        if (key::printable(k) && buf.type(static_cast<unsigned char>(k), insert_) && buf.typed_out() && !confirm_)
          out = try_leave(Exit::kNextOrEnd);
        break;
    }
    if (out) return *out;
  }
}

// Stores what was typed and runs the exit check. False keeps the cursor in the
// field, showing the variable's value afresh (or, for a date that is not real,
// the buffer as typed with the cursor at the start).
bool FieldEditor::leave(Read& r, Field& f, EditBuffer& buf) {
  if (!buf.valid()) {
    buf.home();
    return false;
  }
  if (buf.changed()) assign(r, f, buf);
  // The field shows its variable before the check runs, so that a check that
  // ends the read (a blank code clearing the rest of its row) leaves the new
  // value on screen, not the one shown before the last key; what the check
  // draws itself stays.
  show(f, 5);
  if (!f.valid) return true;
  console_.screen().set_cursor(f.row, f.col + buf.width());
  const bool ok = f.valid();
  if (r.ended) return true;
  buf = buffer(f);
  return ok;
}

EditBuffer FieldEditor::buffer(const Field& f) const {
  return EditBuffer(f.var.get(), f.picture, date_style_, f.years);
}

void FieldEditor::assign(Read& r, const Field& f, const EditBuffer& buf) {
  f.var.set(buf.value());
  r.updated = true;
}

void FieldEditor::show(const Field& f, int slot) {
  Screen& screen = console_.screen();
  screen.say(f.row, f.col, field_display(f.var.get(), f.picture, date_style_), screen.attr(slot));
}

void FieldEditor::show_edit(const Field& f, const EditBuffer& buf) {
  Screen& screen = console_.screen();
  screen.say(f.row, f.col, buf.text(), screen.attr(2));
  screen.set_cursor(f.row, f.col + buf.cursor());
  // Insert mode shows a block (a half block when the program's own shape is
  // the block); overwrite mode the program's shape.
  if (insert_) {
    if (!program_shape_) program_shape_ = screen.cursor_shape();
    screen.set_cursor_shape(*program_shape_ == 3 ? 2 : 3);
  } else if (program_shape_) {
    screen.set_cursor_shape(*program_shape_);
    program_shape_.reset();
  }
}

}  // namespace con

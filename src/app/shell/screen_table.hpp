// Screens as tables. An entry screen is its caption (a page of the screen-text
// table, or a few fixed labels) plus tables of fields, each row of which says
// where the field stands, which working variable it edits, its picture, the hint
// shown on entering it and the rules checked on leaving it. One runner reads a
// group of fields over the field editor; the screen's own code only says what
// happens between groups (a pop-up window, a derived value, the save).
//
//   using F = FieldSpec<CoverData>;
//   const Group<CoverData> kDeclarant{{
//       F{11, 7, member("MDECLADNI", &CoverData::MDECLADNI), "!!!!!!!!!!",
//         hint(3, ". Cálculo Automático del N.I.F."), {required(), nif()}},
//       F{11, 57, member("MDECLADIS", &CoverData::MDECLADIS), "#", hint(1, kHintDis), {one_of(" 123")}},
//   }, /*hold_while_blank=*/0};
//   if (run_group(s, c, kDeclarant, edit)) return;   // ended by Esc
//
// Rules (field_rules below) are reusable, so one rule behaves the same on every
// screen: a refused code rings the bell (F_MENU is the program's validator of
// codes); a refused range, date or required value keeps the cursor in the field
// without a sound; "blank ends the row"
// clears the rest of an optional row and ends the read when the field is left
// blank. A rule may apply only while a condition on the working copy holds.
//
// Keys: a hint that offers the skip key ("[.] Salto", mode 2) binds "." for its
// field only: leaving the field unbinds it. A group may name the field whose
// blank value keeps PgDn and PgUp from ending the read (they only ring then).
// A field may open a code table beside it on entering and close it once its
// value is accepted (`Popup`).
//
// Layout check: layout() lists where every field of a group stands, with its
// width, so that one test can walk every screen table of the program (inside
// 80 x 25, no two fields overlapping, the caption blank under every field).
//
// Errors: the runner throws nothing of its own; the field editor's and the
// runtime's errors pass through.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/shell/input_fields.hpp"
#include "app/shell/session.hpp"
#include "app/shell/toolkit.hpp"
#include "console/field_editor.hpp"
#include "xbase/num/date.hpp"
#include "xbase/num/date_format.hpp"
#include "xbase/num/decimal.hpp"
#include "xbase/num/strings.hpp"

namespace app {

// ---- Rules -----------------------------------------------------------------------------

struct FieldRule {
  enum class Kind { kCodes, kNumbers, kRange, kRequired, kDateWindow, kBlankEndsRow, kCheck };
  Kind kind = Kind::kRequired;
  std::string codes;                                        // kCodes
  std::function<std::string(const Session&)> codes_of;      // kCodes, computed at the check
  std::vector<std::pair<xb::Decimal, xb::Decimal>> ranges;  // kNumbers (rings), kRange (silent)
  bool above_low = false;                                   // kNumbers: the low end itself refused
  xb::Date from, to;                                        // kDateWindow
  bool empty_ok = false;                                    // kDateWindow
  int left = 0;                                             // kBlankEndsRow: cleared from here to 78
  std::function<bool(Session&)> check;                      // kCheck: a check of a subsystem's own
};

// One of the one-character (or short) codes of `allowed` (F_MENU; the bell on refusal).
FieldRule one_of(std::string allowed);
FieldRule one_of(std::function<std::string(const Session&)> allowed);
// A number within one of the closed ranges (the bell on refusal): code lists of numbers.
FieldRule number_in(std::vector<std::pair<xb::Decimal, xb::Decimal>> ranges);
// A number above `low` and at most `high` (the bell on refusal): a rate that
// may not be `low` itself, however close to it.
FieldRule number_above(xb::Decimal low, xb::Decimal high);
// A number from `low` to `high` (silent refusal).
FieldRule range(xb::Decimal low, xb::Decimal high);
// Not blank, not zero, not an empty date (silent refusal).
FieldRule required();
// A date from `from` to `to`; an empty date only when `empty_ok` (silent refusal).
FieldRule date_window(xb::Date from, xb::Date to, bool empty_ok);
// Left blank: the row is cleared from column `left` to 78 and the read ends (F_NULO).
FieldRule blank_ends_row(int left);
// A check function of the subsystem that owns it (the identification number's
// F_NIF lives with the family register: nif() there).
FieldRule checked_by(std::function<bool(Session&)> check);

// The pure part of the date rule: `d` within the window of `rule` (kDateWindow).
bool date_in_window(const xb::Date& d, const FieldRule& rule);

enum class RuleOutcome { kRefused, kAccepted, kReadEnded };
// Checks `rule` on the active field of the read running.
RuleOutcome check_rule(Session& s, const FieldRule& rule);

// A rule that applies only while `applies` holds on the working copy; or a
// check of the screen's own over its working copy (`own`, see checked_with).
template <class W>
struct Rule {
  Rule(FieldRule r) : rule(std::move(r)) {}  // NOLINT: implicit on purpose, the tables list plain rules
  Rule(FieldRule r, std::function<bool(const W&)> only_when) : rule(std::move(r)), applies(std::move(only_when)) {}
  FieldRule rule;
  std::function<bool(const W&)> applies;
  std::function<bool(Session&, W&)> own;  // when set, checked instead of `rule`
};

// A check of the screen's own that reads or sets its working copy (a number
// against the counter the screen holds, a key that moves between rows): false
// keeps the cursor in the field; it may end the read itself.
template <class W>
Rule<W> checked_with(std::function<bool(Session&, W&)> check) {
  Rule<W> r(checked_by({}));
  r.own = std::move(check);
  return r;
}

// ---- Fields ------------------------------------------------------------------------------

// The hint shown on entering a field: F_WHEN(mode, text) on row 23; `text_of`
// computes the text at entry (a hint that depends on the family); `show`, when
// given, writes it elsewhere (a pop-up window's own message bar, from column
// `col` of row 23) instead.
struct Hint {
  int mode = -1;  // -1: no hint
  std::string text;
  std::function<std::string(const Session&)> text_of;
  std::vector<std::string> texts_of;  // every text `text_of` can give (for the layout check)
  std::function<void(Session&, std::string_view)> show;
  int col = kPromptCol;  // where `show` writes
  // True when the hint binds the skip key "." (F_WHEN modes 1 and 3 with "[.] Salto", mode 2).
  bool binds_skip() const;
};
Hint hint(int mode, std::string text = {});
// No hint: row 23 stays as the previous field left it.
Hint no_hint();
// A hint computed at entry, among `texts`.
Hint hint(int mode, std::function<std::string(const Session&)> text_of, std::vector<std::string> texts);

// A code table opened beside a field on entering it and closed once its value is
// accepted.
struct Popup {
  std::function<bool(Session&)> open;
  std::function<bool(Session&)> close;
};

// The working variable of a field: its READVAR name and the editor's access to it
// in the working copy, for instance `index` of a repeated row.
template <class W>
struct Target {
  std::string name;
  std::function<con::VarRef(W&, int index)> ref;
};
// A member of the working copy.
template <class W, class T>
Target<W> member(std::string name, T W::*m) {
  return {name, [name, m](W& w, int) { return con::var(name, w.*m); }};
}
// Element `index` (the row's instance number) of an array member.
template <class W, class T>
Target<W> row_element(std::string name, std::vector<T> W::*m) {
  return {name, [name, m](W& w, int index) { return con::element(name, w.*m, [index] { return long{index}; }); }};
}

template <class W>
struct FieldSpec {
  FieldSpec(int row_, int col_, Target<W> target_, std::string picture_, Hint hint_, std::vector<Rule<W>> rules_ = {},
            Popup popup_ = {}, std::function<bool(const W&, int index)> present_ = {},
            std::function<void(Session&, const W&)> on_enter_ = {})
      : row(row_), col(col_), target(std::move(target_)), picture(std::move(picture_)), hint(std::move(hint_)),
        rules(std::move(rules_)), popup(std::move(popup_)), present(std::move(present_)),
        on_enter(std::move(on_enter_)) {}

  int row = 0;
  int col = 0;
  Target<W> target;
  std::string picture;  // "" none (dates)
  Hint hint;
  std::vector<Rule<W>> rules;  // checked in order on leaving; the first refusal keeps the cursor
  Popup popup;                 // none when empty
  // The field stands on this screen only while this holds (empty: always).
  std::function<bool(const W&, int index)> present;
  // Extra work on entering, after the hint (rare: a key the screen refuses).
  std::function<void(Session&, const W&)> on_enter;
  // A date of a document made now: its two-digit year is the one nearest to
  // today (get_document_date), not one of the 1920 epoch.
  bool document_date = false;
};

// `f` read as the date of a document made now.
template <class W>
FieldSpec<W> made_now(FieldSpec<W> f) {
  f.document_date = true;
  return f;
}

template <class W>
struct Group {
  std::vector<FieldSpec<W>> fields;
  // Index in `fields` of the field whose blank value keeps PgDn and PgUp from
  // ending the read (they ring instead); -1 for none.
  int hold_while_blank = -1;
  // Repeated rows: instance n stands row_step * (n - 1) rows below the rows given.
  int row_step = 0;
  // After the read, the keys a field may have bound (".", "+", PgDn, PgUp) are
  // released; a pop-up window read inside a page leaves them as the page has them.
  bool release_keys = true;
};

// Whether a value counts as blank for the rules and the page keys.
bool blank_value(const xb::Value& v);
// The width a field takes on screen for a value of its variable's type.
int field_width(const xb::Value& sample, std::string_view picture, xb::DateStyle style);

namespace detail {
// The field's rules have accepted its value: the skip key let go, the code table closed.
bool field_left(Session& s, bool unbind_skip, const Popup& popup);
void enter_field(Session& s, const Hint& hint, int hold_state);
bool finish_group(Session& s, bool edit, bool release_keys);
}  // namespace detail

// Declares the group's fields for instance `index` (GET): shown at once. In an
// edit pass they are then read; in a display pass they are only shown. After the
// read the keys a field may have bound (".", "+", PgDn, PgUp) are released
// (unless the group says otherwise). True when the read ended by Esc.
template <class W>
bool run_group(Session& s, W& w, const Group<W>& g, bool edit, int index = 1) {
  const int shift = g.row_step * (index - 1);
  for (const FieldSpec<W>& f : g.fields) {
    if (f.present && !f.present(w, index)) continue;
    const Group<W>* group = &g;
    const FieldSpec<W>* spec = &f;
    W* copy = &w;
    con::Check when = [&s, group, spec, copy, index] {
      int hold = -1;
      if (group->hold_while_blank >= 0) {
        const FieldSpec<W>& key = group->fields[static_cast<std::size_t>(group->hold_while_blank)];
        hold = blank_value(key.target.ref(*copy, index).get()) ? 1 : 0;
      }
      detail::enter_field(s, spec->hint, hold);
      if (spec->on_enter) spec->on_enter(s, *copy);
      if (spec->popup.open) spec->popup.open(s);
      return true;
    };
    con::Check valid = [&s, spec, copy] {
      for (const Rule<W>& r : spec->rules) {
        if (r.applies && !r.applies(*copy)) continue;
        RuleOutcome outcome = RuleOutcome::kRefused;
        if (!r.own) {
          outcome = check_rule(s, r.rule);
        } else if (r.own(s, *copy)) {
          outcome = RuleOutcome::kAccepted;
        }
        if (outcome == RuleOutcome::kRefused) return false;
        if (outcome == RuleOutcome::kReadEnded) return true;
      }
      return detail::field_left(s, spec->hint.binds_skip(), spec->popup);
    };
    if (f.document_date) {
      get_document_date(s, f.row + shift, f.col, f.target.ref(w, index), std::move(when), std::move(valid));
    } else {
      F_GET(s, f.row + shift, f.col, f.target.ref(w, index), f.picture, std::move(when), std::move(valid));
    }
  }
  return detail::finish_group(s, edit, g.release_keys);
}

// ---- Pages ----------------------------------------------------------------------------

// How the passes over a page ended.
enum class PageOutcome {
  kAbandoned,        // Esc ended a pass: nothing is saved
  kDiscarded,        // "-" at "¿ CORRECTO ?": the changes are thrown away
  kAcceptedDisplay,  // " " after a pass that only showed the page
  kAcceptedEdit,     // " " after a pass that edited it: the caller saves
};

// The passes of an entry page: `pass(edit)` runs one pass over the page (a
// display pass while MPASA is "+", an edit pass while it is "-") and returns
// false when Esc ended it; Esc is bound to F_ESCAREN for the pass by the caller's
// pass and unbound after it. Then "¿ CORRECTO ?" (F_CORRECTO with " +-"): "+"
// runs an edit pass, " " and "-" end. A display pass in which the page set
// MPASA to "-" counts as an edit.
PageOutcome run_page(Session& s, const std::function<bool(bool edit)>& pass);

// ---- Layout ------------------------------------------------------------------------------

// A text a screen writes on the prompt line (row 23), from column `col`: a
// field's hint as it shows it, or a prompt or message of the screen's own.
struct PromptText {
  int col = kPromptCol;
  std::string text;  // code page 850, as written
  std::string name;  // what it is, for the check's report
};

struct FieldPlace {
  FieldPlace() = default;
  FieldPlace(int row_, int col_, int width_, std::string name_, std::vector<PromptText> hints_ = {})
      : row(row_), col(col_), width(width_), name(std::move(name_)), hints(std::move(hints_)) {}
  int row = 0;
  int col = 0;
  int width = 0;
  std::string name;
  std::vector<PromptText> hints;  // the lines entering the field writes on row 23
};

// The lines a hint writes on row 23 (none without a hint).
std::vector<PromptText> hint_texts(const Hint& h, const std::string& field);

// Where the fields of instance `index` of a group stand for working copy `w`.
template <class W>
std::vector<FieldPlace> layout(const Group<W>& g, W& w, int index = 1,
                               xb::DateStyle style = xb::DateStyle::kDdMmYy) {
  std::vector<FieldPlace> places;
  const int shift = g.row_step * (index - 1);
  for (const FieldSpec<W>& f : g.fields) {
    if (f.present && !f.present(w, index)) continue;
    const con::VarRef ref = f.target.ref(w, index);
    places.push_back({f.row + shift, f.col, field_width(ref.get(), f.picture, style), ref.name(),
                      hint_texts(f.hint, ref.name())});
  }
  return places;
}

// One screen as the layout check sees it.
struct ScreenLayout {
  std::string name;
  // The caption: a page of the screen-text table (key and block of 18 records),
  // or fixed labels (row, column, text in code page 850).
  std::string caption_key;
  int caption_block = 0;
  // The record of the block drawn on row 5 (1: the first after the title; the
  // wealth class grids draw their page from the second).
  int caption_from = 1;
  struct Label {
    int row;
    int col;
    std::string text;
  };
  std::vector<Label> labels;
  std::vector<FieldPlace> fields;
  // Cells the screen writes over its caption besides its fields: the "->"
  // markers of a menu page beside the lines of the codes with data.
  std::vector<FieldPlace> marks;
  // The prompts and messages the screen writes on row 23 itself, besides its
  // fields' hints (with the longest tail they can take).
  std::vector<PromptText> prompts;
  // A pop-up window: its frame (inclusive corners); the fields must stand
  // inside it. 0 for a screen of the main frame.
  int top = 0, left = 0, bottom = 0, right = 0;
};

// A screen over block `block` of the screen-text page `key`, its fields to add.
inline ScreenLayout caption_page(std::string name, std::string_view key, int block) {
  ScreenLayout l;
  l.name = std::move(name);
  l.caption_key = std::string(key);
  l.caption_block = block;
  return l;
}

// Adds the places of `more` to `into`.
inline void add_places(std::vector<FieldPlace>& into, const std::vector<FieldPlace>& more) {
  into.insert(into.end(), more.begin(), more.end());
}

}  // namespace app

// The runner of screens as tables: the reusable field rules and their checks,
// the hints shown on entering a field, the rules run in order on leaving it,
// the end of a group's read, and run_page with its "¿ CORRECTO ?" loop.
#include "app/shell/screen_table.hpp"

#include "app/shell/toolkit.hpp"
#include "console/edit_picture.hpp"
#include "console/keys.hpp"

namespace app {

// Builds the reusable field rules as FieldRule values whose kind picks the branch check_rule takes
// when a field is left, and the hints a field shows on entry. The runner's entry check calls
// enter_field; its exit check runs check_rule for each rule in order and calls field_left once all
// pass; finish_group then reads the declared fields or clears them. run_page repeats the caller's
// pass until the answer at F_CORRECTO ends it, setting MPASA to "-" so that the next pass edits.
FieldRule one_of(std::string allowed) {
  FieldRule r;
  r.kind = FieldRule::Kind::kCodes;
  r.codes = std::move(allowed);
  return r;
}

FieldRule one_of(std::function<std::string(const Session&)> allowed) {
  FieldRule r;
  r.kind = FieldRule::Kind::kCodes;
  r.codes_of = std::move(allowed);
  return r;
}

FieldRule number_in(std::vector<std::pair<xb::Decimal, xb::Decimal>> ranges) {
  FieldRule r;
  r.kind = FieldRule::Kind::kNumbers;
  r.ranges = std::move(ranges);
  return r;
}

FieldRule number_above(xb::Decimal low, xb::Decimal high) {
  FieldRule r = number_in({{low, high}});
  r.above_low = true;
  return r;
}

FieldRule range(xb::Decimal low, xb::Decimal high) {
  FieldRule r;
  r.kind = FieldRule::Kind::kRange;
  r.ranges = {{low, high}};
  return r;
}

// A default FieldRule already has kind kRequired, so nothing needs to be set.
FieldRule required() { return FieldRule{}; }

FieldRule date_window(xb::Date from, xb::Date to, bool empty_ok) {
  FieldRule r;
  r.kind = FieldRule::Kind::kDateWindow;
  r.from = from;
  r.to = to;
  r.empty_ok = empty_ok;
  return r;
}

FieldRule blank_ends_row(int left) {
  FieldRule r;
  r.kind = FieldRule::Kind::kBlankEndsRow;
  r.left = left;
  return r;
}

FieldRule checked_by(std::function<bool(Session&)> check) {
  FieldRule r;
  r.kind = FieldRule::Kind::kCheck;
  r.check = std::move(check);
  return r;
}

bool blank_value(const xb::Value& v) { return v.empty(); }

namespace {

// Empty ranges accept nothing. With ranges {{0, 100}}, 0 passes unless above_low is set, and 100
// always passes since the high end is inclusive.
bool in_ranges(const xb::Decimal& n, const std::vector<std::pair<xb::Decimal, xb::Decimal>>& ranges,
               bool above_low = false) {
  for (const auto& [low, high] : ranges)
    if ((above_low ? n > low : n >= low) && n <= high) return true;
  return false;
}

}  // namespace

bool date_in_window(const xb::Date& d, const FieldRule& rule) {
  // An empty date is decided by empty_ok alone, before any comparison with the window.
  if (d.empty()) return rule.empty_ok;
  return d >= rule.from && d <= rule.to;
}

RuleOutcome check_rule(Session& s, const FieldRule& rule) {
  const con::Field* f = s.editor.active_field();
  // With no active field, every rule checks a default Value, and kBlankEndsRow accepts it.
  const xb::Value value = f != nullptr ? f->var.get() : xb::Value();
  auto verdict = [](bool ok) { return ok ? RuleOutcome::kAccepted : RuleOutcome::kRefused; };
  switch (rule.kind) {
    case FieldRule::Kind::kCodes: {
      // When codes_of is set, it is computed at the check and replaces the fixed codes.
      const std::string allowed = rule.codes_of ? rule.codes_of(s) : rule.codes;
      return verdict(F_MENU(s, value.is_text() ? value.text() : std::string(), allowed));
    }
    case FieldRule::Kind::kNumbers: {
      // kNumbers rings the bell itself, while kRange refuses silently; a value that is not a
      // number is refused by both.
      const bool ok = value.is_number() && in_ranges(value.number(), rule.ranges, rule.above_low);
      if (!ok) ring_bell(s);
      return verdict(ok);
    }
    case FieldRule::Kind::kRange:
      return verdict(value.is_number() && in_ranges(value.number(), rule.ranges));
    case FieldRule::Kind::kRequired:
      return verdict(!blank_value(value));
    case FieldRule::Kind::kDateWindow:
      return verdict(value.is_date() && date_in_window(value.date(), rule));
    case FieldRule::Kind::kBlankEndsRow:
      // A filled field passes. A blank one clears its row from `left` to column 78 and ends the
      // read rather than being refused.
      if (f == nullptr || !blank_value(value)) return RuleOutcome::kAccepted;
      F_NULO(s, value, f->row, rule.left, f->row, 78);
      return RuleOutcome::kReadEnded;
    case FieldRule::Kind::kCheck:
      return verdict(rule.check && rule.check(s));
  }
  // Reached only by a kind outside the switch, and that refuses.
  return RuleOutcome::kRefused;
}

Hint hint(int mode, std::string text) {
  Hint h;
  h.mode = mode;
  h.text = std::move(text);
  return h;
}

Hint hint(int mode, std::function<std::string(const Session&)> text_of, std::vector<std::string> texts) {
  Hint h;
  h.mode = mode;
  h.text_of = std::move(text_of);
  h.texts_of = std::move(texts);
  return h;
}

std::vector<PromptText> hint_texts(const Hint& h, const std::string& field) {
  std::vector<PromptText> out;
  if (h.mode < 0 && !h.show) return out;
  // A computed hint's text is unknown until entry, so the layout lists every text in texts_of.
  const std::vector<std::string> texts = h.text_of ? h.texts_of : std::vector<std::string>{h.text};
  for (const std::string& t : texts) {
    // A `show` hint is listed raw at its own column; otherwise hint_line formats the text for the
    // mode, and an empty result is dropped.
    if (h.show) {
      out.push_back({h.col, t, field});
    } else if (std::string line = hint_line(h.mode, t); !line.empty()) {
      out.push_back({kPromptCol, std::move(line), field});
    }
  }
  return out;
}

Hint no_hint() { return Hint{}; }

bool Hint::binds_skip() const {
  if (show) return false;
  // Mode 2 always binds the skip key. Modes 1 and 3 bind it only when the fixed text, not text_of,
  // contains "[.] Salto".
  return mode == 2 || ((mode == 1 || mode == 3) && xb::contains("[.] Salto", text));
}

int field_width(const xb::Value& sample, std::string_view picture, xb::DateStyle style) {
  return static_cast<int>(con::field_display(sample, picture, style).size());
}

namespace detail {

void enter_field(Session& s, const Hint& h, int hold_state) {
  const std::string text = h.text_of ? h.text_of(s) : h.text;
  if (h.show) {
    h.show(s, text);
  } else if (h.mode >= 0) {
    F_WHEN(s, h.mode, text);
  }
  // A hold_state of -1 leaves the page keys as they are; 1 holds them while the key field is
  // blank, and 0 lets them go.
  if (hold_state >= 0) hold_page_keys(s, hold_state == 1);
}

bool field_left(Session& s, bool unbind_skip, const Popup& popup) {
  if (unbind_skip) F_NADA(s, "[.]");
  if (popup.close) popup.close(s);
  return true;
}

bool finish_group(Session& s, bool edit, bool release_keys) {
  if (!edit) {
    // In a display pass the fields are shown and never read, so Esc cannot end it.
    s.editor.clear_gets();
    return false;
  }
  // Resetting the last key first makes the Esc test below reflect only this read.
  s.console.set_last_key(0);
  s.editor.read();
  if (!release_keys) return s.console.last_key() == con::key::kEsc;
  unset_key(s, '.');
  unset_key(s, '+');
  hold_page_keys(s, false);
  return s.console.last_key() == con::key::kEsc;
}

}  // namespace detail

PageOutcome run_page(Session& s, const std::function<bool(bool edit)>& pass) {
  for (;;) {
    const bool edit = s.MPASA == "-";
    const bool finished = pass(edit);
    unset_key(s, con::key::kEsc);
    if (!finished) return PageOutcome::kAbandoned;
    // Taken after the pass, because a display pass may set MPASA to "-" itself.
    const bool edited = edit || s.MPASA == "-";
    F_CORRECTO(s, " +-");
    if (s.MOPCION == "-") return PageOutcome::kDiscarded;
    if (s.MOPCION == "+") {
      // "+" asks for changes: the next loop pass edits.
      s.MPASA = "-";
      continue;
    }
    // Any answer other than "-" or "+" accepts the page.
    return edited ? PageOutcome::kAcceptedEdit : PageOutcome::kAcceptedDisplay;
  }
}

}  // namespace app

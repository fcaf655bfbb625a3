// The multi-line text editor. The text is held as display lines, each with a
// flag that says whether it ends in a soft break (the paragraph goes on in the
// next line) or a hard one. A paragraph's text is exactly its lines joined:
// the blanks at a soft break stay at the end of the upper line, where they may
// reach past the window's right edge without being shown.
#include "console/text_editor.hpp"

#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <utility>
#include <vector>

namespace con {

namespace {

struct Line {
  std::string text;
  bool soft = false;  // ends in a soft break: the paragraph goes on below
};

// A line is too long when something other than a blank stands at or past the
// window's width.
bool overflows(const std::string& s, std::size_t width) {
  return s.size() > width && s.find_first_not_of(' ', width) != std::string::npos;
}

// Where a line that overflows is broken: after the last blank within the width
// (with the whole run of blanks it belongs to) when a word stands before it,
// otherwise at the width itself (a word longer than the line is cut).
std::size_t break_point(const std::string& s, std::size_t width) {
  std::size_t first_word = s.find_first_not_of(' ');
  for (std::size_t i = std::min(width, s.size() - 1); i > first_word && i > 0; --i) {
    if (s[i] != ' ') continue;
    std::size_t j = i;
    while (j < s.size() && s[j] == ' ') ++j;
    return j;
  }
  return width;
}

// A paragraph's text as display lines; the last one takes `last_soft`.
std::vector<Line> wrap(std::string text, std::size_t width, bool last_soft) {
  std::vector<Line> out;
  while (overflows(text, width)) {
    std::size_t head = break_point(text, width);
    out.push_back(Line{text.substr(0, head), true});
    text.erase(0, head);
  }
  out.push_back(Line{std::move(text), last_soft});
  return out;
}

std::string rtrim_blanks(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

class TextEditor {
 public:
  TextEditor(Console& console, const TextWindow& w, std::string_view text)
      : console_(console),
        win_(w),
        width_(static_cast<std::size_t>(w.right - w.left + 1)),
        height_(static_cast<std::size_t>(w.bottom - w.top + 1)) {
    load(text);
  }

  TextEditResult run(std::string_view original) {
    for (;;) {
      draw();
      int k = console_.wait_key();
      if (k == key::kCtrlW) return TextEditResult{text(), true};
      if (k == key::kEsc) return TextEditResult{std::string(original), false};
      handle(k);
    }
  }

 private:
  void load(std::string_view text) {
    std::size_t pos = 0;
    for (;;) {
      std::size_t end = text.find_first_of("\r\n", pos);
      std::string_view line = text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
      for (Line& l : wrap(std::string(line), width_, false)) lines_.push_back(std::move(l));
      if (end == std::string_view::npos) break;
      pos = end + 1;
      if (text[end] == '\r' && pos < text.size() && text[pos] == '\n') ++pos;
    }
  }

  // The text with every line break, soft or hard, as CR LF.
  std::string text() const {
    std::string out;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
      if (i > 0) out += "\r\n";
      out += lines_[i].soft ? rtrim_blanks(lines_[i].text) : lines_[i].text;
    }
    return out;
  }

  std::string& cur() { return lines_[row_].text; }

  void handle(int k) {
    switch (k) {
      case key::kLeft:
        if (col_ > 0) {
          --col_;
        } else if (row_ > 0) {
          --row_;
          col_ = cur().size();
        }
        want_col_ = col_;
        return;
      case key::kRight:
        if (col_ < cur().size()) {
          ++col_;
        } else if (row_ + 1 < lines_.size()) {
          ++row_;
          col_ = 0;
        }
        want_col_ = col_;
        return;
      case key::kUp:
        if (row_ > 0) --row_;
        col_ = std::min(want_col_, cur().size());
        return;
      case key::kDown:
        if (row_ + 1 < lines_.size()) ++row_;
        col_ = std::min(want_col_, cur().size());
        return;
      case key::kHome:
        col_ = want_col_ = 0;
        return;
      case key::kEnd:
        col_ = want_col_ = cur().size();
        return;
      case key::kPgUp:
        row_ = row_ > height_ ? row_ - height_ : 0;
        top_ = top_ > height_ ? top_ - height_ : 0;
        col_ = std::min(want_col_, cur().size());
        return;
      case key::kPgDn:
        row_ = std::min(row_ + height_, lines_.size() - 1);
        top_ = std::min(top_ + height_, lines_.size() > height_ ? lines_.size() - height_ : 0);
        col_ = std::min(want_col_, cur().size());
        return;
      case key::kCtrlHome:
      case key::kCtrlPgUp:
        row_ = col_ = want_col_ = 0;
        return;
      case key::kCtrlPgDn:
        row_ = lines_.size() - 1;
        col_ = want_col_ = cur().size();
        return;
      case key::kIns:
        insert_ = !insert_;
        return;
      case key::kEnter:
        split_line();
        break;
      case key::kBackspace:
        backspace();
        break;
      case key::kDel:
        del();
        break;
      case key::kCtrlY:
        delete_line();
        break;
      case key::kCtrlT:
        delete_word();
        break;
      case key::kCtrlB:
        reformat();
        break;
      default:
        if (!key::printable(k)) return;
        type(static_cast<char>(k));
        break;
    }
    want_col_ = col_;
  }

  void type(char c) {
    if (insert_ || col_ >= cur().size()) {
      cur().insert(col_, 1, c);
    } else {
      cur()[col_] = c;
    }
    ++col_;
    reflow(row_);
  }

  void split_line() {
    Line below{cur().substr(col_), lines_[row_].soft};
    cur().resize(col_);
    lines_[row_].soft = false;
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(row_ + 1), std::move(below));
    ++row_;
    col_ = 0;
  }

  // Joins the next line to line r, which takes the next line's break.
  void join_next(std::size_t r) {
    Line& l = lines_[r];
    l.text += lines_[r + 1].text;
    l.soft = lines_[r + 1].soft;
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(r + 1));
  }

  void backspace() {
    if (col_ > 0) {
      cur().erase(--col_, 1);
      return;
    }
    if (row_ == 0) return;
    --row_;
    bool was_soft = lines_[row_].soft;
    col_ = cur().size();
    join_next(row_);
    // Across a soft break Backspace deletes the character before it, as
    // anywhere else in a paragraph.
    if (was_soft && col_ > 0) cur().erase(--col_, 1);
    reflow(row_);
  }

  void del() {
    if (col_ < cur().size()) {
      cur().erase(col_, 1);
      return;
    }
    if (row_ + 1 >= lines_.size()) return;
    bool was_soft = lines_[row_].soft;
    join_next(row_);
    if (was_soft && col_ < cur().size()) cur().erase(col_, 1);
    reflow(row_);
  }

  void delete_line() {
    if (lines_.size() == 1) {
      lines_[0] = Line{};
      col_ = 0;
      return;
    }
    // The paragraph above must not run on into the next one.
    if (!lines_[row_].soft && row_ > 0) lines_[row_ - 1].soft = false;
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(row_));
    if (row_ >= lines_.size()) row_ = lines_.size() - 1;
    col_ = std::min(col_, cur().size());
  }

  void delete_word() {
    std::string& s = cur();
    std::size_t end = col_;
    while (end < s.size() && s[end] != ' ') ++end;
    while (end < s.size() && s[end] == ' ') ++end;
    s.erase(col_, end - col_);
  }

  // Wraps the paragraph around the cursor anew, joining its lines first, and
  // keeps the cursor on the same character.
  void reformat() {
    std::size_t first = row_, last = row_;
    while (first > 0 && lines_[first - 1].soft) --first;
    while (lines_[last].soft && last + 1 < lines_.size()) ++last;
    std::string para;
    std::size_t offset = 0;
    for (std::size_t r = first; r <= last; ++r) {
      if (r == row_) offset = para.size() + col_;
      para += lines_[r].text;
    }
    std::vector<Line> wrapped = wrap(std::move(para), width_, lines_[last].soft);
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(first),
                 lines_.begin() + static_cast<std::ptrdiff_t>(last + 1));
    row_ = first;
    for (std::size_t i = 0; i < wrapped.size(); ++i) {
      std::size_t len = wrapped[i].text.size();
      if (offset < len || i + 1 == wrapped.size()) {
        row_ = first + i;
        col_ = std::min(offset, len);
        break;
      }
      offset -= len;
    }
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(first), std::make_move_iterator(wrapped.begin()),
                  std::make_move_iterator(wrapped.end()));
  }

  // After typing made line r too long: its last word goes down to the next
  // line of the paragraph (a new line when the paragraph ended at r), and so
  // on while lines overflow. The cursor follows the character it stood at.
  void reflow(std::size_t r) {
    while (r < lines_.size() && overflows(lines_[r].text, width_)) {
      std::string& s = lines_[r].text;
      std::size_t head = break_point(s, width_);
      std::string rest = s.substr(head);
      s.resize(head);
      if (lines_[r].soft && r + 1 < lines_.size()) {
        if (row_ == r + 1) col_ += rest.size();
        lines_[r + 1].text.insert(0, rest);
      } else {
        if (row_ > r) ++row_;
        lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(r + 1), Line{std::move(rest), false});
        lines_[r].soft = true;
      }
      if (row_ == r && col_ > head) {
        ++row_;
        col_ -= head;
      }
      ++r;
    }
  }

  void draw() {
    if (row_ < top_) top_ = row_;
    if (row_ >= top_ + height_) top_ = row_ - height_ + 1;
    Screen& screen = console_.screen();
    for (std::size_t i = 0; i < height_; ++i) {
      std::string shown;
      if (top_ + i < lines_.size()) shown = lines_[top_ + i].text.substr(0, width_);
      shown.resize(width_, ' ');
      screen.say(win_.top + static_cast<int>(i), win_.left, shown);
    }
    // A cursor past the last column (the end of a full line) is shown on it.
    std::size_t col = std::min(col_, width_ - 1);
    screen.set_cursor(win_.top + static_cast<int>(row_ - top_), win_.left + static_cast<int>(col));
    screen.set_cursor_visible(true);
  }

  Console& console_;
  TextWindow win_;
  std::size_t width_, height_;
  std::vector<Line> lines_;
  std::size_t row_ = 0, col_ = 0;  // the cursor, in lines_ and in its line's text
  std::size_t want_col_ = 0;       // the column Up and Down aim at
  std::size_t top_ = 0;            // the first line shown
  bool insert_ = true;
};

// Suspends the hot-key table and keeps the cursor's visibility for as long as
// the editor runs, whichever way it ends.
class EditorSession {
 public:
  explicit EditorSession(Console& console)
      : console_(console), cursor_visible_(console.screen().cursor_visible()) {
    console_.suspend_hot_keys(true);
  }
  ~EditorSession() {
    console_.suspend_hot_keys(false);
    console_.screen().set_cursor_visible(cursor_visible_);
  }
  EditorSession(const EditorSession&) = delete;
  EditorSession& operator=(const EditorSession&) = delete;

 private:
  Console& console_;
  bool cursor_visible_;
};

}  // namespace

TextEditResult edit_text(Console& console, std::string_view text, const TextWindow& window) {
  if (window.top < 0 || window.left < 0 || window.bottom >= kRows || window.right >= kCols ||
      window.top > window.bottom || window.left > window.right)
    throw std::invalid_argument("text editor: the window does not lie on the screen");
  EditorSession session(console);
  TextEditor editor(console, window, text);
  return editor.run(text);
}

}  // namespace con

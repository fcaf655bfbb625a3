// The scripted backend: the console of the tests. Keys come from a list written
// as readable text, the screen is read back from the grid, and the bell is
// counted. A scenario reads like what a user types:
//
//   ScriptedBackend keys("7{Enter}{PgDn}ñ{Alt+C}");
//
// Script syntax (UTF-8):
//   - a character types its code page 850 byte ("ñ" is 164); a character code
//     page 850 lacks, or a control character, is refused;
//   - {Name} types a special key, names as in keys.hpp, case ignored: {Home}
//     {End} {Up} {Down} {Left} {Right} {PgUp} {PgDn} {Ins} {Del} {Bs} (also
//     {Backspace}) {Tab} {Enter} {Esc} {F1} {Ctrl+Home} {Ctrl+End} {Ctrl+PgUp}
//     {Ctrl+PgDn} {Ctrl+A} ... {Ctrl+Z} (the raw Ctrl+letter byte: {Ctrl+W} 23,
//     {Ctrl+C} 3 = PgDn) {Alt+C} {Space}, and {#164} for a key by its code;
//   - {Name*3} types it three times; "{{" types "{";
//   - {Wait} marks the next key as pressed during the next timed wait (a lock
//     retry): that wait consumes it. A key without the mark is never given to a
//     timed wait, which returns "no key" at once without sleeping.
// A script that cannot be read throws std::invalid_argument naming the place.
//
// When the keys run out and the program waits for a key without limit, the
// backend throws ScriptEnded, which ends the program cleanly. A wait without
// limit that meets a key marked {Wait} throws ScriptMismatch: the scenario
// expected a timed wait there.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/console.hpp"

namespace con {

// The script has no key left for a wait without limit.
class ScriptEnded : public std::exception {
 public:
  const char* what() const noexcept override { return "the key script ran out"; }
};

// The program's waits do not follow the script (a {Wait} key met a wait
// without limit).
class ScriptMismatch : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

struct ScriptKey {
  int code = key::kNone;
  bool timed = false;  // pressed during a timed wait ({Wait})
  friend bool operator==(const ScriptKey&, const ScriptKey&) = default;
};

// Reads a script (see above). Throws std::invalid_argument.
std::vector<ScriptKey> parse_script(std::string_view script);
// The codes of a script that has no {Wait}, for Console::keyboard() and tables.
std::vector<int> script_keys(std::string_view script);
// The readable name of a key code, as a script writes it ("{Enter}", "ñ" in UTF-8).
std::string key_name(int code);

class ScriptedBackend : public Backend {
 public:
  ScriptedBackend() = default;
  explicit ScriptedBackend(std::string_view script) { type(script); }

  // Appends keys to the list.
  void type(std::string_view script);
  void type_keys(const std::vector<int>& codes);
  std::size_t keys_left() const { return keys_.size(); }
  bool finished() const { return keys_.empty(); }
  // Key waits so far (of either kind), and the keys given out.
  int waits() const { return waits_; }
  int keys_read() const { return keys_read_; }

  void present(Screen& screen) override;
  int read_key(int timeout_ms) override;
  void beep() override { ++beeps_; }
  bool has_colors() const override { return has_colors_; }
  void suspend() override { ++suspends_; }
  void resume() override { ++resumes_; }

  void set_has_colors(bool on) { has_colors_ = on; }
  int beeps() const { return beeps_; }
  int presents() const { return presents_; }
  int suspends() const { return suspends_; }
  int resumes() const { return resumes_; }
  // The screen of the last present() (nullptr before the first).
  const Screen* screen() const { return screen_; }

  // A trace of the screen at each key wait, for debugging a scenario: the
  // callback gets the last presented screen (or nullptr), the number of the
  // wait (from 1), whether it is timed, and the key about to be given
  // (key::kNone when none).
  using Trace = std::function<void(const Screen* screen, int wait, bool timed, int next_key)>;
  void set_trace(Trace trace) { trace_ = std::move(trace); }
  // The same, written to a stream: a header line, then the 25 rows.
  void trace_to(std::ostream& out);

 private:
  std::deque<ScriptKey> keys_;
  const Screen* screen_ = nullptr;
  Trace trace_;
  bool has_colors_ = true;
  int beeps_ = 0, presents_ = 0, suspends_ = 0, resumes_ = 0;
  int waits_ = 0, keys_read_ = 0;
};

}  // namespace con

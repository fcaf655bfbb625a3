// The console: the screen grid, the keyboard with its type-ahead buffer and
// LASTKEY, the program-wide hot-key table and the bell, over a backend that
// shows the grid and brings keys in (curses on a terminal, a script in tests).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/keys.hpp"
#include "console/screen.hpp"

namespace con {

// Alt+C: the program ends at once, from anywhere (thrown by the key waits).
class QuitProgram : public std::exception {
 public:
  const char* what() const noexcept override { return "Alt+C: end of the program"; }
};

class Backend {
 public:
  virtual ~Backend() = default;
  // Shows the screen; only what changed since the last call needs to be sent.
  virtual void present(Screen& screen) = 0;
  // The next key; key::kNone when none came within `timeout_ms` (negative: wait
  // without limit).
  virtual int read_key(int timeout_ms) = 0;
  virtual void beep() = 0;
  virtual bool has_colors() const = 0;
  // Around an outside program that takes the terminal (the text viewer).
  virtual void suspend() {}
  virtual void resume() {}
};

class Console {
 public:
  explicit Console(Backend& backend);

  Screen& screen() { return screen_; }
  const Screen& screen() const { return screen_; }
  Backend& backend() { return backend_; }
  // Sends the screen to the backend (the key waits do it first).
  void present();

  // INKEY(0): waits for a key without limit; keys pushed by keyboard() come
  // first. Alt+C throws QuitProgram. Sets LASTKEY. Hot keys do not fire here.
  int wait_key();
  // INKEY(seconds): waits at most that long; key::kNone when no key came. A key
  // that ends the wait is consumed (and is LASTKEY).
  int wait_key_for(double seconds);
  int last_key() const { return last_key_; }
  void set_last_key(int key) { last_key_ = key; }

  // KEYBOARD: replaces every pending key by `keys`.
  void keyboard(const std::vector<int>& keys);
  bool has_pending() const { return !pending_.empty(); }

  // Hot keys (SET KEY): a program-wide table from key code to handler, changed
  // only by bind() and unbind(); binding a bound key replaces its handler. The
  // field editor and the other wait states of the editors fire them; the
  // handler receives the name of the active field's variable (READVAR).
  using HotKey = std::function<void(const std::string& readvar)>;
  void bind(int key, HotKey handler);
  void unbind(int key);
  // Every binding removed (after a screen was left by an error).
  void unbind_all() { hot_keys_.clear(); }
  // nullptr when `key` is not bound (or hot keys are suspended).
  const HotKey* hot_key(int key) const;
  // The text editor suspends the table while it runs.
  void suspend_hot_keys(bool suspended) { hot_keys_suspended_ = suspended; }

  // The bell: the setting's text written to the console (chr(7) sounds, an empty
  // text sounds nothing). Leaves no glyph and does not move the cursor.
  void bell(const std::string& text = std::string(1, '\a'));
  int bells() const { return bells_; }  // sounded so far

 private:
  int take(int timeout_ms);

  Backend& backend_;
  Screen screen_;
  std::vector<int> pending_;
  int last_key_ = 0;
  std::map<int, HotKey> hot_keys_;
  bool hot_keys_suspended_ = false;
  int bells_ = 0;
};

}  // namespace con

// The console: key waits over the backend, the keys pushed on the user's
// behalf, the hot-key table and the bell.
#include "console/console.hpp"

#include <cmath>
#include <utility>

namespace con {

Console::Console(Backend& backend) : backend_(backend) {}

void Console::present() { backend_.present(screen_); }

int Console::take(int timeout_ms) {
  present();
  int key = key::kNone;
  if (!pending_.empty()) {
    key = pending_.front();
    pending_.erase(pending_.begin());
  } else {
    key = backend_.read_key(timeout_ms);
  }
  if (key == key::kAltC) throw QuitProgram();
  if (key != key::kNone) last_key_ = key;
  return key;
}

int Console::wait_key() {
  int key = key::kNone;
  // A backend never returns "no key" from a wait without limit, but a key code
  // of 0 must not end a wait that promises a key.
  while (key == key::kNone) key = take(-1);
  return key;
}

int Console::wait_key_for(double seconds) {
  // Zero, a negative or a non-number time only looks whether a key is there.
  int ms = 0;
  if (seconds > 0) ms = seconds >= 1e6 ? 1'000'000'000 : static_cast<int>(std::lround(seconds * 1000.0));
  return take(ms);
}

void Console::keyboard(const std::vector<int>& keys) { pending_ = keys; }

void Console::bind(int key, HotKey handler) {
  if (!handler) {
    unbind(key);
    return;
  }
  hot_keys_[key] = std::move(handler);
}

void Console::unbind(int key) { hot_keys_.erase(key); }

const Console::HotKey* Console::hot_key(int key) const {
  if (hot_keys_suspended_) return nullptr;
  auto it = hot_keys_.find(key);
  return it == hot_keys_.end() ? nullptr : &it->second;
}

void Console::bell(const std::string& text) {
  // chr(7) sounds and leaves nothing on screen; any other byte of the setting
  // is written at the cursor as a console write would.
  std::string glyphs;
  auto flush = [&] {
    if (glyphs.empty()) return;
    screen_.say(screen_.row(), screen_.col(), glyphs);
    glyphs.clear();
  };
  for (char c : text) {
    if (c == '\a') {
      flush();
      backend_.beep();
      ++bells_;
    } else {
      glyphs += c;
    }
  }
  flush();
}

}  // namespace con

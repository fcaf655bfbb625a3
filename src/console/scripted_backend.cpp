// The scripted backend and the reader of key scripts.
#include "console/scripted_backend.hpp"

#include <array>
#include <cctype>
#include <charconv>
#include <ostream>
#include <utility>

#include "xbase/cp850/cp850.hpp"

namespace con {

namespace {

// Pairs a name written inside braces with the key code it stands for; one code may have several
// names, as Bs and Backspace, or PgUp and PageUp.
struct NamedKey {
  std::string_view name;
  int code;
};

// First name of a code is the one key_name() writes.
constexpr std::array<NamedKey, 29> kNames{{
    {"Home", key::kHome},         {"End", key::kEnd},           {"Up", key::kUp},
    {"Down", key::kDown},         {"Left", key::kLeft},         {"Right", key::kRight},
    {"PgUp", key::kPgUp},         {"PgDn", key::kPgDn},         {"Ins", key::kIns},
    {"Del", key::kDel},           {"Bs", key::kBackspace},      {"Backspace", key::kBackspace},
    {"Tab", key::kTab},           {"Enter", key::kEnter},       {"Esc", key::kEsc},
    {"F1", key::kF1},             {"Ctrl+Home", key::kCtrlHome}, {"Ctrl+W", key::kCtrlW},
    {"Ctrl+End", key::kCtrlEnd},
    {"Ctrl+PgUp", key::kCtrlPgUp}, {"Ctrl+PgDn", key::kCtrlPgDn},
    {"Ctrl+Y", key::kCtrlY},      {"Ctrl+T", key::kCtrlT},      {"Ctrl+B", key::kCtrlB},
    {"Ctrl+U", key::kCtrlU},      {"Alt+C", key::kAltC},        {"Space", ' '},
    {"PageUp", key::kPgUp},       {"PageDown", key::kPgDn},
}};

// Compares ASCII letters without regard to case; strings of different lengths never match, so
// "Ctrl+W" and "Ctrl+Wx" differ.
bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// Every script error comes here: the message gives the byte offset of the problem and repeats the
// whole script.
[[noreturn]] void refuse(std::string_view script, std::size_t at, const std::string& why) {
  throw std::invalid_argument("key script, byte " + std::to_string(at) + " of \"" + std::string(script) +
                              "\": " + why);
}

// The code of a name inside braces; -1 when unknown.
int named_code(std::string_view name) {
  // The table is searched before the general rules, so a listed name such as "ctrl+w" gets its
  // table code.
  for (const auto& n : kNames)
    if (same_name(n.name, name)) return n.code;
  // Any other Ctrl+letter gives the letter's place in the alphabet: "Ctrl+c" is 'C' - 'A' + 1 = 3.
  if (name.size() == 6 && same_name(name.substr(0, 5), "Ctrl+") &&
      std::isalpha(static_cast<unsigned char>(name[5])))
    return std::toupper(static_cast<unsigned char>(name[5])) - 'A' + 1;
  // "#164" gives code 164; the digits must fill the rest of the name, and the code must lie in
  // 1..255 or be kAltC, so "#0", "#256" and "#12x" are unknown.
  if (name.size() > 1 && name[0] == '#') {
    int code = 0;
    auto [p, ec] = std::from_chars(name.data() + 1, name.data() + name.size(), code);
    if (ec == std::errc() && p == name.data() + name.size() && code > 0 && (code <= 255 || code == key::kAltC))
      return code;
  }
  return -1;
}

}  // namespace

std::vector<ScriptKey> parse_script(std::string_view script) {
  std::vector<ScriptKey> out;
  bool wait_mark = false;
  // The wait mark goes only to the first key pushed and is then cleared, so "{Wait}{Down*3}" gives
  // one timed Down followed by two plain ones.
  auto add = [&](int code, int times = 1) {
    for (int i = 0; i < times; ++i) {
      out.push_back(ScriptKey{code, wait_mark});
      wait_mark = false;
    }
  };
  std::size_t i = 0;
  while (i < script.size()) {
    if (script[i] == '{') {
      // Only "{{" is an escape; a lone "}" outside braces is typed as an ordinary character.
      if (i + 1 < script.size() && script[i + 1] == '{') {
        add('{');
        i += 2;
        continue;
      }
      // The name ends at the first "}" after the opening brace, so a name can never contain "}".
      std::size_t close = script.find('}', i);
      if (close == std::string_view::npos) refuse(script, i, "a \"{\" without its \"}\"");
      std::string_view name = script.substr(i + 1, close - i - 1);
      int times = 1;
      // The last "*" starts a repeat count of 1..10000; a "*" at the very start is kept as part of
      // the name, so "{*}" is reported as an unknown key.
      if (auto star = name.rfind('*'); star != std::string_view::npos && star > 0) {
        std::string_view count = name.substr(star + 1);
        auto [p, ec] = std::from_chars(count.data(), count.data() + count.size(), times);
        if (ec != std::errc() || p != count.data() + count.size() || times < 1 || times > 10000)
          refuse(script, i, "a bad repeat count in {" + std::string(name) + "}");
        name = name.substr(0, star);
      }
      if (same_name(name, "Wait")) {
        if (times != 1) refuse(script, i, "{Wait} cannot repeat");
        // A second mark before any key would be lost, because one key carries only one mark.
        if (wait_mark) refuse(script, i, "two {Wait} in a row");
        wait_mark = true;
      } else {
        int code = named_code(name);
        if (code < 0) refuse(script, i, "unknown key {" + std::string(name) + "}");
        add(code, times);
      }
      i = close + 1;
      continue;
    }
    // Outside braces, one UTF-8 character is read and mapped to its code page 850 byte, which must
    // be a printable key.
    xb::cp850::Utf8Char c = xb::cp850::decode_utf8_char(script.substr(i));
    if (c.status != xb::cp850::Utf8Status::kOk) refuse(script, i, "not UTF-8");
    auto byte = xb::cp850::from_unicode(c.code_point);
    if (!byte || !key::printable(*byte)) refuse(script, i, "a character that is not a key of code page 850");
    add(*byte);
    i += c.length;
  }
  // The offset reported here is the script's length, one past its last byte.
  if (wait_mark) refuse(script, script.size(), "{Wait} without a key after it");
  return out;
}

// Gives the plain codes of a script and refuses any key that carries the {Wait} mark.
std::vector<int> script_keys(std::string_view script) {
  std::vector<int> out;
  for (const ScriptKey& k : parse_script(script)) {
    if (k.timed) throw std::invalid_argument("key script \"" + std::string(script) + "\": {Wait} has no place here");
    out.push_back(k.code);
  }
  return out;
}

// Writes each code so that parse_script reads it back as the same code: "{" is doubled, space is
// written as itself, a table code takes its first listed name, then come Ctrl+letter and finally
// "{#n}".
std::string key_name(int code) {
  if (code == '{') return "{{";
  if (code != ' ' && key::printable(code)) {
    std::string s;
    xb::cp850::append_utf8(s, xb::cp850::to_unicode(static_cast<unsigned char>(code)));
    return s;
  }
  if (code == ' ') return " ";
  for (const auto& n : kNames)
    if (n.code == code) return "{" + std::string(n.name) + "}";
  if (code >= 1 && code <= 26) return "{Ctrl+" + std::string(1, static_cast<char>('A' + code - 1)) + "}";
  return "{#" + std::to_string(code) + "}";
}

void ScriptedBackend::type(std::string_view script) {
  // New keys go after any keys still waiting, so several scripts can be queued one after another.
  for (const ScriptKey& k : parse_script(script)) keys_.push_back(k);
}

void ScriptedBackend::type_keys(const std::vector<int>& codes) {
  for (int c : codes) keys_.push_back(ScriptKey{c, false});
}

void ScriptedBackend::present(Screen& screen) {
  screen.take_changes();  // as a terminal backend would, so that tracking is exercised
  screen_ = &screen;
  ++presents_;
}

// A negative timeout means a wait without limit. The wait count grows before the trace is called,
// so the first traced wait is number 1.
int ScriptedBackend::read_key(int timeout_ms) {
  ++waits_;
  const bool timed = timeout_ms >= 0;
  int next = key::kNone;
  // The trace is told the key that this wait will actually give, and kNone otherwise.
  if (!keys_.empty() && (!timed || keys_.front().timed)) next = keys_.front().code;
  if (trace_) trace_(screen_, waits_, timed, next);
  if (keys_.empty()) {
    if (timed) return key::kNone;
    throw ScriptEnded();
  }
  const ScriptKey k = keys_.front();
  // When the key's mark does not match the wait, the key stays at the front: a timed wait returns
  // kNone, and a wait without limit throws.
  if (timed != k.timed) {
    if (timed) return key::kNone;  // the key waits for a wait without limit
    throw ScriptMismatch("key " + std::to_string(keys_read_ + 1) + " (" + key_name(k.code) +
                         ") is marked {Wait}, but the program waits for a key without limit");
  }
  // keys_read_ counts only the keys handed out, so the mismatch message can give the key's number
  // starting from 1.
  keys_.pop_front();
  ++keys_read_;
  return k.code;
}

void ScriptedBackend::trace_to(std::ostream& out) {
  // The stream is captured by reference, so it must outlive every later key wait.
  set_trace([&out](const Screen* screen, int wait, bool timed, int next_key) {
    out << "---- key wait " << wait << (timed ? " (timed)" : "") << ", next key "
        << (next_key == key::kNone ? std::string("none") : key_name(next_key)) << " ----\n";
    if (screen != nullptr) {
      for (int r = 0; r < kRows; ++r) out << screen->row_text(r) << "|\n";
      out << "cursor " << screen->row() << "," << screen->col() << "\n";
    }
  });
}

}  // namespace con

// The curses backend: the grid copied out to a UTF-8 terminal, keys decoded in.
#include "console/curses/curses_backend.hpp"

#include <fcntl.h>
#include <langinfo.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "xbase/cp850/cp850.hpp"

// Last, and without ncurses' pseudo-function macros (erase(), clear(), move(),
// timeout() ...), which would clash with member functions of the same names.
#define NCURSES_WIDECHAR 1
#define NCURSES_NOMACROS 1
#include <curses.h>

namespace con {

namespace {

constexpr int kEscapeDelayMs = 50;

// What a PC screen shows for the control bytes 01-1F.
constexpr char32_t kControlGlyphs[32] = {
    U' ',     0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  //
    0x25D8,   0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  //
    0x25BA,   0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  //
    0x2191,   0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};
constexpr char32_t kDelGlyph = 0x2302;  // 7F

// Colours 0-7 of an attribute byte (blue = 1, green = 2, red = 4) as curses
// numbers them (red = 1, green = 2, blue = 4).
constexpr short kCursesColor[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                   COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// ---- State shared with the signal handlers and restore_terminal() ----------

CursesBackend* g_backend = nullptr;
SCREEN* g_screen = nullptr;
volatile std::sig_atomic_t g_terminal_taken = 0;  // curses mode is on the terminal
termios g_saved_termios{};
bool g_have_termios = false;
// The bytes that leave curses mode, worked out while the terminal is taken so
// that a signal handler only has to write them.
char g_leave_bytes[512];
std::size_t g_leave_length = 0;

constexpr int kFatalSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL};
struct sigaction g_previous[std::size(kFatalSignals)];
bool g_installed[std::size(kFatalSignals)] = {};

extern "C" void leave_on_signal(int sig) {
  if (g_terminal_taken) {
    g_terminal_taken = 0;
    ssize_t ignored = ::write(STDOUT_FILENO, g_leave_bytes, g_leave_length);
    (void)ignored;
    if (g_have_termios) ::tcsetattr(STDIN_FILENO, TCSANOW, &g_saved_termios);
  }
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  ::sigaction(sig, &dfl, nullptr);
  ::raise(sig);
}

void install_signal_handlers() {
  for (std::size_t i = 0; i < std::size(kFatalSignals); ++i) {
    struct sigaction old {};
    if (::sigaction(kFatalSignals[i], nullptr, &old) != 0) continue;
    // A handler someone else installed (a sanitizer, a debugger) stays.
    if ((old.sa_flags & SA_SIGINFO) != 0 || old.sa_handler != SIG_DFL) continue;
    struct sigaction act {};
    act.sa_handler = leave_on_signal;
    sigemptyset(&act.sa_mask);
    act.sa_flags = SA_RESETHAND;
    if (::sigaction(kFatalSignals[i], &act, &g_previous[i]) == 0) g_installed[i] = true;
  }
}

void remove_signal_handlers() {
  for (std::size_t i = 0; i < std::size(kFatalSignals); ++i) {
    if (g_installed[i]) ::sigaction(kFatalSignals[i], &g_previous[i], nullptr);
    g_installed[i] = false;
  }
}

// A terminfo string capability, or "" when the terminal lacks it.
std::string capability(const char* name) {
  char* s = ::tigetstr(name);
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return {};
  return s;
}

// A capability without its padding requests ("$<5>"), for a raw write.
std::string without_padding(std::string s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '$' && i + 1 < s.size() && s[i + 1] == '<') {
      std::size_t end = s.find('>', i);
      if (end != std::string::npos) {
        i = end;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

bool linux_console() {
  const char* term = std::getenv("TERM");
  return term != nullptr && std::strncmp(term, "linux", 5) == 0;
}

// The cursor shapes 1 underline, 2 lower half, 3 full block, 4 upper half as
// the terminal can show them: the Linux console takes sizes ("ESC [ ? n c":
// 2 underline, 4 lower half, 6 block), xterm-class terminals take DECSCUSR
// (3 blinking underline, 1 blinking block); a terminal with neither keeps its
// own cursor. Shape 4 has no upper half anywhere: it shows as a block.
std::string shape_sequence(int shape) {
  if (linux_console()) {
    int size = shape == 1 ? 2 : shape == 2 ? 4 : 6;
    return "\033[?" + std::to_string(size) + "c";
  }
  std::string ss = capability("Ss");
  if (ss.empty()) return {};
  const char* s = ::tiparm(ss.c_str(), shape <= 2 ? 3 : 1);
  return s == nullptr ? std::string() : std::string(s);
}

// The sequence that gives the terminal its own cursor shape back.
std::string shape_reset() {
  if (linux_console()) return "\033[?0c";
  if (capability("Ss").empty()) return {};
  std::string se = capability("Se");
  return se.empty() ? std::string("\033[0 q") : se;
}

void prepare_leave_bytes() {
  std::string bytes;
  for (const std::string& s : {shape_reset(), capability("sgr0"), capability("rmkx"), capability("cnorm"),
                               capability("rmcup")})
    bytes += without_padding(s);
  g_leave_length = std::min(bytes.size(), sizeof g_leave_bytes);
  std::memcpy(g_leave_bytes, bytes.data(), g_leave_length);
}

void leave_curses_mode() {
  if (!g_terminal_taken) return;
  g_terminal_taken = 0;
  std::string reset = shape_reset();
  if (!reset.empty()) ::putp(reset.c_str());
  ::endwin();
}

void restore_at_exit() { restore_terminal(); }

// Extra key sequences the terminal description may lack: the xterm and rxvt
// forms of Home and End, and of the Ctrl+ keys the text editor uses.
struct ExtraKey {
  const char* sequence;
  int code;  // a curses key code, or one of ours (negative: -key)
};
constexpr ExtraKey kExtraKeys[] = {
    {"\033[H", KEY_HOME},           {"\033OH", KEY_HOME},           {"\033[1~", KEY_HOME},
    {"\033[7~", KEY_HOME},          {"\033[F", KEY_END},            {"\033OF", KEY_END},
    {"\033[4~", KEY_END},           {"\033[8~", KEY_END},           {"\033[1;5H", -key::kCtrlHome},
    {"\033[7^", -key::kCtrlHome},   {"\033[1;5F", -key::kCtrlEnd},  {"\033[8^", -key::kCtrlEnd},
    {"\033[5;5~", -key::kCtrlPgUp}, {"\033[5^", -key::kCtrlPgUp},   {"\033[6;5~", -key::kCtrlPgDn},
    {"\033[6^", -key::kCtrlPgDn},
};
// The terminfo names of the Ctrl+ keys, for terminals that describe them.
constexpr std::pair<const char*, int> kCtrlKeyCaps[] = {
    {"kHOM5", key::kCtrlHome}, {"kEND5", key::kCtrlEnd}, {"kPRV5", key::kCtrlPgUp}, {"kNXT5", key::kCtrlPgDn}};
// Codes we give to sequences curses has no code for (below 0x10000, above
// every code curses hands out itself).
constexpr int kFirstOwnCode = 0x7000;

std::vector<std::pair<int, int>> g_ctrl_codes;  // curses code -> key code

void define_keys() {
  g_ctrl_codes.clear();
  int own = kFirstOwnCode;
  auto bind_ctrl = [&](int curses_code, int k) {
    for (const auto& entry : g_ctrl_codes)
      if (entry.first == curses_code) return;
    g_ctrl_codes.emplace_back(curses_code, k);
  };
  for (auto [cap, k] : kCtrlKeyCaps) {
    std::string seq = capability(cap);
    if (seq.empty()) continue;
    int code = ::key_defined(seq.c_str());
    if (code > 0) bind_ctrl(code, k);
  }
  for (const ExtraKey& e : kExtraKeys) {
    int code = ::key_defined(e.sequence);
    if (code < 0) continue;  // a prefix of another sequence: leave it alone
    if (code == 0) {
      code = e.code > 0 ? e.code : own++;
      if (::define_key(e.sequence, code) != OK) continue;
    }
    if (e.code < 0) bind_ctrl(code, -e.code);
  }
}

std::array<wchar_t, 256> make_glyphs() {
  std::array<wchar_t, 256> glyphs{};
  for (int b = 0; b < 256; ++b) {
    char32_t cp = b < 32    ? kControlGlyphs[b]
                  : b == 127 ? kDelGlyph
                             : xb::cp850::to_unicode(static_cast<unsigned char>(b));
    auto wc = static_cast<wchar_t>(cp);
    // One terminal column per cell: what the locale would not show in one
    // column is shown as a plain sign.
    if (::wcwidth(wc) != 1) wc = cp == 0x00AD ? L'-' : cp == 0x00A0 ? L' ' : L'?';
    glyphs[static_cast<std::size_t>(b)] = wc;
  }
  return glyphs;
}

std::array<wchar_t, 256> g_glyphs{};

}  // namespace

CursesBackend::CursesBackend() {
  if (g_backend != nullptr) throw std::runtime_error("the terminal is already taken by another console");
  if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO))
    throw std::runtime_error("the console needs a terminal on standard input and output");

  // Only the character type follows the environment: number formats stay the
  // program's own.
  std::setlocale(LC_CTYPE, "");
  if (std::string_view(::nl_langinfo(CODESET)) != "UTF-8") std::setlocale(LC_CTYPE, "C.UTF-8");

  g_have_termios = ::tcgetattr(STDIN_FILENO, &g_saved_termios) == 0;
  install_signal_handlers();
  g_screen = ::newterm(nullptr, stdout, stdin);
  if (g_screen == nullptr) {
    remove_signal_handlers();
    const char* term = std::getenv("TERM");
    throw std::runtime_error(std::string("cannot use the terminal (TERM=") + (term ? term : "") + ")");
  }
  g_backend = this;
  g_terminal_taken = 1;
  static bool at_exit_registered = false;
  if (!at_exit_registered) at_exit_registered = std::atexit(restore_at_exit) == 0;
  try {
    take_terminal();
  } catch (...) {
    release();
    throw;
  }
}

void CursesBackend::take_terminal() {
  ::raw();
  ::noecho();
  ::nonl();
  ::intrflush(stdscr, FALSE);
  ::keypad(stdscr, TRUE);
  ::set_escdelay(kEscapeDelayMs);
  define_keys();
  if (::has_colors()) {
    ::start_color();
    colors_ = true;
    bright_colors_ = COLORS >= 16;
  }
  g_glyphs = make_glyphs();
  prepare_leave_bytes();
  check_size();
}

CursesBackend::~CursesBackend() { release(); }

void CursesBackend::release() {
  leave_curses_mode();
  ::delscreen(g_screen);
  g_screen = nullptr;
  remove_signal_handlers();
  g_backend = nullptr;
}

void restore_terminal() noexcept {
  if (g_backend == nullptr) return;
  leave_curses_mode();
  g_backend->suspend();
}

void CursesBackend::suspend() {
  leave_curses_mode();
  suspended_ = true;
}

void CursesBackend::resume() {
  if (!suspended_) return;
  suspended_ = false;
  ::refresh();  // back into curses mode
  g_terminal_taken = 1;
  full_redraw_ = true;
  shown_shape_ = 0;
  shown_visible_ = -1;
  check_size();
  paint();
}

void CursesBackend::beep() {
  if (!suspended_) ::beep();
}

void CursesBackend::present(Screen& screen) {
  auto changes = screen.take_changes();
  for (int r = 0; r < kRows; ++r) {
    const Screen::RowChange& ch = changes[static_cast<std::size_t>(r)];
    if (ch.first > ch.last) continue;
    for (int c = ch.first; c <= ch.last; ++c) grid_[static_cast<std::size_t>(r * kCols + c)] = screen.cell(r, c);
    Screen::RowChange& d = dirty_[static_cast<std::size_t>(r)];
    d.first = std::min(d.first, ch.first);
    d.last = std::max(d.last, ch.last);
  }
  cursor_row_ = screen.row();
  cursor_col_ = screen.col();
  cursor_shape_ = screen.cursor_shape();
  cursor_visible_ = screen.cursor_visible();
  paint();
}

void CursesBackend::check_size() {
  too_small_ = LINES < kRows || COLS < kCols;
  full_redraw_ = true;
}

void CursesBackend::show_too_small() {
  ::erase();
  const std::string size = std::to_string(COLS) + " x " + std::to_string(LINES) + " (mínimo 80 x 25).";
  const std::string lines[] = {"Terminal demasiado pequeño:", size, "Agrande la ventana",
                               "o pulse Alt+C para salir."};
  int row = 0;
  for (const std::string& l : lines) ::mvaddnstr(row++, 0, l.c_str(), -1);
  ::curs_set(0);
  shown_visible_ = 0;
  ::refresh();
}

short CursesBackend::color_pair(std::uint8_t attr) {
  if (!colors_) return 0;
  int fg = kCursesColor[attr & 7], bg = kCursesColor[(attr >> 4) & 7];
  if (bright_colors_) {
    if (attr & 0x08) fg += 8;
    if (attr & 0x80) bg += 8;
  }
  // One pair per pair of colours, made when first needed; attribute bytes
  // that differ only in what the terminal cannot show share it.
  short& pair = pairs_[static_cast<std::size_t>(fg * 16 + bg)];
  if (pair != 0) return pair;
  if (next_pair_ >= COLOR_PAIRS) return 0;  // out of pairs: the terminal's default colours
  if (::init_pair(next_pair_, static_cast<short>(fg), static_cast<short>(bg)) != OK) return 0;
  pair = next_pair_++;
  return pair;
}

void CursesBackend::paint_cell(int row, int col) {
  const Cell& cell = grid_[static_cast<std::size_t>(row * kCols + col)];
  attr_t attrs = A_NORMAL;
  short pair = 0;
  const bool bright_fg = (cell.attr & 0x08) != 0;
  if (colors_) {
    pair = color_pair(cell.attr);
    if (bright_fg && !bright_colors_) attrs |= A_BOLD;
  } else {
    if ((cell.attr & 0x70) != 0) attrs |= A_REVERSE;
    if (bright_fg) attrs |= A_BOLD;
  }
  const wchar_t text[2] = {g_glyphs[cell.ch], L'\0'};
  cchar_t cc{};
  ::setcchar(&cc, text, attrs, pair, nullptr);
  ::mvadd_wch(row, col, &cc);  // the bottom-right cell reports ERR, but is written
}

void CursesBackend::paint() {
  if (suspended_) return;
  if (too_small_) {
    show_too_small();
    return;
  }
  if (full_redraw_) {
    full_redraw_ = false;
    ::erase();
    ::clearok(curscr, TRUE);
    for (auto& d : dirty_) d = Screen::RowChange{0, kCols - 1};
  }
  for (int r = 0; r < kRows; ++r) {
    Screen::RowChange& d = dirty_[static_cast<std::size_t>(r)];
    for (int c = d.first; c <= d.last; ++c) paint_cell(r, c);
    d = Screen::RowChange{};
  }
  const int visible = cursor_visible_ ? 1 : 0;
  if (visible != shown_visible_) {
    ::curs_set(visible);
    shown_visible_ = visible;
    shown_shape_ = 0;  // showing the cursor may reset its shape
  }
  if (visible && cursor_shape_ != shown_shape_) {
    std::string seq = shape_sequence(cursor_shape_);
    if (!seq.empty()) ::putp(seq.c_str());
    shown_shape_ = cursor_shape_;
  }
  ::move(std::clamp(cursor_row_, 0, kRows - 1), std::clamp(cursor_col_, 0, kCols - 1));
  ::refresh();
}

int CursesBackend::decode(int rc, unsigned k) {
  if (rc == KEY_CODE_YES) {
    switch (k) {
      case KEY_HOME: return key::kHome;
      case KEY_NPAGE: return key::kPgDn;
      case KEY_RIGHT: return key::kRight;
      case KEY_UP: return key::kUp;
      case KEY_END: return key::kEnd;
      case KEY_DC: return key::kDel;
      case KEY_PPAGE: return key::kPgUp;
      case KEY_LEFT: return key::kLeft;
      case KEY_IC: return key::kIns;
      case KEY_DOWN: return key::kDown;
      case KEY_F(1): return key::kF1;
      case KEY_BACKSPACE: return key::kBackspace;
      case KEY_ENTER: return key::kEnter;
      case KEY_RESIZE:
        check_size();
        paint();
        return key::kNone;
      default:
        for (auto [code, ours] : g_ctrl_codes)
          if (code == static_cast<int>(k)) return ours;
        return key::kNone;
    }
  }
  if (k == 27) {
    // curses has waited the escape delay already: what follows at once is
    // part of the same key press.
    ::timeout(0);
    wint_t next = 0;
    int rc2 = ::get_wch(&next);
    if (rc2 == OK && (next == L'c' || next == L'C')) return key::kAltC;
    if (rc2 == OK) ::unget_wch(static_cast<wchar_t>(next));
    if (rc2 == KEY_CODE_YES) ::ungetch(static_cast<int>(next));
    return key::kEsc;
  }
  if (k == 10 || k == 13) return key::kEnter;
  if (k == 127 || k == 8) return key::kBackspace;
  if (k < 127) return static_cast<int>(k);  // ASCII, and the raw Ctrl+letter bytes
  auto byte = xb::cp850::from_unicode(static_cast<char32_t>(k));
  if (!byte || *byte < 128) return key::kNone;  // no code page 850 form: ignored
  return *byte;
}

int CursesBackend::read_key(int timeout_ms) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(timeout_ms, 0));
  if (suspended_) resume();
  for (;;) {
    int wait = -1;
    if (timeout_ms >= 0) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      wait = static_cast<int>(std::max<long long>(left, 0));
    }
    ::timeout(wait);
    wint_t k = 0;
    int rc = ::get_wch(&k);
    int code = key::kNone;
    if (rc != ERR) code = decode(rc, static_cast<unsigned>(k));
    // While the message of a small terminal is up, only Alt+C counts.
    if (too_small_ && code != key::kAltC) code = key::kNone;
    if (code != key::kNone) return code;
    if (timeout_ms >= 0 && Clock::now() >= deadline) return key::kNone;
  }
}

}  // namespace con

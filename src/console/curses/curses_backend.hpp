// The console on a real terminal, through ncursesw.
//
// The 80 x 25 grid is drawn in the top-left corner of a UTF-8 terminal: code
// page 850 bytes become their Unicode characters (box-drawing and shade glyphs
// included; the control bytes 01-1F and 7F show the glyphs a PC screen shows
// for them), attribute bytes become colour pairs, and only the cells that
// changed since the last present() are sent. A terminal smaller than 80 x 25
// shows a message asking for a larger window instead, until it is resized (or
// the user leaves with Alt+C).
//
// Keys come in raw (Ctrl+C, Ctrl+S and Ctrl+Q reach the program as 3, 19 and
// 17) and are decoded into the codes of console/keys.hpp; typed letters are
// mapped back to code page 850, and a character code page 850 lacks is
// ignored. ESC followed at once by "c" or "C" is Alt+C; a lone ESC is Esc once
// the short escape delay has passed.
//
// The terminal is restored when the backend is destroyed, by restore_terminal()
// (for the program's own exit paths), at exit(), and on the fatal signals
// whose handling is still the default when the backend starts (SIGHUP, SIGINT,
// SIGQUIT, SIGTERM, SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL): the handler puts
// the terminal back and the signal then takes its default course.
//
// Errors: a terminal that cannot be opened (no terminal, unknown TERM) makes
// the constructor throw std::runtime_error; so does a second backend while one
// is active. Nothing else throws.
#pragma once

#include <array>
#include <cstdint>

#include "console/console.hpp"

namespace con {

class CursesBackend : public Backend {
 public:
  // Sets LC_CTYPE from the environment (falling back to C.UTF-8 when that is
  // not UTF-8) and takes the terminal on standard input and output.
  CursesBackend();
  ~CursesBackend() override;
  CursesBackend(const CursesBackend&) = delete;
  CursesBackend& operator=(const CursesBackend&) = delete;

  void present(Screen& screen) override;
  int read_key(int timeout_ms) override;
  void beep() override;
  bool has_colors() const override { return colors_; }
  // Gives the terminal back (the text viewer runs in between) and takes it
  // again, redrawing the whole screen.
  void suspend() override;
  void resume() override;

  // True while the terminal is smaller than 80 x 25 (the message is shown).
  bool too_small() const { return too_small_; }

 private:
  void take_terminal();
  void release();
  void paint();
  void paint_cell(int row, int col);
  void show_too_small();
  void check_size();
  int decode(int rc, unsigned key);
  short color_pair(std::uint8_t attr);

  std::array<Cell, kRows * kCols> grid_{};    // what the program last presented
  std::array<Screen::RowChange, kRows> dirty_{};  // cells of grid_ not yet drawn
  int cursor_row_ = 0, cursor_col_ = 0, cursor_shape_ = 1;
  bool cursor_visible_ = true;
  int shown_shape_ = 0;     // the shape last sent to the terminal (0: none yet)
  int shown_visible_ = -1;  // the visibility last sent (-1: none yet)
  bool colors_ = false, bright_colors_ = false;
  bool full_redraw_ = true;
  bool too_small_ = false;
  bool suspended_ = false;
  std::array<short, 256> pairs_{};  // colour pair by curses foreground * 16 + background (0: none yet)
  short next_pair_ = 1;
};

// Puts the terminal back as it was before the backend took it, if a backend is
// active and has not done so already. For the program's exit paths (an
// exception that ends main, before std::exit); safe to call more than once.
// After it the backend draws nothing until resume().
void restore_terminal() noexcept;

}  // namespace con

// A small program on the curses backend for the terminal test: it draws a frame
// of code page 850 box characters with a few Spanish letters, then shows every
// key it reads as "#<n> KEY <code>;" on row 10 (n counts the keys, so that two
// equal keys in a row are told apart) until "q" or Alt+C; "s" also suspends
// and resumes the backend. After
// the terminal is restored it prints how it ended. With QUIRMEDA_PROBE_PID_FILE
// set it writes its process id there once the screen is up, for the test that
// ends it with a signal.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <string>

#include "console/console.hpp"
#include "console/curses/curses_backend.hpp"
#include "xbase/cp850/cp850.hpp"

namespace {

using namespace xb::cp850::literals;

void draw(con::Screen& s) {
  s.clear();
  s.box(0, 0, 4, 39, "╔═╗║╝═╚║"_cp850);
  s.say(1, 2, "Año ñ Ñ ¿Sí? Ç"_cp850);
  s.say(2, 2, "─│┌┐└┘ ░▒▓█"_cp850);
  s.say(3, 2, "q o Alt+C para salir"_cp850);
  s.say(24, 0, "ÚLTIMA FILA"_cp850, 0x1F);
  s.say(24, 79, "*");  // the bottom-right cell must not scroll the screen
  s.set_cursor(10, 0);
}

// Written whole under a temporary name, then renamed: a reader never sees half.
void write_pid_file() {
  const char* path = std::getenv("QUIRMEDA_PROBE_PID_FILE");
  if (path == nullptr || *path == '\0') return;
  const std::string tmp = std::string(path) + ".tmp";
  {
    std::ofstream out(tmp);
    out << ::getpid() << "\n";
  }
  std::rename(tmp.c_str(), path);
}

}  // namespace

int main() {
  std::string ending = "q";
  try {
    con::CursesBackend backend;
    con::Console console(backend);
    con::Screen& s = console.screen();
    draw(s);
    console.present();
    write_pid_file();
    for (int n = 1;; ++n) {
      int k = console.wait_key();
      if (k == 'q') break;
      if (k == 's') {  // as around the text viewer: the terminal given back and taken again
        backend.suspend();
        std::printf("console_probe: suspended\n");
        std::fflush(stdout);
        backend.resume();
      }
      s.clear_area(10, 0, 10, 79);
      s.say(10, 0, "#" + std::to_string(n) + " KEY " + std::to_string(k) + ";");
    }
  } catch (const con::QuitProgram&) {
    ending = "Alt+C";
  } catch (const std::exception& e) {
    con::restore_terminal();
    std::fprintf(stderr, "console_probe: %s\n", e.what());
    return 1;
  }
  std::printf("console_probe: ended by %s\n", ending.c_str());
  return 0;
}

// paint_caption: the page's key sought in the screen-text table, stepped on by
// whole blocks to the one asked for, the title centred on row 3 and the body
// lines written one per row, blank past the end of the page.
#include "app/shell/captions.hpp"

#include <string>

#include "app/shell/tables.hpp"
#include "app/shell/toolkit.hpp"
#include "xbase/num/strings.hpp"

namespace app {

void paint_caption(Session& s, std::string_view key, int block) {
  const int caller = s.areas.selected();
  s.areas.select(kAreaTexto);
  xb::WorkArea& t = s.areas.current();
  const bool found = t.seek(key);
  if (found && block > 0) t.skip(kCaptionBlockRecords * block);
  auto line = [&t, &key]() -> std::string {
    if (t.eof() || !xb::prefix_equal(t.text("CLAVE"), key)) return std::string(78, ' ');
    return xb::padr(t.text("TEXTO"), 78).substr(0, 78);
  };
  const std::string title = found ? xb::alltrim(line()) : std::string();
  F_CENTRA(s, 3, 1, 78, " " + title + " ");
  con::Screen& screen = s.console.screen();
  for (int row = 5; row <= 21; ++row) {
    if (found) t.skip(1);
    screen.say(row, 1, found ? line() : std::string(78, ' '));
  }
  s.areas.select(caller);
}

}  // namespace app

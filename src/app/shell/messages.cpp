#include "app/shell/messages.hpp"

#include <cerrno>
#include <cstring>

#include "xbase/num/strings.hpp"

namespace app {

void show_message(Session& s, std::string_view message) {
  s.console.bell(s.MMEMAVISO);
  con::Screen& screen = s.console.screen();
  screen.clear_area(23, 1, 23, 78);
  screen.say(23, 4, message);
  s.console.wait_key();
}

namespace msg {

std::string fault_words(int error_number) {
  switch (error_number) {
    case 0:
      return {};
    case ENOSPC:
    case EDQUOT:
      return "DISCO LLENO";
    case EIO:
      return "ERROR DE LECTURA O ESCRITURA";
    case EACCES:
    case EPERM:
      return "SIN PERMISO";
    case EROFS:
      return std::string("DISCO SOLO DE LECTURA");
    case ENOENT:
      return "NO EXISTE";
    default:
      return xb::upper(std::strerror(error_number));
  }
}

std::string error_in_file(std::string_view file, std::string_view fault) {
  std::string text = xb::cp850::text("¡ ERROR EN "_cp850) + std::string(file);
  if (!fault.empty()) text += ": " + std::string(fault);
  text += " !";
  // The message line holds 75 characters from column 4.
  if (text.size() > 75) text = text.substr(0, 73) + " !";
  return text;
}

}  // namespace msg

}  // namespace app

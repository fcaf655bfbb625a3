// The row-23 messages built from UTF-8 literals into code page 850, every one
// between "¡ " and " !", the office's words for the system's error numbers, and
// show_message, which rings, shows a message and waits for a key.
#include "app/shell/messages.hpp"

#include <cerrno>
#include <cstring>
#include <initializer_list>

#include "xbase/num/strings.hpp"

namespace app {

void show_message(Session& s, std::string_view message) {
  // The bell is given MMEMAVISO.
  s.console.bell(s.MMEMAVISO);
  con::Screen& screen = s.console.screen();
  // Clearing the whole line first means a shorter message leaves no trace of a longer one.
  screen.clear_area(23, 1, 23, 78);
  screen.say(23, 4, message);
  s.console.wait_key();
}

namespace msg {

std::string fault_words(int error_number) {
  switch (error_number) {
    // Zero gives no words, so error_in_file writes no colon after the file name.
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
      // Any other error number shows the system's own text, upper-cased.
      return xb::upper(std::strerror(error_number));
  }
}

namespace {

// "¡ " + the parts + " !": every message of the line is written this way.
std::string exclaimed(std::initializer_list<std::string_view> parts, std::string_view close = " !") {
  // The opening mark is converted to code page 850 like the rest; the text after it is added as
  // given.
  constexpr std::string_view kOpen = "¡ "_cp850;
  std::string text(kOpen);
  for (std::string_view p : parts) text += p;
  text += close;
  return text;
}

// Shared tails of the start-up messages.
constexpr std::string_view kNoPuede = ". NO PUEDE CONTINUAR";
constexpr std::string_view kEstaDanado = " ESTÁ DAÑADO"_cp850;
constexpr std::string_view kDanado = " DAÑADO"_cp850;
constexpr std::string_view kValido = " NO VÁLIDO"_cp850;
constexpr std::string_view kIndices = "ERROR EN LOS ÍNDICES DE "_cp850;

// "¡ FALTA EL DECLARANTE n" + `tail` + " !": a member without a person record.
std::string declarant_missing(char member, std::string_view tail) {
  // Worked case: member '2' with an empty tail gives "¡ FALTA EL DECLARANTE 2 !".
  return exclaimed({"FALTA EL DECLARANTE ", std::string_view(&member, 1), tail});
}

}  // namespace

std::string missing_file(std::string_view file) { return exclaimed({"FALTA EL FICHERO ", file}); }
std::string damaged_settings(std::string_view file) { return exclaimed({"EL FICHERO ", file, kEstaDanado}); }
std::string cannot_save(std::string_view file) { return exclaimed({"NO SE PUEDE GRABAR EL FICHERO ", file}); }
std::string cannot_lock(std::string_view file) { return exclaimed({"NO SE PUEDE BLOQUEAR EL FICHERO ", file}); }
std::string missing_setting(std::string_view setting, std::string_view file) {
  return exclaimed({"FALTA ", setting, " EN EL FICHERO ", file});
}
std::string invalid_setting(std::string_view setting) { return exclaimed({"AJUSTE ", setting, kValido}); }
std::string damaged_table(std::string_view file) { return exclaimed({"FICHERO ", file, kDanado, kNoPuede}); }
std::string table_error(std::string_view file) { return exclaimed({"ERROR EN EL FICHERO ", file, kNoPuede}); }
std::string index_error(std::string_view table) { return exclaimed({kIndices, table, kNoPuede}); }
std::string not_writable(std::string_view file) { return exclaimed({"NO SE PUEDE ESCRIBIR EN ", file, kNoPuede}); }
std::string missing_declarant(char member) { return declarant_missing(member, ""); }
std::string nothing_finished(char member) {
  return declarant_missing(member, ": NO SE HA ACABADO NINGUNA DECLARACION");
}
std::string joint_not_prepared(char member) {
  return declarant_missing(member, ": NO SE PREPARA LA DECLARACION CONJUNTA");
}
std::string no_appends(std::string_view file) { return exclaimed({file, " ", kNoAdmiteAltas}); }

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

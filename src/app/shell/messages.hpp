// The texts the program writes on row 23, the prompt and message line, in one
// place and in one form: code page 850 bytes written from UTF-8 literals.
// Messages stand between inverted and closing exclamation marks; those that
// follow a prompt as its tail (MMENSAJE) keep the blanks the prompt needs.
//
// show_message() is the one way a message that stops the user is shown: the
// bell, row 23 cleared (columns 1 to 78), the text at column 4, a wait for one
// key (Alt+C passes through as con::QuitProgram). Whatever is written on row 23
// stops at column 78 (toolkit.hpp, kPromptLastCol).
#pragma once

#include <string>
#include <string_view>

#include "app/shell/session.hpp"
#include "xbase/cp850/cp850.hpp"

namespace app {

void show_message(Session& s, std::string_view message);

namespace msg {

using namespace xb::cp850::literals;

// ---- Menus ----
inline constexpr std::string_view kNotAvailable = "¡ OPCION TODAVIA NO DISPONIBLE !"_cp850;
// Family-menu refusals, shown as the tail of the option prompt.
inline constexpr std::string_view kRentaInacabada = " ¡ RENTA INACABADA !"_cp850;
inline constexpr std::string_view kPatrimonioInacabado = " ¡ PATRIMONIO INACABADO !"_cp850;
inline constexpr std::string_view kRentaSinActivar = " ¡ RENTA SIN ACTIVAR !      "_cp850;
inline constexpr std::string_view kPatrimonioSinActivar = " ¡ PATRIMONIO SIN ACTIVAR ! "_cp850;
inline constexpr std::string_view kSinActivarDatos = " ¡ SIN ACTIVAR DATOS ECONOMICOS !"_cp850;

// ---- Locks ----
inline constexpr std::string_view kOtroUsuarioRentas = "¡ HAY OTRO USUARIO IMPRIMIENDO RENTAS CONTINUAS ! "_cp850;
inline constexpr std::string_view kOtroUsuarioPatrimonios =
    "¡ HAY OTRO USUARIO IMPRIMIENDO PATRIMONIOS CONTINUOS ! "_cp850;
inline constexpr std::string_view kOtroUsuarioDespacho = "¡ HAY OTRO USUARIO EN UTILIDADES DE DESPACHO ! "_cp850;
inline constexpr std::string_view kOtroUsuarioEnRed = "¡ HAY OTRO USUARIO EN RED. NO PUEDE CONTINUAR "_cp850;

// ---- The family prompt and the numbering of a new family ----
inline constexpr std::string_view kAlta = "(+) Alta ";
inline constexpr std::string_view kNoExiste = "(+) Alta  ¡ NO EXISTE !"_cp850;
inline constexpr std::string_view kReservada = "(+) Alta  ¡ RESERVADA !"_cp850;
inline constexpr std::string_view kYaExiste = "  ¡ YA EXISTE ESTE NUMERO !"_cp850;
inline constexpr std::string_view kDemasiadoAlto = "  ¡ NUMERO DEMASIADO ALTO !"_cp850;
inline constexpr std::string_view kNoHayDeclarantes = "¡ NO HAY DECLARANTES !"_cp850;

// ---- Print runs (the printer port and the text files for the viewer) ----
inline constexpr std::string_view kImpresoraNoPreparada = "¡ IMPRESORA NO PREPARADA !  (-) No Imprimir"_cp850;
inline constexpr std::string_view kFicheroEnUso = "¡ FICHERO EN USO POR OTRO USUARIO !  (-) No Imprimir"_cp850;
inline constexpr std::string_view kErrorAlImprimir = "¡ ERROR AL IMPRIMIR !"_cp850;
inline constexpr std::string_view kNoSePuedeCrearHead = "¡ NO SE PUEDE CREAR "_cp850;
inline constexpr std::string_view kNoSePuedeCrearTail = " !"_cp850;
// "¡ NO SE PUEDE CREAR <file> !": every output file the program cannot create.
inline std::string cannot_create(std::string_view file) {
  std::string text(kNoSePuedeCrearHead);
  text += file;
  text += kNoSePuedeCrearTail;
  return text;
}
inline constexpr std::string_view kNoSePuedeEjecutarHead = "¡ NO SE PUEDE EJECUTAR "_cp850;
// "¡ NO SE PUEDE EJECUTAR <program> !": the viewer of the settings could not be started.
inline std::string cannot_run(std::string_view program) {
  return std::string(kNoSePuedeEjecutarHead) + std::string(program) + " !";
}

// ---- Start-up: the settings file and the tables (the run cannot go on) ----
std::string missing_file(std::string_view file);         // "¡ FALTA EL FICHERO <file> !"
std::string damaged_settings(std::string_view file);     // "¡ EL FICHERO <file> ESTÁ DAÑADO !"
std::string cannot_save(std::string_view file);          // "¡ NO SE PUEDE GRABAR EL FICHERO <file> !"
std::string cannot_lock(std::string_view file);          // "¡ NO SE PUEDE BLOQUEAR EL FICHERO <file> !"
std::string missing_setting(std::string_view setting, std::string_view file);  // "¡ FALTA <setting> EN ..."
std::string invalid_setting(std::string_view setting);   // "¡ AJUSTE <setting> NO VÁLIDO !"
std::string damaged_table(std::string_view file);        // "¡ FICHERO <file> DAÑADO. NO PUEDE CONTINUAR !"
std::string table_error(std::string_view file);          // "¡ ERROR EN EL FICHERO <file>. NO PUEDE CONTINUAR !"
std::string index_error(std::string_view table);         // "¡ ERROR EN LOS ÍNDICES DE <table>. NO PUEDE ..."
std::string not_writable(std::string_view file);         // "¡ NO SE PUEDE ESCRIBIR EN <file>. NO PUEDE ..."

// ---- A member of a family without a person record ----
// `member` is the member's digit ("1" declarant, "2" spouse, "3" to "8" children).
std::string missing_declarant(char member);   // "¡ FALTA EL DECLARANTE n !"
std::string nothing_finished(char member);    // "¡ FALTA EL DECLARANTE n: NO SE HA ACABADO NINGUNA DECLARACION !"
std::string joint_not_prepared(char member);  // "¡ FALTA EL DECLARANTE n: NO SE PREPARA LA DECLARACION CONJUNTA !"

// ---- A new record refused before it is typed ----
// The words for a table that takes no appends (cut short): the message of the
// refusal, and the fault of an append refused anyway.
inline constexpr std::string_view kNoAdmiteAltas = "NO ADMITE ALTAS";
std::string no_appends(std::string_view file);  // "¡ <file> NO ADMITE ALTAS !"

// ---- Unexpected errors inside a screen ----
// "¡ ERROR EN LISTA15.DBF: DISCO LLENO ! " and the like: the file and the
// fault, the fault in the office's words where the system's cause is a common
// one (see fault_words()).
std::string error_in_file(std::string_view file, std::string_view fault);
// The words of a system error number for the message line: "DISCO LLENO",
// "ERROR DE LECTURA O ESCRITURA", "SIN PERMISO" ...; empty for 0.
std::string fault_words(int error_number);

}  // namespace msg

}  // namespace app

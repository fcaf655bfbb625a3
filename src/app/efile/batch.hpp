// The batch preparation of import files from the print menus of the main menu:
// option 2 (income tax, form 100) and option 3 (wealth tax, form 714, built on
// the same run in wealth_batch.hpp).
//
//   app::efile::ENTRAIMP(s);   // main menu "2"; returns after "-" in the menu
//
// The menu lists its options, all but the preparation for the tax agency's
// program shown "Desactivada" and refused by the prompt. A run of that option:
//   1. takes the run lock (one RENTEXTO record per form, one try; refused: the
//      form's "¡ HAY OTRO USUARIO IMPRIMIENDO ... ! " and back to the menu),
//      which also proves that no other run of the form is live: every mark of
//      the form left in the family table by a run that died is cleared first;
//   2. asks the range of family numbers (0-999, each with its note);
//   3. counts the declarations of the range (which records a family offers is
//      the form's rule). Each family offering one is tried once for its record
//      lock; a family whose lock fails or that is reserved ("R") is skipped, the
//      others get the form's mark in CARACTER (income: "I" first, wealth: "P"
//      second; the other character stays), written at once so that every
//      station's family prompt refuses them;
//   4. asks the quantity (0 to the count) and the erase answer, then
//      "¿ IMPRIMIR ?": "+" revises (marks cleared, range asked again), a
//      quantity of 0 goes back to the menu, "-" prepares nothing, " " prepares
//      the first `quantity` declarations in family order;
//   5. asks whether to mark the declarations written as printed and writes the
//      form's printed state on exactly the declarations whose file was written.
// The marks the run set are cleared on every way out (quantity 0, Revisar,
// the end of the run, and exceptions such as con::QuitProgram, which pass
// through). Showing the menu again releases the run lock.
//
// Income tax: a joint return (ELEDECLAR "C") is the family record alone,
// otherwise every member record of a family with ELEDECLAR "I" or "S"; a
// declaration qualifies when its RENIMPRES does not begin with "+" and its
// TIPDECLAR is "O" or "S". Each is prepared by IMPRCONT; the marking writes
// RENIMPRES "+ " ("+O" when MMEMHACI is "+") on "+", "- " on "-". A joint
// return whose family record names a person (CONYUCLA "+", HIJOnCLA "+")
// without a record in the family would be written without that person: the
// count passes it over (not counted, marked, prepared nor marked printed) with
// "¡ FALTA EL DECLARANTE n: NO SE PREPARA LA DECLARACION CONJUNTA !" and a key.
//
// State: the program-wide MOPCION, MNUMERO, MREGISLIS, MMENUDECLA, MDECLAEXT
// are set per declaration while the pass runs and reset afterwards.
//
// Errors: table errors pass through (after the marks are cleared); a file that
// cannot be written is reported by the envelope and left unmarked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/efile/income_file.hpp"
#include "app/shell/locks.hpp"
#include "app/shell/menus.hpp"
#include "app/shell/session.hpp"

namespace app::efile {

// The income-tax print menu, until "-".
void ENTRAIMP(Session& s);

// ---- The run shared by the forms -------------------------------------------------

// A record of the family table as a batch run sees it.
struct BatchRecord {
  std::uint32_t recno = 0;
  char digit = '0';     // DECLANUM
  std::string printed;  // the form's printed state (RENIMPRES, PATIMPRES)
  std::string tipdeclar, declanom;
};

// A family: its family record and its members' records.
struct BatchFamily {
  long number = 0;
  BatchRecord head;
  std::string eledeclar, caracter, declaext;
  // The persons the family record names as filing: "1", "2" when CONYUCLA is
  // "+", n + 2 for each HIJOnCLA "+" (MMENUDECLA without its "0").
  std::string named;
  // The person records the family record names, in record order (a record it
  // does not name is no member: left by a cover save that ended half way).
  std::vector<BatchRecord> members;
};

// The persons of the family (MMENUDECLA): "012" with a spouse's record, else
// "1"; then each child's digit in record order.
std::string person_list(const BatchFamily& f);
// The first person the family record names who has no record in the family;
// '\0' when every one has.
char missing_person(const BatchFamily& f);
// The declaration's name on the message line: the family number in 3
// positions + "/" + the record's digit + ".- " + its DECLANOM.
std::string declaration_name(const BatchFamily& f, const BatchRecord& r);

// What one form's batch run is made of.
struct BatchForm {
  std::string_view menu_title;           // row 3 of the menu
  std::span<const MenuLine> menu_lines;  // at column 17
  std::string_view option_keys;          // what the menu prompt accepts ("6-")
  std::string_view run_title;            // row 3 of the run
  MenuLock lock;                         // the run lock
  std::string_view from_caption;         // row 10, column 10
  std::string_view to_caption;           // row 11, column 10
  std::string_view nothing_in_range;     // the count found nothing
  int erase_row = 18;                    // "Borrar las anteriores"
  std::string_view printed_field;        // the declarations' printed state
  std::size_t mark_at = 0;               // the character of CARACTER holding the run's mark
  char mark = 'I';
  // The family's declarations still to prepare, in order (none: not counted).
  std::vector<BatchRecord> (*declarations)(const BatchFamily& f) = nullptr;
  // Prepares the declaration `r` of `f` (the program-wide family variables set).
  Written (*prepare)(Session& s, const BatchFamily& f, const BatchRecord& r, const PrepRun& run) = nullptr;
  // The form whose files `prepare` writes.
  const FormSpec& (*file_form)() = nullptr;
  // The printed state written at the marking: `printed` for the answer "+".
  std::string (*printed_state)(const Session& s, bool printed) = nullptr;
  // Why the count passes over a declaration of `f` that the family would offer
  // but that cannot be prepared whole (a message of row 23); empty when none is
  // passed over. nullptr: the form passes over none.
  std::string (*passed_over)(const BatchFamily& f) = nullptr;
};

// The print menu of `form`, until "-".
void run_print_menu(Session& s, const BatchForm& form);

}  // namespace app::efile

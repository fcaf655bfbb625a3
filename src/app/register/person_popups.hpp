// The complementary data of a person, edited in a window beside the cover
// pages: sex, birth, adoption, death, country of residence and change of
// address (F_ADICIO), with the hint of each field on the window's message bar
// (F_WEADIC).
//
// The person arrays belong to the entry of the cover data, which keeps them for
// both pages and loads and saves them from the family record; PersonArrays
// holds them under the program's array names, 1-based (element 0 a spare):
//   person p: 1 declarant, 2 spouse, 3 to 8 children 1 to 6, 9 to 12 other
//   relatives 1 to 4;
//   A_SEXO, A_PAIS, A_CAMB, A_PRIM, A_RECT, A_CERT, A_BORR   index p, 1 to 8
//   A_NACI                                                   index p, 1 to 12
//   A_ADOP, A_FALL                                           index p - 2, 1 to 10
//   A_NIVE                                                   relative n, 1 to 4
//
// Nothing here fails.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/shell/screen_table.hpp"
#include "app/shell/session.hpp"
#include "xbase/num/date.hpp"

namespace app {

struct PersonArrays {
  std::vector<std::string> A_SEXO = std::vector<std::string>(9, " ");    // "1" man, "2" woman
  std::vector<xb::Date> A_NACI = std::vector<xb::Date>(13);               // birth
  std::vector<std::string> A_PAIS = std::vector<std::string>(9, "   ");  // country of residence code
  std::vector<std::string> A_CAMB = std::vector<std::string>(9, " ");    // "+" change of address
  // Flags carried unchanged from the record to the record.
  std::vector<std::string> A_PRIM = std::vector<std::string>(9, " ");
  std::vector<std::string> A_RECT = std::vector<std::string>(9, " ");
  std::vector<std::string> A_CERT = std::vector<std::string>(9, " ");
  std::vector<std::string> A_BORR = std::vector<std::string>(9, "0");
  std::vector<xb::Date> A_ADOP = std::vector<xb::Date>(11);  // adoption
  std::vector<xb::Date> A_FALL = std::vector<xb::Date>(11);  // death
  std::vector<std::string> A_NIVE = std::vector<std::string>(5, " ");
};

// Person p (1 to 8) of the arrays emptied: sex, birth, country, change of
// address and the four flags (the deletion flag "0", stored blank).
void clear_person(PersonArrays& a, int p);

// The relationship code of an ascendant, who has no adoption date.
inline constexpr std::string_view kParentescoAscendiente = "5";

// The checks of the window's fields.
bool sexo_valid(std::string_view sexo);             // "1" or "2"
bool nacimiento_valid(const xb::Date& date);        // year 1884 to 2015
bool adopcion_valid(const xb::Date& date);          // empty, or year 1884 to 2015
bool fallecimiento_valid(const xb::Date& date);     // empty, or 01-01-2015 to 30-12-2015
bool cambio_valid(std::string_view cambio);         // " " or "+"

// F_WEADIC: the hint of a field of the window: row 23 cleared from column 37 to
// 77 and `text` written at column 39; the prompt line left of the window
// (columns 1 to 35) cleared as well, so that no part of the page's last hint
// stays beside the window. True.
bool F_WEADIC(Session& s, std::string_view text);

// F_ADICIO: the complementary-data window of person `p` (1 to 12) named `name`,
// whose relationship code is `parentesco` ("DEC" the declarant, "CON" the
// spouse). Nothing when the last key was Esc (or p is out of range). Otherwise a window from row 7,
// column 36 to row 24, column 78 titled " DATOS COMPLEMENTARIOS ", the name at
// row 10, column 38 in the frame colour, the labels at column 38 and the fields
// at column 67, read as one list in the date format "dd-mm-yyyy":
//   sex            row 12        p < 9
//   birth          row 13        always
//   adoption       row 14        p > 2 and not an ascendant
//   death          row 15        p > 2
//   country        row 14 + k    p < 9   (k = 2 when p > 2, else 0)
//   change         row 15 + k    p < 9
// Then the date format is "dd-mm-yy" again and the window closes, also when the
// screen's Esc handler ended the read. True.
bool F_ADICIO(Session& s, PersonArrays& a, int p, std::string_view name, std::string_view parentesco);

// The window's labels and fields for person p, for the layout check.
ScreenLayout person_window_layout(int p, std::string_view parentesco);

}  // namespace app

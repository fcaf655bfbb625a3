// Cover data, page 1: the tax period, the declarant, the family's address and
// tax codes, and the spouse; and ENTRACAR, the entry of the cover data that
// family-menu option "[1] Datos de Carátula" and the creation of a new family
// run.
//
// Inside the cover screens deleted records are visible, so that the person
// record of a spouse removed earlier is found and recalled when the spouse is
// entered again; ENTRACAR hides them again on every way out.
//
// A save of page 1 writes the family record (LISTA15, area 5) and the person
// records of the declarant (DECLANUM 1) and the spouse (DECLANUM 2), appending,
// recalling or marking deleted as the spouse code asks, and reopens finished
// returns whose person record is not yet prepared. Then page 2 runs. A new
// family's record is appended by its numbering with the page's data and a new
// family's states, which the saves of both pages keep (person_records.hpp);
// a family whose creation a station switched off cut short is completed by
// opening it and saving its page 1 again.
//
// Texts are code page 850 bytes. Errors: table errors pass through; Alt+C
// passes through as con::QuitProgram (deleted records are hidden again first).
#pragma once

#include <string_view>

#include "app/register/cover_data.hpp"
#include "app/shell/screen_table.hpp"
#include "app/shell/session.hpp"
#include "xbase/workarea/work_area.hpp"

namespace app {

// The entry of the cover data for the current family (MNUMERO 1 to 998) or a
// new one (MNUMERO 999). After a creation MNUMERO, MREGISLIS, MNOMBRE,
// MCOMUNIDAD, MCONYUCOM and MMENUDECLA describe the new family, reserved, with
// ELEDECLAR "0", RENIMPRES "- " and PATIMPRES "0 "; when nothing was created
// MNUMERO is 0.
void ENTRACAR(Session& s);

// Page 1 over the working copies `c`: loads them (new family: blank; else from
// the family record MREGISLIS), shows the page and runs its display and edit
// passes until the user saves, leaves or discards.
void DATOS1(Session& s, CoverData& c);

// Copies the family record (current in area 5) into `c` as page 1 loads it:
// the named fields with their stored codes checked, and the person arrays of
// persons 1 to 8 and relatives 1 to 4.
void load_page1(CoverData& c, xb::WorkArea& a);

// The page's caption and fields, for the layout check.
ScreenLayout cover_page1_layout();

// The check of the skip key on the declarant's row: "." is allowed only once
// the declarant has an identification number, a name and a region code.
bool declarant_complete(const CoverData& c);

}  // namespace app

// The wealth band of the section screens: the strip at rows 4-6 where an
// income item that comes from an asset gets its wealth class, the class's
// description fields and the asset's value (the same record is the asset in
// the wealth return), looks up the class table, or adopts an asset entered in
// the wealth return without an income section (a free wealth item).
//
// F_PATRI runs over the item store's work variables: it reads `MCLAVE` (menu
// code), `MTEXTO`, `MVALOR`, `MVALORANT`, `MELEMENTO`, `MELIMINA` and the
// Session's `MPASA`, and on acceptance sets `MCLAVE`, `MTEXTO` (the class's
// 70-character text, packed by the class's layout) and `MVALOR`. Esc sets
// `MPASA` "+" and the section screen skips the rest of the edit.
//
// Class prompt (row 5, column 15): two blanks for no class, "." for the class
// table, "+" to adopt a free item, or a class's menu code; then the class
// window with the class's fields on row 11 and the value at column 65 (Insert
// offers last year's value, "+" the calculator), and "¿ CORRECTO ?". Leaving
// the first field blank empties the band: the item then has no class, a blank
// text and value 0.
//
// A free wealth item is a record of the family and person whose APARTADO is
// two blanks and whose CLAVE is one of the wealth classes. The bank account
// "BA" and invoice lines "FA"/"FB" share that scope but are no assets, and are
// never listed nor taken. The free items are listed with a running number
// 1..n and chosen by it; an item of a new income item becomes that item at
// once (no append), one adopted into an existing item is deleted after its
// class, text, value and last year's value are written into the item (a
// station switched off in between leaves the asset held twice, never lost).
// The adoption is written at once, after the family's income return is
// reopened and its wealth return made pending, whatever its state: a later "-"
// at the section's confirmation does not undo it.
//
// Errors: table errors pass through. Locks are waited for without end.
#pragma once

#include <string>
#include <vector>

#include "app/income/item_store.hpp"
#include "app/shell/screen_table.hpp"
#include "app/shell/session.hpp"

namespace app::income {

// The whole band for the current item. True.
bool F_PATRI(Session& s, ItemWork& w);

// The adoption of a free wealth item for the current item, from the "+"
// answer of the class prompt. `w.MCLAVE` is the adopted item's class (menu
// code) when one was taken. True.
bool F_ASIGPATR(Session& s, ItemWork& w);

// The record numbers of the free wealth items of family `family`, person
// `person`, in index order (area 3, order 1 left selected).
std::vector<long> free_wealth_items(Session& s, const xb::Decimal& family, std::string_view person);

// The hints the band writes on row 23, for the layout check of the screens
// that offer it.
std::vector<PromptText> wealth_band_prompts();

// The answers the class prompt accepts, two characters each.
inline constexpr std::string_view kWealthBandAnswers = "  . + A B C1C2D E F1F2G1G2G3G4H1H2I J K L M N O P Q DE";

}  // namespace app::income

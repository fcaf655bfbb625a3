// The codes of the return-item table RENTA15 and the layouts of its texts: the
// income sections (menu code, stored APARTADO, screen, amounts used), the
// wealth classes (menu code, stored CLAVE, official code, slot, titles), how
// each one packs its pieces into the 70 characters of TEXTO, and the values the
// items keep in a form of their own (dates as day counts in the amounts, the
// whole-unit amounts of classes J and M inside the text).
//
// The entry screens, the calculation, the display and the form writers all read
// these tables, so they are plain data with small lookups. Codes are always two
// characters, a one-letter code followed by a blank ("A ", "C1"); a lookup given
// a one-letter code without its blank pads it, a longer text matches nothing.
//
// Texts (titles) are code page 850 bytes, as stored in the tables.
//
// Errors: nothing here throws. An unknown code finds nothing (nullptr, an empty
// title, slot 0) and the code functions hand it back unchanged.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "xbase/num/date.hpp"
#include "xbase/num/decimal.hpp"

namespace app {

// ---- Text layouts ------------------------------------------------------------------

// TEXTO C(70) of every item.
inline constexpr int kItemTextWidth = 70;

// What a piece of the text holds.
enum class PieceKind {
  kText,      // free text, taken in upper case
  kCode,      // a code: one of the characters in `format` (first character, when wider)
  kFlag,      // blank or "+" (`format` " +")
  kDate,      // a date written "dd-mm-yy" (`format`); blank digits for no date
  kEpigraph,  // an epigraph of the business-activity tax, "###.##" (`format`)
  kNumber,    // digits read as a number, written with the picture in `format` ("9.99")
  kNif,       // a tax identification number
  kUnits,     // an amount in whole units, right-aligned in 10 characters (units_text)
  kKept,      // no field on any screen: kept as loaded
};

// One piece of a text: its number as the screen splits the text, where it is
// stored and what it holds. Positions are 1-based within TEXTO.
struct TextPiece {
  int number;
  int pos;
  int width;
  PieceKind kind;
  std::string_view format;  // accepted characters or picture, as the kind says; else ""
  std::string_view what;    // a short meaning
};

// The pieces of a layout in piece order (piece 1 first). No two pieces overlap;
// a position that no piece covers is blank in a packed text.
using TextLayout = std::span<const TextPiece>;

// The pieces of a text (shorter than 70: blank beyond its end), one string per
// piece in piece order, each exactly its piece's width.
std::vector<std::string> split_by_layout(TextLayout layout, std::string_view texto);

// The 70 characters of the pieces put back at their positions, each piece padded
// or cut to its width; missing pieces are blank, pieces beyond the layout ignored,
// positions no piece covers blank. For a text whose uncovered positions are
// blank, pack_by_layout(split_by_layout(t)) is t again.
std::string pack_by_layout(TextLayout layout, const std::vector<std::string>& pieces);

// ---- Income sections ---------------------------------------------------------------

struct IncomeSection {
  std::string_view menu;    // the answer at the section menu
  std::string_view stored;  // APARTADO
  std::string_view screen;  // the screen that edits the items (MPROCE)
  int amounts;              // VALOR1 .. VALORn used; the others stay 0
  TextLayout text;          // piece 1 is the main text: blanking it deletes the item
};

// The answers the section menu accepts, two characters each: "- " leaves, the
// others are menu codes ("E5" appears twice, as the menu has always had it).
inline constexpr std::string_view kSectionMenuAnswers =
    "- A B1B2C E1E2E4E5E6F1F2F3F4E5G1G2G3G4I1I2I3I4M4M5ODDCDA";

// Every income section, in the order of the section menu.
std::span<const IncomeSection> income_sections();

// The section of a menu code / of a stored APARTADO; nullptr when there is none
// (the two blanks of a wealth-only record, "- ").
const IncomeSection* find_section_by_menu(std::string_view menu);
const IncomeSection* find_section(std::string_view stored);

// The pieces of an item's text by its section's layout (stored code). Section
// "A " keeps position 52, which no screen edits, as its piece 4, so that it
// survives a save. An unknown section splits into one piece of 70 characters.
std::vector<std::string> split_text(std::string_view section, std::string_view texto);

// The text of an item without wealth class packed from its pieces on saving:
// pack_by_layout of the section's layout, so that sections B, D1, D2 and
// D5, whose piece numbers do not follow their positions, land where they belong
// ("B ": piece 3 + piece 1 + piece 2 + " " + piece 4; "D1"/"D2": pieces 1, 2, 3,
// 6, 5, 4, 7; "D5": pieces 1, 14, 12, 13, 2 to 11). In "B " tenure and use
// (piece 3) become two blanks when the cadastral reference (piece 1) is blank, so
// that the text begins with a blank and the item is deleted; position 60 is
// always blank. An unknown section: the pieces joined in order, cut or padded to
// 70.
//
// An item with a wealth class keeps the class's layout instead: its text comes
// whole from the wealth band and is stored as it is (section "B " lays its piece
// 4 over positions 61-70), never re-packed by the section's layout.
std::string pack_text(std::string_view section, const std::vector<std::string>& pieces);

// ---- Wealth classes ------------------------------------------------------------------

inline constexpr int kWealthSlots = 24;

struct WealthClass {
  std::string_view menu;          // the letter of the official form, as the user types it
  std::string_view stored;        // CLAVE
  std::string_view official;      // shown on the class screen and the wealth-tax display
  int slot;                       // 1-24: the class's slot of A_CLAVE and A_LIQUIPAT
  std::string_view title;         // F_TITULPAT "1"
  std::string_view column_title;  // F_TITULPAT "2" ("" for none)
  std::string_view page;          // the screen-text page of the class's frame ("a ", "e " ...)
  int first_piece;                // the piece of the grid's first column: blank empties the item
  TextLayout text;
};

// Every wealth class in the order of the class table (H2 before H1; slot 24 is
// H1's). "DC", the complementary data, is no class: it has no items.
std::span<const WealthClass> wealth_classes();

// The class of a stored code / of a menu code; nullptr when it is no class
// ("  ", "DC", "BA", "FA", "FB" ...).
const WealthClass* find_wealth_class(std::string_view stored);
const WealthClass* find_wealth_class_by_menu(std::string_view menu);

// F_ADAPPA: the stored code of a class's menu code ("D " -> "C3", "M " -> "K ");
// any other code ("A ", "C1", "DE", "DC", "  ", "**" ...) comes back unchanged.
std::string F_ADAPPA(std::string_view menu);
// F_DEVUPA: the menu code of a stored class code ("K " -> "M "); any other code
// comes back unchanged.
std::string F_DEVUPA(std::string_view stored);

// F_TITULPAT: of a stored class code, `what` "1" the title, "2" the column title,
// "3" the official code. Empty for a code that is no class, and for any other
// `what` (no caller asks for one).
std::string_view F_TITULPAT(std::string_view stored, std::string_view what);

// The slot (1-24) of a stored class code, by its place in
// "A B C1C2C3D E1E2F1F2F3F4F5G H I J K L M N O DEF6"; 0 for a code that is no
// class: two blanks, "DC", the bank account "BA", the invoice lines "FA", "FB".
int wealth_class_slot(std::string_view stored);
bool is_wealth_class(std::string_view stored);

// ---- Special lines of the item table -------------------------------------------------

// Records with APARTADO two blanks recognised by CLAVE; no wealth class.
inline constexpr std::string_view kNoCode = "  ";
inline constexpr std::string_view kBankAccountLine = "BA";
inline constexpr std::string_view kInvoiceLine = "FA";
inline constexpr std::string_view kInvoicePayableLine = "FB";

// ---- Values kept in a form of their own ----------------------------------------------

// A date stored in an amount: the days from 1 January 2015, the day after the
// period's base date MRENPERINI (31-12-2014): 01-01-2015 is 0, 31-12-2015 is 364.
// The empty date counts as day 0 of the calendar, as in any date difference.
xb::Decimal date_to_amount(xb::Date date);
// The date of a stored day count (its whole part).
xb::Date amount_to_date(const xb::Decimal& amount);

// The amounts of classes J ("H ", positions 42-51) and M ("K ", 47-56) inside the
// text: rounded to whole units, halves away from zero, right-aligned in 10
// characters (1,234.56 -> six blanks and "1235"). `blank_when_zero`: an amount of
// 0 becomes 10 blanks (the wealth grid's save; the band writes "0").
inline constexpr int kUnitsWidth = 10;
std::string units_text(const xb::Decimal& amount, bool blank_when_zero = false);
// The number those 10 characters hold (VAL: blanks are 0).
xb::Decimal units_value(std::string_view text);

}  // namespace app

// The ten-row grid of the wealth entry: the assets or debts of one class of one
// person, one item per screen row (rows 8 to 17), as many items as needed (the
// grid scrolls). Each row holds the text pieces of the class's layout and the
// value at column 65. The grid is one editor driven by the class's row layout
// (grid_row_layout): which piece stands at which column, the codes it accepts,
// the hint it shows and whether it is an amount.
//
// The grid keeps its items in memory while the user works: F_BUSCAPAT loads the
// class, F_DATOSPAT edits the items, F_TRASPASA writes them back once the user
// accepts (nothing is written before). Items linked to an income section show
// their section and item number in the footer and, emptied in the grid, keep
// their income part (only the wealth class goes).
//
// Keys of a row: on the row's first field "-" leaves the grid, Down and Up move
// one row, PgDn and PgUp one page (the grid-key protocol below); a blank first
// field empties the item; on the value "+" opens the calculator and Insert
// recalls last year's value. Esc leaves the grid and the caller throws the
// class's changes away.
//
// Texts are code page 850 bytes. Errors: table errors pass through; Alt+C as
// con::QuitProgram.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/data/item_codes.hpp"
#include "app/shell/screen_table.hpp"
#include "app/shell/session.hpp"
#include "console/keys.hpp"
#include "console/screen.hpp"
#include "xbase/num/decimal.hpp"

namespace app::wealth {

// ---- The grid-key protocol ------------------------------------------------------------
//
// While the first field of a grid row is active, the grid's keys are bound to
// F_SETKEY (bind_keys of the shell): the key is recorded in M_ULTIMA_T and the
// field accepts its value with an Enter, so that its check decides (a refused
// code keeps the cursor in the field and forgets the key).

// The keys of the wealth grid: "-" leaves, Down, Up, PgDn, PgUp move.
inline constexpr int kWealthGridKeys[] = {'-', con::key::kDown, con::key::kUp, con::key::kPgDn, con::key::kPgUp};

// ---- Row layouts --------------------------------------------------------------------

// One field of a grid row.
struct GridColumn {
  int col;                  // screen column
  int piece;                // the piece of the class's text layout it edits
  std::string_view accept;  // accepted one-character codes; "" any
  std::string_view hint;    // shown on row 23 when the field is entered
  bool amount = false;      // a whole-unit amount kept in the text (classes J and M)
};

struct GridRowLayout {
  std::vector<GridColumn> columns;  // the first is the row's first field
  int first_piece = 1;              // the piece whose blank value empties the item
};

// The row layout of a stored class code ("A " ... "DE"); nullptr for a code
// that is no class.
const GridRowLayout* grid_row_layout(std::string_view stored);

inline constexpr int kGridFirstRow = 8;
inline constexpr int kGridRows = 10;
inline constexpr int kValueCol = 65;
inline constexpr int kFooterRow = 19;
inline constexpr std::string_view kValuePicture = "99,999,999.99";
inline constexpr std::string_view kWideValuePicture = "999999,999.99";

// ---- The grid's items and state -------------------------------------------------------

struct GridItem {
  long A_REGI = 0;                 // record number, 0 for a row added in the grid
  std::vector<std::string> A_VAR;  // the text pieces in piece order (amount pieces unused)
  xb::Decimal A_UNITS;             // the amount piece of classes J and M
  xb::Decimal A_VALO;              // VALOR
  std::string A_CLAV = "  ";       // the class, two blanks once the row is emptied
  long A_ELEM = 0;                 // ELEMENTO
  std::string A_APAR = "  ";       // APARTADO (two blanks: no income section)
  xb::Decimal A_VALOR_AN;          // VALORANT
  // As loaded, for the check before the record is written again.
  xb::Decimal loaded_family;
  long loaded_person = 0;
  std::string loaded_class;
};

struct WealthGrid {
  const WealthClass* cls = nullptr;
  const GridRowLayout* row = nullptr;
  std::string MCLAVE;   // the stored class
  std::string MAMBITO;  // family in 3 characters + person + class
  xb::Decimal family;   // RENTANUM
  long person = 0;      // DECLANUM
  int M_LIN = kGridFirstRow - 1;
  int M_POS = 1;                       // grid row 1-10 of the current item
  long M_NUM = 1;                      // the current item, 1-based
  std::vector<GridItem> items;         // M_LEN = items.size()
  std::vector<std::string> M_VACIVAR;  // the pieces of an empty item
  con::SavedArea M_LINPATRI;           // the blank image of a grid row
  con::SavedArea M_LINPIEPA;           // the footer row
  xb::Decimal MTOTAL;

  long M_LEN() const { return static_cast<long>(items.size()); }
};

// A grid for stored class `stored` (a class: grid_row_layout not null) of
// person `person` of family `family`; empty.
WealthGrid make_grid(std::string_view stored, const xb::Decimal& family, long person);

// Saves row 8 (the blank grid row) and row 19 (the footer) of the class page on
// the screen.
void save_grid_frame(Session& s, WealthGrid& g);

// Loads the class scope g.MAMBITO (order 3 of the item table): the items,
// MTOTAL and the empty-item templates; MPASA "-" and one empty item when the
// class has none. True.
bool F_BUSCAPAT(Session& s, WealthGrid& g);

// Draws grid rows `first_row` to `last_row` from item `first_item`. True.
bool F_SAYPATRI(Session& s, const WealthGrid& g, int first_row, int last_row, long first_item);

// Sum of the values, each taken to the cent.
xb::Decimal grid_total(const WealthGrid& g);
// MTOTAL at row 19, column 65 ("999999,999.99" above 9,999,999.99).
void show_grid_total(Session& s, const WealthGrid& g);

// Edits the items until "-" (true) or Esc (false).
bool F_DATOSPAT(Session& s, WealthGrid& g);

// Adds an empty item at the end.
void F_MASPATRI(WealthGrid& g);
// Empties item `n` (1-based) when its first piece is blank: true then.
bool F_ANULAPAT(WealthGrid& g, long n);

// The text of an item as stored: the pieces at their positions, the amount of
// classes J and M in whole units (10 blanks for 0).
std::string item_text(const WealthGrid& g, const GridItem& item);

// Whether writing the items back appends records: a row added in the grid and
// not emptied. The caller asks the item table first (appends_refused).
bool adds_records(const WealthGrid& g);

// Whether writing the items back changes the text of an item that is also an
// income item (an income section): the income return is computed from that
// text, and its caller reopens it first. An emptied item keeps its text (only
// its wealth class goes). Moves the item table (area 3) without selecting it.
bool rewrites_income_text(Session& s, const WealthGrid& g);

// Writes the items back: added rows appended first, then loaded rows rewritten
// and emptied rows deleted (or, linked to an income item, left without class).
// A loaded record that no longer has the family, person, class and income
// section seen at load is left alone, with "¡ REGISTRO CAMBIADO !". True.
bool F_TRASPASA(Session& s, WealthGrid& g);

// The first grid row (row 8) and the value of every class page, for the
// layout check.
std::vector<ScreenLayout> wealth_grid_layouts();

}  // namespace app::wealth

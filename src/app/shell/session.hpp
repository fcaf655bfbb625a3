// One running program (one workstation): its console, input-field editor and
// window stack, its numbered work areas, its data directory, the settings
// (`MMEM*`) and the program-wide variables and result arrays. Every function of
// the program receives the Session by reference; there are no mutable globals.
//
// Names: every variable the program shares keeps its own name as a member
// (`s.MNUMERO`, `s.A_LIQUI[220]`). Conventions of the members:
//   - texts are std::string of code page 850 bytes;
//   - numbers (amounts, rates, counters, family numbers) are xb::Decimal;
//     record numbers are long; screen rows and key codes are int;
//   - dates are xb::Date (the empty date is day 0);
//   - arrays are 1-based: element 0 is a spare that nobody reads, so an array of
//     n slots is a vector of n + 1 elements and `A_LIQUI[220]` is its last slot.
//
// Settings (`MMEM*`) are plain members too; settings.hpp has their name table
// (for saving and restoring the settings file) and the restore and save.
//
// Two Sessions in one process behave like two workstations on one directory:
// each opens its own file descriptions, so their locks conflict.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "app/data/result_slots.hpp"
#include "app/data/tax_parameters.hpp"
#include "console/console.hpp"
#include "console/field_editor.hpp"
#include "console/screen.hpp"
#include "console/window_stack.hpp"
#include "xbase/mem/mem_vars.hpp"
#include "xbase/num/date.hpp"
#include "xbase/num/decimal.hpp"
#include "xbase/workarea/work_areas.hpp"

namespace app {

struct Dispatch;  // menus.hpp

// A 1-based array of `slots` numbers, all 0 (one spare element in front).
inline std::vector<xb::Decimal> zero_slots(std::size_t slots) {
  return std::vector<xb::Decimal>(slots + 1, xb::Decimal(0));
}

// The double-line box string of the frames (corners and sides, clockwise from
// the top-left corner), in code page 850: "╔═╗║╝═╚║".
inline const std::string kMarcoDoble = "\xC9\xCD\xBB\xBA\xBC\xCD\xC8\xBA";

class Session {
 public:
  // A program on `console` whose data directory (the "current directory" of
  // the system: tables, settings file, outputs) is `data_dir`. Every variable
  // below gets its initial value; the settings get their defaults (the restore
  // from the settings file is restore_settings() in settings.hpp); MFECHA and
  // `today` are today's date.
  Session(con::Console& console, std::filesystem::path data_dir);
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // ---- The machinery of the running program ----
  con::Console& console;
  con::FieldEditor editor;  // the input fields (GET/READ), confirm mode
  // The window stack `A_VENTANA`: each element the saved screen rectangle of an
  // open pop-up window, with its coordinates (what `A_MARCO` holds).
  con::WindowStack A_VENTANA;
  xb::WorkAreas areas;        // the numbered work areas and the selected one
  std::filesystem::path dir;  // the data directory
  // The folder that stands for the root of the drive in the system's drive-root
  // paths ("\AEAT\100\", "\RENTA14\"): the data directory unless the command
  // line or the environment names another (main.cpp). Empty: `dir`.
  std::filesystem::path unidad;
  // What the menus call by name (the subsystems' entry functions), set by the
  // program library above every subsystem; none: every option is "not available".
  const Dispatch* dispatch = nullptr;

  // The path of a file of the data directory (names as the system spells them).
  std::filesystem::path file(const std::string& name) const { return dir / name; }

  // ---- Settings (saved in RENMEMOR.MEM) ----
  // Flags are one character, "+" yes and "-" no. Values are the defaults given
  // before the restore; those marked "(file)" have none and must come from the
  // settings file.
  std::string MMEMIMPWIN = "+";  // "+" outputs to a text file shown by the viewer; "-" printer port
  std::string MMEMDIRWIN;        // viewer command, 39 characters (constructor)
  std::string MMEMIMPRE = "+";   // "+" check the printer is ready before printing
  xb::Decimal MMEMPAGINA = 72;   // (file) printer page length in lines, 72 or 66
  std::string MMEMAVISO;         // (file) the bell: "\a" or empty
  std::string MMEMCONFIR;        // (file) "+" confirm-entry mode
  xb::Decimal MMEMCURSOR = 1;    // (file) cursor shape 1 to 4
  std::string MMEMCOLOR = "-";   // "+" colour mode (forced "-" without colour)
  std::string MMEMFACTUR = "-";  // "+" offer an invoice when a return is finished
  std::string MMEMREFER = "+";   // "+" print the file name on a prepared return
  std::string MMEMSOLO1 = "-";   // "+" one declaration per preparation run
  std::string MMEMCOPIA = "-";   // "+" print a copy in the direct preparation
  std::string MMEMLENGU = "E";   // language of the forms: E, C, G, V
  std::string MMEMDOS = "+";     // "-" commit all tables after each save
  std::string MMEMHACI = " ";    // "+" the printed mark of a return keeps its class
  // The tax identification number of the program's maker, written in the
  // import files' auxiliary block (9 characters; on no screen, supplied by the
  // settings template; blanks when absent).
  std::string MMEMNIFSOF = std::string(9, ' ');
  // How this station reads the tables and indexes of the data folder: "A" through
  // read-only mappings where the folder's file system keeps them in step with the
  // other stations' writes (a local disk), with read calls elsewhere: on a network
  // folder only read calls keep every station in step; "S" always through
  // mappings, for a local folder the automatic check does not recognise; "N" with
  // read calls only, to rule mappings out. Any other value is taken as "A".
  // Put in force at each restore, before any table is opened (settings.hpp).
  std::string MMEMMAPEO = "A";
  std::string MMEMDISTRI;        // (file) free text line of the title screen
  std::string MMEMDIRANT;        // (file) last year's folder (forced "RENTA14")
  std::string MMEMIMPOR = "-";   // (file) "+" when an import text file exists (forced)
  std::string MMEMABANDO = "+";  // "-" at the end of the run
  std::string MMEMLINEA1, MMEMLINEA2, MMEMLINEA3, MMEMLINEA4, MMEMLINEA5, MMEMLINEA6;  // (file) letterhead
  std::string MMEMLUGAR;         // (file) place of issue
  std::string MMEMCABFAC;        // (file) "+" letterhead on invoices and receipts
  std::string MMEMCABE;          // (file) "+" letterhead on circulars
  xb::Decimal MMEMIVA;           // (file) IVA percent
  xb::Decimal MMEMRET;           // (file) IRPF retention percent
  xb::Decimal MMEMNUMERO;        // (file) number of the last invoice issued
  xb::Date MMEMFECHA;            // (file) date of the last invoice issued
  // Page lists of the prepared returns (2-character codes), forced at every start.
  std::string MMEM1BLO1, MMEM2BLO1, MMEM2BLO2, MMEM3BLO1, MMEM3BLO2, MMEMSIM, MMEMSIMPEG;
  std::string MMEM1PAT1, MMEM2PAT1, MMEM2PAT2, MMEM3PAT1;

  // Bookkeeping of the settings file (settings.cpp): `MMEM*` variables of the
  // file that the program does not know (kept and saved again), and the values
  // of the known settings as this workstation last read or wrote them (a save
  // replaces in the file only the settings changed since).
  xb::MemVars settings_unknown;
  xb::MemVars settings_as_read;

  // ---- Identity ----
  std::string MVERSION = "QUIRMEDA";   // product name
  std::string MTITULVER = "ZULTITUL";  // name of the title-screen function

  // ---- Screen and dialogue ----
  std::string MOPCION = " ";     // last one-key answer; "-" leave
  std::string MMENU;             // allowed keys of the current menu
  std::string MMENSAJE;          // text appended to the prompt on row 23
  con::SavedArea MPANTAMENU;     // saved screen of rows 0 to 24 (the main frame)
  std::string MMARCO = kMarcoDoble;         // box string
  std::string MBORRAR = std::string(9, ' ');  // clearing box string
  xb::Date MFECHA;               // work date (today at start; never saved)
  // Today's date from the clock at start: the year nearest to it is what a
  // two-digit year means in the dates of documents made now (input_fields.hpp).
  // Tests fix it.
  xb::Date today;
  xb::Decimal MLONG = 72;        // printer page length (copy of MMEMPAGINA)
  xb::Decimal MCURSOR = 1;       // cursor shape (copy of MMEMCURSOR)

  // ---- Shared by the entry screens, the input-field functions and the displays ----
  // (created by their first user in the system, seen by every callee: kept here)
  std::string MPASA = " ";       // pass of an entry screen: " " summary, "-" edit, "+" display only
  std::string M_SALTO = "-";     // "+" after the skip key "."
  int M_ULTIMA_T = 0;            // key code of the last operator key (calculator, grids)
  int MLIN = 0;                  // row of the last line written by a display
  // The return display and its print runs (app/display/output_route.hpp, form_writer.hpp).
  int MCOL = 0;                  // current output column of the page writers
  int MLINMAX = 10;              // lines per screen (10) or per sheet (MLONG - 10) of the wealth display
  int MPAGCOMP = 1;              // sheets of the current form page
  int MPAGACTU = 1;              // the sheet being written (1 the first)
  std::string MCORTAR = "NO";    // "SI" when the user stopped the display at a pause (End), else "NO"
  std::string MCCOMMAND;         // the command line the viewer was started with

  // ---- Current family ----
  xb::Decimal MNUMERO = 0;       // 1 to 998; 0 none; 999 while a new family is created
  std::string MNOMBRE = std::string(35, ' ');  // name of the family's declarant
  std::string MMENUDECLA = " ";  // persons that file: "1" or "012", then "3" to "8"
  long MREGISLIS = 0;            // record number of the family record in LISTA15
  long MREGIS = 0;               // record number of the first item of the current scope
  xb::Decimal MCOMUNIDAD = 0;    // region code of the family
  xb::Decimal MCONYUCOM = 0;     // region code of the spouse
  std::string MDECLAEXT = " ";   // wealth-tax obligation code of the current person
  xb::Decimal MPART = 1;         // share of an item held in common: 1 or 0.50
  // Set by the callers of the calculation before it runs, changed by it.
  std::string MCLADEC = "O";     // class of the income-tax return: "O" ordinary, "S" simplified
  std::string MOBLDEC = "-";     // "+" when the return must be filed
  xb::Decimal MCATALAN = 0;      // community code for the wealth tax (0 outside 1-17)

  // ---- Tax-year constants (data/tax_parameters.hpp) ----
  xb::Date MRENPERINI = tax_year::period_start_eve();
  xb::Date MRENPERFIN = tax_year::period_end();
  xb::Decimal MPATOBLBIE = tax_year::kWealthFilingThreshold;
  xb::Decimal MPATDEDGEN = tax_year::kWealthGeneralExemption;

  // ---- Result arrays (1-based; the slots by name in data/result_slots.hpp) ----
  std::vector<xb::Decimal> A_LIQUI = zero_slots(slot::kCount);
  std::vector<xb::Decimal> A_LIQUIPAT = zero_slots(wealth_slot::kCount);
  std::vector<xb::Decimal> A_FAMI = zero_slots(7);
  std::vector<xb::Decimal> A_APARTADO = zero_slots(38);
  std::vector<xb::Decimal> A_CLAVE = zero_slots(wealth_slot::kCount);
  std::vector<xb::Decimal> A_PAGINA = zero_slots(20);
  std::vector<xb::Decimal> A_PAGINAPA = zero_slots(10);
  std::vector<xb::Decimal> A_DED_SDO = zero_slots(63);
  std::vector<xb::Decimal> A_DED_APL = zero_slots(63);
  std::vector<xb::Decimal> A_OD_BASE = zero_slots(45);
  std::vector<xb::Decimal> A_DC = zero_slots(30);
  // Per-member arrays, sized by the calculation for each declaration.
  std::vector<xb::Decimal> A_TRA_REG, A_PRO, A_EMP, A_PLAN, A_DEDU;
  std::vector<xb::Decimal> A_PLAN0, A_PLAN1, A_PLAN2, A_PLAN3, A_PLAN4, A_PLAN5, A_PLAN6,
      A_PLAN7, A_PLAN8, A_PLAN9, A_PLAND;

  // ---- Result variables of the calculation (all 0 at start) ----
  xb::Decimal MTIPMEDA, MTIPMEDB, MTIPMEDC;
  xb::Decimal MTOTBIE, MBASIMP, MDEDGEN, MBASLIQ, MCUOINT, MCUOEXT, MPOREXT, MDEDEXT, MBASCEU,
      MPORCEU, MDEDCEU, MDEDLIM, MDEDEFE, MCUOEFE, MCUOIRP, MPARINT, MSUMCUO, MLIMIRP, MDEDEXC,
      MCUOING, MTIPMED, MPATGENER, MPATDIVIR, MCUOMIN, MBIENCAT, MBIENVAL, MBIENEXTR, MBASAHORRO,
      MCUOAHORRO, MCUOBONIF;
  xb::Decimal MSUMVIVHAB, MSUMVIVEXE;  // the habitual dwelling's value and its exempt part
};

// The members who file a return of their own: the digits 1 to 8 of `menudecla`
// (MMENUDECLA), without the "0" of the couple's joint return.
std::string filing_members(std::string_view menudecla);

}  // namespace app

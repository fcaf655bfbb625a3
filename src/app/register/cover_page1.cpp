// Cover page 1 as four field groups (the period, the declarant, the address,
// the spouse) run by the screen-table runner, loaded and saved through the
// cover bindings, the person records taken, appended or recalled under their
// locks; and ENTRACAR, which runs both pages with deleted records visible.
#include "app/register/cover_page1.hpp"

#include <string>
#include <string_view>

#include "app/register/code_tables.hpp"
#include "app/register/cover_bindings.hpp"
#include "app/register/cover_page2.hpp"
#include "app/register/person_records.hpp"
#include "app/register/family_select.hpp"
#include "app/register/nif.hpp"
#include "app/register/person_popups.hpp"
#include "app/shell/captions.hpp"
#include "app/shell/family_records.hpp"
#include "app/shell/input_fields.hpp"
#include "app/shell/locks.hpp"
#include "app/shell/screen_table.hpp"
#include "app/shell/tables.hpp"
#include "app/shell/toolkit.hpp"
#include "console/keys.hpp"
#include "xbase/cp850/cp850.hpp"
#include "xbase/num/strings.hpp"
#include "xbase/workarea/deleted_visible.hpp"

namespace app {

using namespace xb::cp850::literals;

namespace {

const std::string kHintDis = "Disminuido: [1] >=33% y <65% /[2] Como 1 desplaz.asistido /[3] >=65%+Judic.";
const std::string kHintCeu = xb::cp850::text("Residente en Ceuta/Melilla : [1] <5 años /[2] >=5 años"_cp850);
const std::string kHintComun = xb::cp850::text("Código Comunidad Autónoma : 1 a 13 y 16 a 20"_cp850);
const std::string kHintRegimen = "[ ]Soltero /[G]C.Gananc. /[S]C.Sep.Bienes /[3]Viudo /[4]Separado-Divorc.";
const std::string kHintExt = "Obliga.Patrimo.: [1] No Resid.Real /[2] No Resid.Personal /[3] Resid.Real";
const std::string kHintAsi = xb::cp850::text("Asignación Tribut.: [1] I.Católica /[2] Fin social /[3] Ambas /[4] Ninguna"_cp850);
const std::string kHintNif = xb::cp850::text(". Cálculo Automático del N.I.F."_cp850);
const std::string kHintConyuCla = xb::cp850::text(" /[+] Cónyuge /[-] No residente sin IRPF"_cp850);
const std::string kHintVia = xb::cp850::text("Tipo nuevo de vía / [.] Salto"_cp850);

using C = CoverData;
using F = FieldSpec<C>;

bool blank(std::string_view value) { return xb::rtrim(value).empty(); }

// The skip key refused: the bell, and the cursor stays in the field.
bool refuse_skip(Session& s) {
  ring_bell(s);
  return true;
}

const std::string kBangs10(10, '!');
const std::string kBangs35(35, '!');

// Group 1: the last day of the tax period, in 2015 and not before its first.
const Group<C>& period_group() {
  static const Group<C> g{{
      F{5, 20, member("MPERIODO", &C::MPERIODO), "", hint(0),
        {date_window(xb::Date::from_ymd(2015, 1, 1), tax_year::period_end(), false)}},
  }};
  return g;
}

// Group 2: the declarant. PgDn and PgUp ring while the identification number
// is blank; the skip key is refused until the declarant is complete.
const Group<C>& declarant_group() {
  static const Group<C> g{
      {
          F{11, 4, member("MDECLACLA", &C::MDECLACLA), "#", hint(3, " /[.] Salto /[+] Perceptor Rentas"),
            {one_of("+")}, {}, {},
            [](Session& s, const C& c) {
              if (!declarant_complete(c)) set_key(s, '.', refuse_skip);
            }},
          F{11, 7, member("MDECLADNI", &C::MDECLADNI), kBangs10, hint(3, kHintNif), {required(), nif()}},
          F{11, 18, member("MDECLANOM", &C::MDECLANOM), kBangs35, hint(3), {required()}},
          F{11, 57, member("MDECLADIS", &C::MDECLADIS), "#", hint(1, kHintDis), {one_of(" 123")}},
          F{11, 62, member("MDECLACEU", &C::MDECLACEU), "#", hint(1, kHintCeu), {one_of(" 12")}},
          F{11, 68, member("MCOMUNFAM", &C::MCOMUNFAM), "99", hint(1, kHintComun), {region_code()}, region_table()},
          F{11, 74, member("MREGIMMAT", &C::MREGIMMAT), "!", hint(1, kHintRegimen), {one_of(" GS34")}},
      },
      1};
  return g;
}

// Group 3: the address and the tax codes.
const Group<C>& address_group() {
  static const Group<C> g{{
      F{14, 2, member("MCODIGVIA", &C::MCODIGVIA), "!!!!!", hint(1, kHintVia)},
      F{14, 9, member("MNOMBRVIA", &C::MNOMBRVIA), std::string(29, '!'), hint(0)},
      F{14, 40, member("MNUMERVIA", &C::MNUMERVIA), "!!!!!!!", no_hint()},
      F{14, 49, member("MESCALVIA", &C::MESCALVIA), "!!", no_hint()},
      F{14, 55, member("MPISOVIA", &C::MPISOVIA), "!!", no_hint()},
      F{14, 61, member("MPUERTVIA", &C::MPUERTVIA), "!!", no_hint()},
      F{14, 66, member("MTELEFONO", &C::MTELEFONO), kBangs10, no_hint()},
      F{16, 4, member("MCODIGPOS", &C::MCODIGPOS), "99999", no_hint()},
      F{16, 12, member("MMUNIC", &C::MMUNIC), std::string(18, '!'), no_hint()},
      F{16, 32, member("MPROVI", &C::MPROVI), std::string(18, '!'), hint(0)},
      F{16, 55, member("MDECLAEXT", &C::MDECLAEXT), "#", hint(1, kHintExt), {one_of(" 123")}},
      F{16, 68, member("MDECLAASI", &C::MDECLAASI), "#", hint(1, kHintAsi), {one_of(" 1234")}},
  }};
  return g;
}

// Group 4: the spouse; a blank code ends the row. PgDn and PgUp ring while the
// code is blank. A non-resident spouse without income tax ("-") may have no
// identification number.
const Group<C>& spouse_group() {
  static const Group<C> g{
      {
          F{20, 4, member("MCONYUCLA", &C::MCONYUCLA), "#", hint(2, kHintConyuCla),
            {blank_ends_row(7), one_of(" +-")}},
          F{20, 7, member("MCONYUDNI", &C::MCONYUDNI), kBangs10, hint(3, kHintNif),
            {Rule<C>(required(), [](const C& c) { return c.MCONYUCLA != "-"; }), nif()}},
          F{20, 18, member("MCONYUNOM", &C::MCONYUNOM), kBangs35, hint(3), {required()}},
          F{20, 57, member("MCONYUDIS", &C::MCONYUDIS), "#", hint(1, kHintDis), {one_of(" 123")}},
          F{20, 62, member("MCONYUCEU", &C::MCONYUCEU), "#", hint(1, kHintCeu), {one_of(" 12")}},
          F{20, 68, member("MCOMUNCON", &C::MCOMUNCON), "99", hint(1, kHintComun), {region_code()}, region_table()},
      },
      0};
  return g;
}

// One pass over the page; false when it ended by Esc.
bool page_pass(Session& s, CoverData& c, bool edit) {
  set_key(s, con::key::kEsc, F_ESCAREN);
  clear_message_line(s);

  if (run_group(s, c, period_group(), edit)) return false;
  if (edit && c.MCOMUNCON.is_zero()) c.MCOMUNCON = c.MCOMUNFAM;

  if (run_group(s, c, declarant_group(), edit)) return false;
  if (c.MDECLACLA != "+") {
    c.MDECLACLA = "+";
    s.console.screen().say(11, 4, c.MDECLACLA);
  }
  if (edit) {
    F_ADICIO(s, c, 1, c.MDECLANOM, "DEC");
    if (s.console.last_key() == con::key::kEsc) return false;
  }

  if (run_group(s, c, address_group(), edit)) return false;

  if (run_group(s, c, spouse_group(), edit)) return false;
  if (c.MCONYUCLA != " " && c.MCONYUCLA != "+" && c.MCONYUCLA != "-") {
    c.MCONYUCLA = blank(c.MCONYUNOM) ? " " : "+";
    s.console.screen().say(20, 4, c.MCONYUCLA);
    s.MPASA = "-";
  }
  if (edit && (c.MCONYUCLA == "+" || c.MCONYUCLA == "-")) {
    F_ADICIO(s, c, 2, c.MCONYUNOM, "CON");
    if (s.console.last_key() == con::key::kEsc) return false;
  }
  return true;
}

// The spouse's copies and person 2 emptied (no spouse).
void clear_spouse(CoverData& c) {
  c.MCONYUDNI = std::string(10, ' ');
  c.MCONYUNOM = std::string(35, ' ');
  c.MCONYUANO = 0;
  c.MCONYUDIS = " ";
  c.MCONYUCEU = " ";
  clear_person(c, 2);
}

// What the save of page 1 came to.
enum class Page1Save {
  kSaved,
  kNotNumbered,  // a new family given up at its numbering: nothing written
  kRefused,      // the person records it adds refused: nothing written
};

// What page 1 writes into the family record; for a new family also its
// states: income and wealth data not activated, the return not printed.
void write_family(const CoverData& c, xb::WorkArea& f, bool created) {
  family_page1().save(c, f);
  family_persons_1_2().save(c, f);
  f.set_number("DIAS", xb::Decimal(c.MPERIODO - c.MINICIO + 1));
  if (created) {
    f.set_text("ELEDECLAR", "0");
    f.set_text("RENIMPRES", "- ");
    f.set_text("PATIMPRES", "0 ");
  }
}

// The save of an accepted edit pass.
Page1Save save_page1(Session& s, CoverData& c) {
  const bool created = s.MNUMERO == 999;
  // A new family's record is appended whole, with the page's data and a new
  // family's states, which the person records added next leave as they are.
  if (created && !number_new_family(s, [&c](xb::WorkArea& f) {
        if (c.MCONYUCLA == " ") clear_spouse(c);
        write_family(c, f, true);
      }))
    return Page1Save::kNotNumbered;
  // The persons whose records page 1 writes: the declarant, and the spouse who files.
  const std::string_view persons = couple_persons(c);
  const std::string missing = missing_members(s, persons);
  // A new family's numbering asked the family table before it appended the family.
  if (!created && persons_refused(s, missing)) return Page1Save::kRefused;
  if (c.MCONYUCLA == " ") clear_spouse(c);
  reopen_returns(s, c, persons, "C");
  add_persons(s, c, missing);

  xb::WorkArea& f = family_record(s);
  RECLOCK(s, 0);
  write_family(c, f, created);
  f.flush();

  s.MNOMBRE = xb::padr(c.MDECLANOM, 35);
  s.MCOMUNIDAD = c.MCOMUNFAM;
  s.MCONYUCOM = c.MCONYUCLA == " " ? xb::Decimal(0) : c.MCOMUNCON;

  // The declarant's record.
  s.MMENUDECLA = "1";
  {
    xb::WorkArea& d = take_person(s, c, 1);
    declarant_record().save(c, d);
    d.flush();
  }

  // The spouse's record.
  if (c.MCONYUCLA == "+") {
    s.MMENUDECLA = "012";
    xb::WorkArea& p = take_person(s, c, 2);
    spouse_record().save(c, p);
    p.flush();
  } else if (find_person(s, 2)) {
    xb::WorkArea& p = s.areas.current();
    RECLOCK(s, 0);
    if (!p.deleted()) p.delete_record();
    p.flush();
  }

  family_record(s);
  RECLOCK(s, 0);
  commit_tables(s);
  return Page1Save::kSaved;
}

}  // namespace

bool declarant_complete(const CoverData& c) {
  return !blank(c.MDECLADNI) && !blank(c.MDECLANOM) && region_code_valid(c.MCOMUNFAM);
}

void load_page1(CoverData& c, xb::WorkArea& a) {
  family_page1().load(c, a);
  family_persons_1_2().load(c, a);
  family_persons_3_12().load(c, a);
  c.MINICIO = xb::Date::from_ymd(2015, 1, 1);
}

ScreenLayout cover_page1_layout() {
  CoverData c;
  ScreenLayout l = caption_page("DATOS1", kCoverPageKey, 0);
  for (const Group<C>* g : {&period_group(), &declarant_group(), &address_group(), &spouse_group()})
    add_places(l.fields, layout(*g, c));
  return l;
}

void DATOS1(Session& s, CoverData& c) {
  if (s.MNUMERO == 999) {
    s.MPASA = "-";
    c = CoverData{};
    c.new_family = true;
    c.MELEDECLAR = "0";
    c.MPATIMPRES = " ";
    c.MDECLACLA = "+";
    c.MINICIO = xb::Date::from_ymd(2015, 1, 1);
    c.MPERIODO = tax_year::period_end();
  } else {
    s.MPASA = "+";
    load_page1(c, family_record(s));
    s.MNOMBRE = xb::padr(c.MDECLANOM, 35);
    c.MCOMUNCON = 0;
    if (c.MCONYUCLA == "+") {
      c.MCOMUNCON = c.MCOMUNFAM;
      if (find_person(s, 2) && !s.areas.current().number("COMUNIDAD").is_zero())
        c.MCOMUNCON = s.areas.current().number("COMUNIDAD");
      family_record(s);
    }
  }
  paint_caption(s, kCoverPageKey, 0);

  for (;;) {
    switch (run_page(s, [&s, &c](bool edit) { return page_pass(s, c, edit); })) {
      case PageOutcome::kAbandoned:
      case PageOutcome::kDiscarded:
        clear_message_line(s);
        return;
      case PageOutcome::kAcceptedDisplay:
        clear_message_line(s);
        DATOS11(s, c);
        return;
      case PageOutcome::kAcceptedEdit:
        clear_message_line(s);
        switch (save_page1(s, c)) {
          case Page1Save::kSaved:
            DATOS11(s, c);
            return;
          case Page1Save::kNotNumbered:
            return;
          case Page1Save::kRefused:
            s.MPASA = "-";  // the page is edited again as typed
            break;
        }
        break;
    }
  }
}

void ENTRACAR(Session& s) {
  xb::DeletedVisible visible(s.areas);
  CoverData c;
  c.MELEDECLAR = " ";
  s.areas.select(kAreaLista);
  if (s.MNUMERO == 999) {
    s.console.screen().restore(s.MPANTAMENU);
    s.console.screen().say(1, 1, "Nueva Alta");
    DATOS1(s, c);
    if (s.MNUMERO == 999) {
      s.MNUMERO = 0;
    } else {
      // The new family's states, which both pages kept, written once more as
      // the creation's last step.
      xb::WorkArea& f = family_record(s);
      RECLOCK(s, 0);
      f.set_text("ELEDECLAR", "0");
      f.set_text("RENIMPRES", "- ");
      f.set_text("PATIMPRES", "0 ");
      f.flush();
    }
  } else {
    s.MMENSAJE.clear();
    DATOS1(s, c);
  }
  s.areas.select(kAreaLista);
}

}  // namespace app

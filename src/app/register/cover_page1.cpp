#include "app/register/cover_page1.hpp"

#include <cstdint>
#include <string>
#include <string_view>

#include "app/register/code_tables.hpp"
#include "app/register/family_select.hpp"
#include "app/register/nif.hpp"
#include "app/register/person_popups.hpp"
#include "app/shell/input_fields.hpp"
#include "app/shell/locks.hpp"
#include "app/shell/tables.hpp"
#include "app/shell/toolkit.hpp"
#include "console/field_editor.hpp"
#include "console/keys.hpp"
#include "xbase/cp850/cp850.hpp"
#include "xbase/num/strings.hpp"

namespace app {

using namespace xb::cp850::literals;

namespace {

// Field numbers of the person blocks of LISTA15.
constexpr int kBlock1 = 109;      // the record's own person
constexpr int kBlock2 = 117;      // the partner
constexpr int kChildBlocks = 125;  // persons 3 to 8, ten fields each
constexpr int kRelativeBlocks = 185;  // relatives 1 to 4, four fields each
constexpr int kCountries = 240;   // country of person p at 240 + p

constexpr std::string_view kHintDis = "Disminuido: [1] >=33% y <65% /[2] Como 1 desplaz.asistido /[3] >=65%+Judic.";
constexpr std::string_view kHintCeu = "Residente en Ceuta/Melilla : [1] <5 a\xA4os /[2] >=5 a\xA4os";
constexpr std::string_view kHintComun = "C\xA2" "digo Comunidad Aut\xA2noma : 1 a 13 y 16 a 20";
constexpr std::string_view kHintRegimen =
    "[ ]Soltero /[G]C.Gananc. /[S]C.Sep.Bienes /[3]Viudo /[4]Separado-Divorc.";
constexpr std::string_view kHintExt = "Obliga.Patrimo.: [1] No Resid.Real /[2] No Resid.Personal /[3] Resid.Real";
constexpr std::string_view kHintAsi =
    "Asignaci\xA2n Tribut.: [1] I.Cat\xA2lica /[2] Fin social /[3] Ambas /[4] Ninguna";
constexpr std::string_view kHintNif = ". C\xA0lculo Autom\xA0tico del N.I.F.";
constexpr std::string_view kHintDeclaCla = " /[.] Salto /[+] Perceptor Rentas";
constexpr std::string_view kHintConyuCla = " /[+] C\xA2nyuge /[-] No residente sin IRPF";
constexpr std::string_view kHintVia = "Tipo nuevo de v\xA1" "a / [.] Salto";

con::Screen& screen(Session& s) { return s.console.screen(); }

// A one-character code among `allowed`.
bool one_of(std::string_view value, std::string_view allowed) {
  return value.size() == 1 && allowed.find(value[0]) != std::string_view::npos;
}

bool blank(std::string_view value) { return xb::rtrim(value).empty(); }

// The stored code when it is one of `allowed`, else a blank.
std::string code_or_blank(const std::string& stored, std::string_view allowed) {
  return one_of(stored, allowed) ? stored : std::string(" ");
}

int block_of(int p) { return p == 1 ? kBlock1 : p == 2 ? kBlock2 : kChildBlocks + 10 * (p - 3); }

std::size_t at(int i) { return static_cast<std::size_t>(i); }

// Person p of the arrays from the block at `base` (and, for a child, its
// adoption and death); the country from `country_field`.
void read_person(PersonArrays& a, const xb::WorkArea& r, int p, int base, int country_field) {
  a.A_SEXO[at(p)] = r.text(base);
  a.A_NACI[at(p)] = r.date(base + 1);
  a.A_CAMB[at(p)] = r.text(base + 3);
  a.A_PRIM[at(p)] = r.text(base + 4);
  a.A_RECT[at(p)] = r.text(base + 5);
  a.A_CERT[at(p)] = r.text(base + 6);
  a.A_BORR[at(p)] = r.text(base + 7) == "+" ? "1" : "0";
  a.A_PAIS[at(p)] = xb::padr(r.text(country_field), 3);
}

// The block at `base` and the country field from person p (the third field of
// the block is left as it is).
void write_person(const PersonArrays& a, xb::WorkArea& r, int p, int base, int country_field) {
  r.set_text(base, a.A_SEXO[at(p)]);
  r.set_date(base + 1, a.A_NACI[at(p)]);
  r.set_text(base + 3, a.A_CAMB[at(p)]);
  r.set_text(base + 4, a.A_PRIM[at(p)]);
  r.set_text(base + 5, a.A_RECT[at(p)]);
  r.set_text(base + 6, a.A_CERT[at(p)]);
  r.set_text(base + 7, a.A_BORR[at(p)] == "1" ? "+" : " ");
  r.set_text(country_field, a.A_PAIS[at(p)]);
}

// Person 2 of the arrays emptied.
void clear_person(PersonArrays& a, int p) {
  a.A_SEXO[at(p)] = " ";
  a.A_NACI[at(p)] = xb::Date();
  a.A_PAIS[at(p)] = "   ";
  a.A_CAMB[at(p)] = " ";
  a.A_PRIM[at(p)] = " ";
  a.A_RECT[at(p)] = " ";
  a.A_CERT[at(p)] = " ";
  a.A_BORR[at(p)] = "0";
}

xb::WorkArea& family_record(Session& s) {
  s.areas.select(kAreaLista);
  xb::WorkArea& a = s.areas.current();
  a.go_to(static_cast<std::uint32_t>(s.MREGISLIS));
  return a;
}

// From the family record, the person record `declanum` of the family (deleted
// ones included while they are visible); the area is left on it.
bool find_person(Session& s, long declanum) {
  xb::WorkArea& a = family_record(s);
  const xb::Decimal family = a.number("RENTANUM");
  for (a.skip(1); !a.eof() && a.number("RENTANUM") == family; a.skip(1)) {
    if (a.number("DECLANUM") == declanum) return true;
  }
  return false;
}

// The person record `declanum`, appended when missing (the returns are opened
// again then) or recalled when deleted; left current and locked.
void take_person(Session& s, CoverData& c, long declanum) {
  if (!find_person(s, declanum)) {
    s.areas.select(kAreaLista);
    ADDREC(s, 0);
    xb::WorkArea& a = s.areas.current();
    a.set_number("RENTANUM", s.MNUMERO);
    a.set_number("DECLANUM", declanum);
    c.MELEDECLAR = " ";
    c.MPATIMPRES = " ";
    return;
  }
  RECLOCK(s, 0);
  xb::WorkArea& a = s.areas.current();
  if (a.deleted()) a.recall();
}

// The page text: the title centred on row 3, 17 lines at rows 5 to 21.
void show_page_text(Session& s) {
  s.areas.select(kAreaTexto);
  xb::WorkArea& t = s.areas.current();
  t.seek(std::string_view("1 "));
  F_CENTRA(s, 3, 1, 78, " " + xb::alltrim(t.text("TEXTO")) + " ");
  for (int row = 5; row <= 21; ++row) {
    t.skip(1);
    screen(s).say(row, 1, t.eof() ? std::string(78, ' ') : t.text("TEXTO"));
  }
  s.areas.select(kAreaLista);
}

// The skip key refused: the bell, and the cursor stays in the field.
bool refuse_skip(Session& s) {
  ring_bell(s);
  return true;
}

// Runs the fields given since the last read: read in an edit pass, shown only
// in a display pass. The keys a field may have bound are released after it.
// True when the read ended by Esc.
bool run_group(Session& s, bool edit) {
  if (!edit) {
    s.editor.clear_gets();
    return false;
  }
  s.console.set_last_key(0);
  s.editor.read();
  unset_key(s, '.');
  hold_page_keys(s, false);
  return s.console.last_key() == con::key::kEsc;
}

void add_field(Session& s, int row, int col, con::VarRef var, std::string picture, con::Check when,
               con::Check valid) {
  F_GET(s, row, col, std::move(var), std::move(picture), std::move(when), std::move(valid));
}

// One pass over the page; false when it ended by Esc.
bool page_pass(Session& s, CoverData& c, bool edit) {
  set_key(s, con::key::kEsc, F_ESCAREN);
  clear_message_line(s);
  auto hint = [&s](int mode, std::string_view text) { return [&s, mode, text] { return F_WHEN(s, mode, text); }; };
  auto code = [](const std::string& v, std::string_view allowed) { return [&v, allowed] { return one_of(v, allowed); }; };
  const std::string bangs10(10, '!');
  const std::string bangs35(35, '!');

  // Group 1: the period.
  add_field(s, 5, 20, con::var("MPERIODO", c.MPERIODO), {}, hint(0, ""),
            [&c] { return c.MPERIODO.year() == 2015 && c.MPERIODO >= c.MINICIO; });
  if (run_group(s, edit)) return false;
  if (edit && c.MCOMUNCON.is_zero()) c.MCOMUNCON = c.MCOMUNFAM;

  // Group 2: the declarant.
  auto decl_when = [&s, &c](int mode, std::string_view text) {
    return [&s, &c, mode, text] {
      F_WHEN(s, mode, text);
      hold_page_keys(s, blank(c.MDECLADNI));
      return true;
    };
  };
  add_field(s, 11, 4, con::var("MDECLACLA", c.MDECLACLA), "#",
            [&s, &c] {
              F_WHEN(s, 3, kHintDeclaCla);
              if (!declarant_complete(c)) set_key(s, '.', refuse_skip);
              hold_page_keys(s, blank(c.MDECLADNI));
              return true;
            },
            [&s, &c] {
              if (c.MDECLACLA != "+") return false;
              F_NADA(s, "[.]");
              return true;
            });
  add_field(s, 11, 7, con::var("MDECLADNI", c.MDECLADNI), bangs10, decl_when(3, kHintNif),
            [&s, &c] { return !blank(c.MDECLADNI) && F_NIF(s); });
  add_field(s, 11, 18, con::var("MDECLANOM", c.MDECLANOM), bangs35, decl_when(3, ""),
            [&c] { return !blank(c.MDECLANOM); });
  add_field(s, 11, 57, con::var("MDECLADIS", c.MDECLADIS), "#", decl_when(1, kHintDis), code(c.MDECLADIS, " 123"));
  add_field(s, 11, 62, con::var("MDECLACEU", c.MDECLACEU), "#", decl_when(1, kHintCeu), code(c.MDECLACEU, " 12"));
  add_field(s, 11, 68, con::var("MCOMUNFAM", c.MCOMUNFAM), "99",
            [&s, &c] {
              F_WHEN(s, 1, kHintComun);
              hold_page_keys(s, blank(c.MDECLADNI));
              return F_COMUNI(s, 0);
            },
            [&s, &c] { return check_region_code(s, c.MCOMUNFAM); });
  add_field(s, 11, 74, con::var("MREGIMMAT", c.MREGIMMAT), "!", decl_when(1, kHintRegimen),
            code(c.MREGIMMAT, " GS34"));
  if (run_group(s, edit)) return false;
  if (c.MDECLACLA != "+") {
    c.MDECLACLA = "+";
    screen(s).say(11, 4, c.MDECLACLA);
  }
  if (edit) {
    F_ADICIO(s, c.persons, 1, c.MDECLANOM, "DEC");
    if (s.console.last_key() == con::key::kEsc) return false;
  }

  // Group 3: the address and the tax codes.
  add_field(s, 14, 2, con::var("MCODIGVIA", c.MCODIGVIA), "!!!!!", hint(1, kHintVia),
            [&s] { return F_NADA(s, "[.]"); });
  add_field(s, 14, 9, con::var("MNOMBRVIA", c.MNOMBRVIA), std::string(29, '!'), hint(0, ""), {});
  add_field(s, 14, 40, con::var("MNUMERVIA", c.MNUMERVIA), "!!!!!!!", {}, {});
  add_field(s, 14, 49, con::var("MESCALVIA", c.MESCALVIA), "!!", {}, {});
  add_field(s, 14, 55, con::var("MPISOVIA", c.MPISOVIA), "!!", {}, {});
  add_field(s, 14, 61, con::var("MPUERTVIA", c.MPUERTVIA), "!!", {}, {});
  add_field(s, 14, 66, con::var("MTELEFONO", c.MTELEFONO), bangs10, {}, {});
  add_field(s, 16, 4, con::var("MCODIGPOS", c.MCODIGPOS), "99999", {}, {});
  add_field(s, 16, 12, con::var("MMUNIC", c.MMUNIC), std::string(18, '!'), {}, {});
  add_field(s, 16, 32, con::var("MPROVI", c.MPROVI), std::string(18, '!'), hint(0, ""), {});
  add_field(s, 16, 55, con::var("MDECLAEXT", c.MDECLAEXT), "#", hint(1, kHintExt), code(c.MDECLAEXT, " 123"));
  add_field(s, 16, 68, con::var("MDECLAASI", c.MDECLAASI), "#", hint(1, kHintAsi), code(c.MDECLAASI, " 1234"));
  if (run_group(s, edit)) return false;

  // Group 4: the spouse.
  auto spouse_when = [&s, &c](int mode, std::string_view text) {
    return [&s, &c, mode, text] {
      F_WHEN(s, mode, text);
      hold_page_keys(s, blank(c.MCONYUCLA));
      return true;
    };
  };
  add_field(s, 20, 4, con::var("MCONYUCLA", c.MCONYUCLA), "#", spouse_when(2, kHintConyuCla), [&s, &c] {
    if (blank(c.MCONYUCLA)) return F_NULO(s, xb::Value(c.MCONYUCLA), 20, 7, 20, 78);
    if (!one_of(c.MCONYUCLA, " +-")) return false;
    F_NADA(s, "[.]");
    return true;
  });
  add_field(s, 20, 7, con::var("MCONYUDNI", c.MCONYUDNI), bangs10, spouse_when(3, kHintNif), [&s, &c] {
    if (blank(c.MCONYUDNI) && c.MCONYUCLA != "-") return false;
    return F_NIF(s);
  });
  add_field(s, 20, 18, con::var("MCONYUNOM", c.MCONYUNOM), bangs35, spouse_when(3, ""),
            [&c] { return !blank(c.MCONYUNOM); });
  add_field(s, 20, 57, con::var("MCONYUDIS", c.MCONYUDIS), "#", spouse_when(1, kHintDis), code(c.MCONYUDIS, " 123"));
  add_field(s, 20, 62, con::var("MCONYUCEU", c.MCONYUCEU), "#", spouse_when(1, kHintCeu), code(c.MCONYUCEU, " 12"));
  add_field(s, 20, 68, con::var("MCOMUNCON", c.MCOMUNCON), "99",
            [&s, &c] {
              F_WHEN(s, 1, kHintComun);
              hold_page_keys(s, blank(c.MCONYUCLA));
              return F_COMUNI(s, 0);
            },
            [&s, &c] { return check_region_code(s, c.MCOMUNCON); });
  if (run_group(s, edit)) return false;
  if (!one_of(c.MCONYUCLA, " +-")) {
    c.MCONYUCLA = blank(c.MCONYUNOM) ? " " : "+";
    screen(s).say(20, 4, c.MCONYUCLA);
    s.MPASA = "-";
  }
  if (edit && (c.MCONYUCLA == "+" || c.MCONYUCLA == "-")) {
    F_ADICIO(s, c.persons, 2, c.MCONYUNOM, "CON");
    if (s.console.last_key() == con::key::kEsc) return false;
  }
  unset_key(s, con::key::kEsc);
  return true;
}

// The save of an accepted edit pass; false when a new family was not numbered.
bool save_page1(Session& s, CoverData& c) {
  if (s.MNUMERO == 999 && !number_new_family(s)) return false;

  xb::WorkArea& f = family_record(s);
  RECLOCK(s, 0);
  f.set_text("DELEG", c.MDELEG);
  f.set_text("ADMIN", c.MADMIN);
  f.set_text("CODIGADM", c.MCODIGADM);
  f.set_number("COMUNIDAD", c.MCOMUNFAM);
  f.set_number("DIAS", xb::Decimal(c.MPERIODO - c.MINICIO + 1));
  f.set_date("PERIODO", c.MPERIODO);
  f.set_text("REGIMMAT", c.MREGIMMAT);
  f.set_text("CODIGVIA", c.MCODIGVIA);
  f.set_text("NOMBRVIA", xb::padr(c.MNOMBRVIA, 29) + c.MCAMBIVIA);
  f.set_text("NUMERVIA", c.MNUMERVIA);
  f.set_text("ESCALVIA", c.MESCALVIA);
  f.set_text("PISOVIA", c.MPISOVIA);
  f.set_text("PUERTVIA", c.MPUERTVIA);
  f.set_text("TELEFONO", c.MTELEFONO);
  f.set_text("CODIGPOS", c.MCODIGPOS);
  f.set_text("MUNIC", c.MMUNIC);
  f.set_text("PROVI", c.MPROVI);
  f.set_text("DECLACLA", c.MDECLACLA);
  f.set_text("DECLADNI", c.MDECLADNI);
  f.set_text("DECLANOM", c.MDECLANOM);
  f.set_number("DECLAANO", c.MDECLAANO);
  f.set_text("DECLADIS", c.MDECLADIS);
  f.set_text("DECLAEXT", c.MDECLAEXT);
  f.set_text("DECLAASI", c.MDECLAASI);
  f.set_text("DECLACEU", c.MDECLACEU);
  write_person(c.persons, f, 1, kBlock1, kCountries + 1);
  write_person(c.persons, f, 2, kBlock2, kCountries + 2);
  if (c.MELEDECLAR == "C" && f.text("RENIMPRES").starts_with("-")) c.MELEDECLAR = " ";

  s.MNOMBRE = xb::padr(c.MDECLANOM, 35);
  s.MCOMUNIDAD = c.MCOMUNFAM;
  s.MCONYUCOM = c.MCOMUNCON;
  if (c.MCONYUCLA == " ") {
    c.MCONYUDNI = std::string(10, ' ');
    c.MCONYUNOM = std::string(35, ' ');
    c.MCONYUANO = 0;
    c.MCONYUDIS = " ";
    c.MCONYUCEU = " ";
    s.MCONYUCOM = 0;
    clear_person(c.persons, 2);
    write_person(c.persons, f, 2, kBlock2, kCountries + 2);
  }
  f.set_text("CONYUCLA", c.MCONYUCLA);
  f.set_text("CONYUDNI", c.MCONYUDNI);
  f.set_text("CONYUNOM", c.MCONYUNOM);
  f.set_number("CONYUANO", c.MCONYUANO);
  f.set_text("CONYUDIS", c.MCONYUDIS);
  f.set_text("CONYUCEU", c.MCONYUCEU);
  f.flush();

  // The declarant's record.
  s.MMENUDECLA = "1";
  take_person(s, c, 1);
  {
    xb::WorkArea& d = s.areas.current();
    d.set_text("DECLADNI", c.MDECLADNI);
    d.set_text("DECLANOM", c.MDECLANOM);
    d.set_number("DECLAANO", c.MDECLAANO);
    d.set_text("DECLADIS", c.MDECLADIS);
    d.set_number("COMUNIDAD", c.MCOMUNFAM);
    d.set_text("DECLACEU", c.MDECLACEU);
    d.set_text("CONYUCLA", c.MCONYUCLA);
    d.set_text("CONYUDNI", c.MCONYUDNI);
    d.set_text("CONYUNOM", c.MCONYUNOM);
    d.set_number("CONYUANO", c.MCONYUANO);
    d.set_text("CONYUDIS", c.MCONYUDIS);
    d.set_text("CONYUCEU", c.MCONYUCEU);
    write_person(c.persons, d, 1, kBlock1, kCountries + 1);
    write_person(c.persons, d, 2, kBlock2, kCountries + 2);
    if ((c.MELEDECLAR == "I" || c.MELEDECLAR == "S") && d.text("RENIMPRES").starts_with("-")) c.MELEDECLAR = " ";
    if (d.text("PATIMPRES").starts_with("-")) c.MPATIMPRES = " ";
    d.flush();
  }

  // The spouse's record.
  if (c.MCONYUCLA == "+") {
    s.MMENUDECLA = "012";
    take_person(s, c, 2);
    xb::WorkArea& p = s.areas.current();
    p.set_text("DECLADNI", c.MCONYUDNI);
    p.set_text("DECLANOM", c.MCONYUNOM);
    p.set_number("DECLAANO", c.MCONYUANO);
    p.set_text("DECLADIS", c.MCONYUDIS);
    p.set_text("DECLACEU", c.MCONYUCEU);
    p.set_text("CONYUCLA", c.MDECLACLA);
    p.set_text("CONYUDNI", c.MDECLADNI);
    p.set_text("CONYUNOM", c.MDECLANOM);
    p.set_number("CONYUANO", c.MDECLAANO);
    p.set_text("CONYUDIS", c.MDECLADIS);
    p.set_text("CONYUCEU", c.MDECLACEU);
    p.set_number("COMUNIDAD", c.MCOMUNCON);
    write_person(c.persons, p, 2, kBlock1, kCountries + 1);
    write_person(c.persons, p, 1, kBlock2, kCountries + 2);
    if (c.MELEDECLAR == "S" && p.text("RENIMPRES").starts_with("-")) c.MELEDECLAR = " ";
    if (p.text("PATIMPRES").starts_with("-")) c.MPATIMPRES = " ";
    p.flush();
  } else if (find_person(s, 2)) {
    xb::WorkArea& p = s.areas.current();
    RECLOCK(s, 0);
    if (!p.deleted()) p.delete_record();
    p.flush();
  }

  xb::WorkArea& g = family_record(s);
  RECLOCK(s, 0);
  g.set_text("ELEDECLAR", c.MELEDECLAR);
  if (g.text("PATIMPRES").starts_with("-")) g.set_text("PATIMPRES", c.MPATIMPRES + " ");
  g.flush();
  if (s.MMEMDOS == "-") commit_tables(s);
  return true;
}

}  // namespace

bool declarant_complete(const CoverData& c) {
  return !blank(c.MDECLADNI) && !blank(c.MDECLANOM) && region_code_valid(c.MCOMUNFAM);
}

void load_page1(CoverData& c, xb::WorkArea& a) {
  c.MDELEG = a.text("DELEG");
  c.MADMIN = a.text("ADMIN");
  c.MCODIGADM = a.text("CODIGADM");
  c.MCOMUNFAM = a.number("COMUNIDAD");
  c.MPERIODO = a.date("PERIODO");
  c.MREGIMMAT = code_or_blank(a.text("REGIMMAT"), " GS34");
  c.MCODIGVIA = a.text("CODIGVIA");
  const std::string via = xb::padr(a.text("NOMBRVIA"), 30);
  c.MNOMBRVIA = via.substr(0, 29);
  c.MCAMBIVIA = code_or_blank(via.substr(29, 1), " +");
  c.MNUMERVIA = a.text("NUMERVIA");
  c.MESCALVIA = a.text("ESCALVIA");
  c.MPISOVIA = a.text("PISOVIA");
  c.MPUERTVIA = a.text("PUERTVIA");
  c.MTELEFONO = a.text("TELEFONO");
  c.MCODIGPOS = a.text("CODIGPOS");
  c.MMUNIC = a.text("MUNIC");
  c.MPROVI = a.text("PROVI");
  c.MDECLACLA = a.text("DECLACLA");
  c.MDECLADNI = a.text("DECLADNI");
  c.MDECLANOM = a.text("DECLANOM");
  c.MDECLAANO = a.number("DECLAANO");
  c.MDECLADIS = code_or_blank(a.text("DECLADIS"), " 123");
  c.MDECLACEU = a.text("DECLACEU");
  c.MDECLAEXT = code_or_blank(a.text("DECLAEXT"), "+1-23");
  c.MDECLAASI = a.text("DECLAASI") == "+" ? std::string("1") : a.text("DECLAASI");
  c.MCONYUCLA = a.text("CONYUCLA");
  c.MCONYUDNI = a.text("CONYUDNI");
  c.MCONYUNOM = a.text("CONYUNOM");
  c.MCONYUANO = a.number("CONYUANO");
  c.MCONYUDIS = code_or_blank(a.text("CONYUDIS"), " 123");
  c.MCONYUCEU = a.text("CONYUCEU");
  c.MELEDECLAR = a.text("ELEDECLAR");
  c.MPATIMPRES = a.text("PATIMPRES").substr(0, 1);
  c.MINICIO = xb::Date::from_ymd(2015, 1, 1);
  PersonArrays& p = c.persons;
  for (int n = 1; n <= 8; ++n) {
    read_person(p, a, n, block_of(n), kCountries + n);
    if (n >= 3) {
      p.A_ADOP[at(n - 2)] = a.date(block_of(n) + 8);
      p.A_FALL[at(n - 2)] = a.date(block_of(n) + 9);
    }
  }
  for (int n = 1; n <= 4; ++n) {
    const int base = kRelativeBlocks + 4 * (n - 1);
    p.A_NACI[at(8 + n)] = a.date(base);
    p.A_ADOP[at(6 + n)] = a.date(base + 1);
    p.A_FALL[at(6 + n)] = a.date(base + 2);
    p.A_NIVE[at(n)] = a.text(base + 3);
  }
}

void DATOS1(Session& s, CoverData& c) {
  if (s.MNUMERO == 999) {
    s.MPASA = "-";
    c = CoverData{};
    c.MELEDECLAR = "0";
    c.MPATIMPRES = " ";
    c.MDECLACLA = "+";
    c.MINICIO = xb::Date::from_ymd(2015, 1, 1);
    c.MPERIODO = xb::Date::from_ymd(2015, 12, 31);
  } else {
    s.MPASA = "+";
    xb::WorkArea& a = family_record(s);
    load_page1(c, a);
    s.MNOMBRE = xb::padr(c.MDECLANOM, 35);
    c.MCOMUNCON = 0;
    if (c.MCONYUCLA == "+") {
      c.MCOMUNCON = c.MCOMUNFAM;
      if (find_person(s, 2) && !s.areas.current().number("COMUNIDAD").is_zero())
        c.MCOMUNCON = s.areas.current().number("COMUNIDAD");
      family_record(s);
    }
  }
  show_page_text(s);

  for (;;) {
    const bool edit = s.MPASA == "-";
    const bool finished = page_pass(s, c, edit);
    unset_key(s, con::key::kEsc);
    if (!finished) return;
    const bool edited = edit || s.MPASA == "-";
    F_CORRECTO(s, " +-");
    clear_message_line(s);
    if (s.MOPCION == "-") return;
    if (s.MOPCION == "+") {
      s.MPASA = "-";
      continue;
    }
    if (!edited) {
      DATOS11(s, c);
      return;
    }
    if (!save_page1(s, c)) return;
    DATOS11(s, c);
    return;
  }
}

void ENTRACAR(Session& s) {
  s.areas.set_deleted_hidden(false);
  struct HideDeleted {
    Session& s;
    ~HideDeleted() { s.areas.set_deleted_hidden(true); }
  } hide{s};
  CoverData c;
  c.MELEDECLAR = " ";
  s.areas.select(kAreaLista);
  if (s.MNUMERO == 999) {
    screen(s).restore(s.MPANTAMENU);
    screen(s).say(1, 1, "Nueva Alta");
    DATOS1(s, c);
    if (s.MNUMERO == 999) {
      s.MNUMERO = 0;
    } else {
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

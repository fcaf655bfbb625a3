#include "app/register/cover_page2.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/register/code_tables.hpp"
#include "app/register/nif.hpp"
#include "app/register/person_popups.hpp"
#include "app/shell/input_fields.hpp"
#include "app/shell/locks.hpp"
#include "app/shell/tables.hpp"
#include "app/shell/toolkit.hpp"
#include "console/field_editor.hpp"
#include "console/keys.hpp"
#include "xbase/cp850/cp850.hpp"
#include "xbase/num/format.hpp"
#include "xbase/num/strings.hpp"

namespace app {

using namespace xb::cp850::literals;

namespace {

// Field numbers of the family record.
constexpr int kChildField = 33;      // child n: 33 + 8(n-1): CLA DNI NOM PAR FAM DIS CON CEU
constexpr int kChildStride = 8;
constexpr int kRelativeField = 81;   // relative n: 81 + 7(n-1): DNI NOM PAR FAM DIS CON RED
constexpr int kRelativeStride = 7;
constexpr int kOwnBlockField = 109;  // person block 1: SEX NAC (third) CAM PRI REC CER BOR
constexpr int kChildBlockField = 125;  // person p 3-8: 125 + 10(p-3), block 1 layout + ADO FAL
constexpr int kChildBlockStride = 10;
constexpr int kRelativeBlockField = 185;  // relative n: 185 + 4(n-1): NAC ADO FAL NIV
constexpr int kRelativeBlockStride = 4;
constexpr int kCountryField = 240;  // country of person p: 240 + p

constexpr int kChildren = 6;
constexpr int kRelatives = 4;

con::Screen& screen(Session& s) { return s.console.screen(); }
std::size_t at(int i) { return static_cast<std::size_t>(i); }
bool blank(std::string_view text) { return xb::rtrim(text).empty(); }
bool not_blank(std::string_view text) { return !blank(text); }

// The stored value when it is one of `codes`, else a blank.
std::string coded(std::string value, std::string_view codes) {
  if (value.size() != 1 || codes.find(value[0]) == std::string_view::npos) return " ";
  return value;
}

// The stored form of the deletion flag: "1" is "+", anything else blank.
std::string borr_stored(const std::string& flag) { return flag == "1" ? "+" : " "; }

// Area 5 on the family record.
xb::WorkArea& family_record(Session& s) {
  s.areas.select(kAreaLista);
  xb::WorkArea& a = s.areas.current();
  a.go_to(static_cast<std::uint32_t>(s.MREGISLIS));
  return a;
}

void unbind_row_keys(Session& s) {
  unset_key(s, con::key::kPgDn);
  unset_key(s, con::key::kPgUp);
  unset_key(s, '+');
}

// Runs the fields declared since the last read: a read in an edit pass, only
// shown in a display pass.
void run_row(Session& s, bool edit, bool first_field_blank) {
  if (!edit) {
    s.editor.clear_gets();
    return;
  }
  hold_page_keys(s, first_field_blank);
  s.editor.read();
  unbind_row_keys(s);
}

void load(Session& s, CoverData& c) {
  if (c.MCONYUCLA == "+") {
    s.MMENUDECLA = "012";
    c.MTEXTOCONV = std::string(kTextoConvPareja);
  } else {
    s.MMENUDECLA = "1";
    c.MTEXTOCONV = std::string(kTextoConvDeclarante);
  }

  con::Screen& sc = screen(s);
  sc.clear_area(1, 1, 1, 78);
  sc.say(1, 4, "Familia    : ");
  sc.say(1, 17, xb::transform(s.MNUMERO, "999"));
  sc.say(1, 21, s.MNOMBRE);

  s.areas.select(kAreaTexto);
  xb::WorkArea& texto = s.areas.current();
  texto.seek(kCoverPageKey);
  texto.skip(kCoverPage2Skip);
  F_CENTRA(s, 3, 1, 78, " " + xb::alltrim(texto.text("TEXTO")) + " ");
  for (int row = 5; row <= 21; ++row) {
    texto.skip(1);
    sc.say(row, 1, texto.text("TEXTO"));
  }
  clear_message_line(s);

  xb::WorkArea& a = family_record(s);
  RECLOCK(s, 0);
  for (int n = 1; n <= kChildren; ++n) {
    const int f = kChildField + kChildStride * (n - 1);
    c.A_HIJOCLA[at(n)] = a.text(f);
    c.A_HIJODNI[at(n)] = a.text(f + 1);
    c.A_HIJONOM[at(n)] = a.text(f + 2);
    c.A_HIJOPAR[at(n)] = a.text(f + 3);
    c.A_HIJOFAM[at(n)] = a.text(f + 4);
    c.A_HIJODIS[at(n)] = coded(a.text(f + 5), " 123");
    c.A_HIJOCON[at(n)] = a.text(f + 6);
    c.A_HIJOCEU[at(n)] = coded(a.text(f + 7), " 12");
  }
  for (int n = 1; n <= kRelatives; ++n) {
    const int f = kRelativeField + kRelativeStride * (n - 1);
    c.A_OTRODNI[at(n)] = a.text(f);
    c.A_OTRONOM[at(n)] = a.text(f + 1);
    c.A_OTROPAR[at(n)] = a.text(f + 2);
    c.A_OTROFAM[at(n)] = a.text(f + 3);
    c.A_OTRODIS[at(n)] = coded(a.text(f + 4), " 123");
    c.A_OTROCON[at(n)] = a.text(f + 5);
    xb::Decimal red = a.number(f + 6);
    if (red < xb::Decimal(0) || red > xb::Decimal(9)) red = 0;
    c.A_OTRORED[at(n)] = red;
  }
  c.MCUSTODNIF = a.text("CUSTODNIF");
  c.MCUSTODNOM = a.text("CUSTODNOM");
  c.MREPRESDNI = a.text("REPRESDNI");
  c.MREPRESNOM = a.text("REPRESNOM");
  s.MPASA = "+";
}

// The data of child n when its row is empty.
void clear_child(CoverData& c, int n) {
  c.A_HIJODNI[at(n)] = std::string(10, ' ');
  c.A_HIJONOM[at(n)] = std::string(35, ' ');
  c.A_HIJOPAR[at(n)] = std::string(5, ' ');
  c.A_HIJOFAM[at(n)] = " ";
  c.A_HIJODIS[at(n)] = " ";
  c.A_HIJOCON[at(n)] = " ";
  c.A_HIJOCEU[at(n)] = " ";
  PersonArrays& p = c.persons;
  const int i = n + 2;
  p.A_SEXO[at(i)] = " ";
  p.A_PAIS[at(i)] = "   ";
  p.A_CAMB[at(i)] = " ";
  p.A_PRIM[at(i)] = " ";
  p.A_RECT[at(i)] = " ";
  p.A_CERT[at(i)] = " ";
  p.A_BORR[at(i)] = "0";  // stored blank
  p.A_NACI[at(i)] = xb::Date();
  p.A_ADOP[at(n)] = xb::Date();
  p.A_FALL[at(n)] = xb::Date();
}

// The data of relative n when its row is empty.
void clear_relative(CoverData& c, int n) {
  c.A_OTRONOM[at(n)] = std::string(35, ' ');
  c.A_OTROPAR[at(n)] = std::string(5, ' ');
  c.A_OTROFAM[at(n)] = " ";
  c.A_OTRODIS[at(n)] = " ";
  c.A_OTROCON[at(n)] = " ";
  c.A_OTRORED[at(n)] = 0;
  PersonArrays& p = c.persons;
  p.A_NACI[at(n + 8)] = xb::Date();
  p.A_ADOP[at(n + 6)] = xb::Date();
  p.A_FALL[at(n + 6)] = xb::Date();
  p.A_NIVE[at(n)] = " ";
}

std::string hint_disabled() {
  return "Disminuido: [1] >=33% y <65% /[2] Como 1 desplaz.asistido /[3] >=65%+Judic.";
}

void children_block(Session& s, CoverData& c) {
  const std::string convivencia = "-" + s.MMENUDECLA;
  for (int n = 1; n <= kChildren; ++n) {
    const bool edit = s.MPASA == "-";
    const int row = n + 6;
    const long i = n;
    auto idx = [i] { return i; };
    F_GET(s, row, 3, con::element("A_HIJOCLA", c.A_HIJOCLA, idx), "#",
          [&s] { return F_WHEN(s, 2, " /[+] Perceptor /[-] No Declarante"); },
          [&s, &c, n, row] {
            const std::string& v = c.A_HIJOCLA[at(n)];
            F_NULO(s, xb::Value(v), row, 5, row, 78);
            hold_page_keys(s, blank(v));
            return F_MENU(s, v, " +-");
          });
    F_GET(s, row, 5, con::element("A_HIJODNI", c.A_HIJODNI, idx), std::string(10, '!'),
          [&s] { return F_WHEN(s, 1, "Cálculo Automático del N.I.F., si tiene"_cp850); },
          [&s] { return F_NIF(s); });
    F_GET(s, row, 16, con::element("A_HIJONOM", c.A_HIJONOM, idx), std::string(35, '!'),
          [&s] { return F_WHEN(s, 3, ""); }, [&c, n] { return not_blank(c.A_HIJONOM[at(n)]); });
    F_GET(s, row, 52, con::element("A_HIJOFAM", c.A_HIJOFAM, idx), "#",
          [&s] {
            F_WHEN(s, 3, ". Relación Familiar. Vale (0)/(2)/(3)/(4)/(6)/(7)"_cp850);
            return F_FAMILIAR(s, kFamiliarHijos);
          },
          [&s, &c, n] { return check_relationship_code(s, c.A_HIJOFAM[at(n)], kFamiliarHijos); });
    F_GET(s, row, 59, con::element("A_HIJODIS", c.A_HIJODIS, idx), "#",
          [&s] { return F_WHEN(s, 1, hint_disabled()); },
          [&s, &c, n] { return F_MENU(s, c.A_HIJODIS[at(n)], " 123"); });
    F_GET(s, row, 63, con::element("A_HIJOCON", c.A_HIJOCON, idx), "#",
          [&s, &c] { return F_WHEN(s, 1, c.MTEXTOCONV); },
          [&s, &c, n, convivencia] { return F_MENU(s, c.A_HIJOCON[at(n)], convivencia); });
    F_GET(s, row, 68, con::element("A_HIJOCEU", c.A_HIJOCEU, idx), "#",
          [&s] { return F_WHEN(s, 1, "Residente en Ceuta/Melilla : [1] <5 años /[2] >=5 años"_cp850); },
          [&s, &c, n] { return F_MENU(s, c.A_HIJOCEU[at(n)], " 12"); });
    run_row(s, edit, blank(c.A_HIJOCLA[at(n)]));

    if (s.M_SALTO == "+") break;
    if (blank(c.A_HIJOCLA[at(n)])) clear_child(c, n);
    if (edit && s.MPASA == "-" && (c.A_HIJOCLA[at(n)] == "+" || c.A_HIJOCLA[at(n)] == "-"))
      F_ADICIO(s, c.persons, n + 2, c.A_HIJONOM[at(n)], c.A_HIJOFAM[at(n)]);
  }
}

void relatives_block(Session& s, CoverData& c) {
  const std::string convivencia = "-" + s.MMENUDECLA;
  for (int n = 1; n <= kRelatives; ++n) {
    const bool edit = s.MPASA == "-";
    const int row = n + 14;
    const long i = n;
    auto idx = [i] { return i; };
    F_GET(s, row, 5, con::element("A_OTRODNI", c.A_OTRODNI, idx), std::string(10, '!'),
          [&s] { return F_WHEN(s, 2, ". Cálculo Automático del N.I.F."_cp850); },
          [&s, &c, n, row] {
            if (!F_NIF(s)) return false;
            const std::string& v = c.A_OTRODNI[at(n)];
            F_NULO(s, xb::Value(v), row, 16, row, 78);
            hold_page_keys(s, blank(v));
            return true;
          });
    F_GET(s, row, 16, con::element("A_OTRONOM", c.A_OTRONOM, idx), std::string(35, '!'),
          [&s] { return F_WHEN(s, 3, ""); }, [&c, n] { return not_blank(c.A_OTRONOM[at(n)]); });
    F_GET(s, row, 52, con::element("A_OTROFAM", c.A_OTROFAM, idx), "#",
          [&s] {
            F_WHEN(s, 3, ". Relación Familiar. Vale (0)/(1)/(2)/(3)/(4)/(5)/(6)/(7)"_cp850);
            return F_FAMILIAR(s, kFamiliarOtros);
          },
          [&s, &c, n] { return check_relationship_code(s, c.A_OTROFAM[at(n)], kFamiliarOtros); });
    F_GET(s, row, 59, con::element("A_OTRODIS", c.A_OTRODIS, idx), "#",
          [&s] { return F_WHEN(s, 1, hint_disabled()); },
          [&s, &c, n] { return F_MENU(s, c.A_OTRODIS[at(n)], " 123"); });
    F_GET(s, row, 63, con::element("A_OTROCON", c.A_OTROCON, idx), "#",
          [&s, &c] { return F_WHEN(s, 1, c.MTEXTOCONV); },
          [&s, &c, n, convivencia] { return F_MENU(s, c.A_OTROCON[at(n)], convivencia); });
    F_GET(s, row, 68, con::element("A_OTRORED", c.A_OTRORED, idx), "9",
          [&s] { return F_WHEN(s, 1, "Nº de otros contribuyentes con los que ha convivido"_cp850); },
          [&c, n] {
            const xb::Decimal& v = c.A_OTRORED[at(n)];
            return v >= xb::Decimal(0) && v <= xb::Decimal(9);
          });
    run_row(s, edit, blank(c.A_OTRODNI[at(n)]));

    if (s.M_SALTO == "+") break;
    if (blank(c.A_OTRODNI[at(n)])) {
      clear_relative(c, n);
    } else if (edit && s.MPASA == "-") {
      F_ADICIO(s, c.persons, n + 8, c.A_OTRONOM[at(n)], c.A_OTROFAM[at(n)]);
    }
  }
}

// The other parent (row 20) or the representative (row 21): a group of two.
void person_group(Session& s, int row, std::string& dni, std::string_view dni_name, std::string& nom,
                  std::string_view nom_name, std::string_view dni_hint, std::string_view nom_hint) {
  const bool edit = s.MPASA == "-";
  F_GET(s, row, 18, con::var(dni_name, dni), std::string(10, '!'),
        [&s, dni_hint] { return F_WHEN(s, 2, dni_hint); },
        [&s, &dni, row] {
          if (!F_NIF(s)) return false;
          F_NULO(s, xb::Value(dni), row, 29, row, 78);
          hold_page_keys(s, blank(dni));
          return true;
        });
  F_GET(s, row, 29, con::var(nom_name, nom), std::string(35, '!'),
        [&s, nom_hint] { return F_WHEN(s, 3, nom_hint); }, [&nom] { return not_blank(nom); });
  run_row(s, edit, blank(dni));
  if (blank(dni)) nom = std::string(35, ' ');
}

// The person record `declanum` of the family, searched from the family record
// in index order; false (area at the next family or the end) when none.
bool find_person(Session& s, long declanum) {
  xb::WorkArea& a = family_record(s);
  const xb::Decimal family = a.number("RENTANUM");
  for (a.skip(1); !a.eof() && a.number("RENTANUM") == family; a.skip(1))
    if (a.number("DECLANUM") == xb::Decimal(declanum)) return true;
  return false;
}

void save(Session& s, CoverData& c) {
  const PersonArrays& p = c.persons;
  xb::WorkArea& a = family_record(s);
  RECLOCK(s, 0);
  for (int n = 1; n <= kChildren; ++n) {
    const int f = kChildField + kChildStride * (n - 1);
    a.set_text(f, c.A_HIJOCLA[at(n)]);
    a.set_text(f + 1, c.A_HIJODNI[at(n)]);
    a.set_text(f + 2, c.A_HIJONOM[at(n)]);
    a.set_text(f + 3, c.A_HIJOPAR[at(n)]);
    a.set_text(f + 4, c.A_HIJOFAM[at(n)]);
    a.set_text(f + 5, c.A_HIJODIS[at(n)]);
    a.set_text(f + 6, c.A_HIJOCON[at(n)]);
    a.set_text(f + 7, c.A_HIJOCEU[at(n)]);
  }
  for (int n = 1; n <= kRelatives; ++n) {
    const int f = kRelativeField + kRelativeStride * (n - 1);
    a.set_text(f, c.A_OTRODNI[at(n)]);
    a.set_text(f + 1, c.A_OTRONOM[at(n)]);
    a.set_text(f + 2, c.A_OTROPAR[at(n)]);
    a.set_text(f + 3, c.A_OTROFAM[at(n)]);
    a.set_text(f + 4, c.A_OTRODIS[at(n)]);
    a.set_text(f + 5, c.A_OTROCON[at(n)]);
    a.set_number(f + 6, c.A_OTRORED[at(n)]);
  }
  for (int i = 3; i <= 8; ++i) {
    const int f = kChildBlockField + kChildBlockStride * (i - 3);
    a.set_text(f, p.A_SEXO[at(i)]);
    a.set_date(f + 1, p.A_NACI[at(i)]);
    a.set_text(f + 3, p.A_CAMB[at(i)]);
    a.set_text(f + 4, p.A_PRIM[at(i)]);
    a.set_text(f + 5, p.A_RECT[at(i)]);
    a.set_text(f + 6, p.A_CERT[at(i)]);
    a.set_text(f + 7, borr_stored(p.A_BORR[at(i)]));
    a.set_date(f + 8, p.A_ADOP[at(i - 2)]);
    a.set_date(f + 9, p.A_FALL[at(i - 2)]);
    a.set_text(kCountryField + i, p.A_PAIS[at(i)]);
  }
  for (int n = 1; n <= kRelatives; ++n) {
    const int f = kRelativeBlockField + kRelativeBlockStride * (n - 1);
    a.set_date(f, p.A_NACI[at(n + 8)]);
    a.set_date(f + 1, p.A_ADOP[at(n + 6)]);
    a.set_date(f + 2, p.A_FALL[at(n + 6)]);
    a.set_text(f + 3, p.A_NIVE[at(n)]);
  }
  a.set_text("REPRESDNI", c.MREPRESDNI);
  a.set_text("REPRESNOM", c.MREPRESNOM);
  a.set_text("CUSTODNIF", c.MCUSTODNIF);
  a.set_text("CUSTODNOM", c.MCUSTODNOM);

  for (int n = 1; n <= kChildren; ++n) {
    const int i = n + 2;
    const bool found = find_person(s, i);
    xb::WorkArea& r = s.areas.current();
    if (c.A_HIJOCLA[at(n)] == "+") {
      s.MMENUDECLA += static_cast<char>('0' + i);
      if (!found) {
        ADDREC(s, 0);
        r.set_number("RENTANUM", s.MNUMERO);
        r.set_number("DECLANUM", i);
        c.MELEDECLAR = " ";
        c.MPATIMPRES = " ";
      }
      RECLOCK(s, 0);
      if (r.deleted()) r.recall();
      r.set_text("DECLADNI", c.A_HIJODNI[at(n)]);
      r.set_text("DECLANOM", c.A_HIJONOM[at(n)]);
      r.set_text("DECLADIS", c.A_HIJODIS[at(n)]);
      r.set_text("DECLACEU", c.A_HIJOCEU[at(n)]);
      r.set_text(kOwnBlockField, p.A_SEXO[at(i)]);
      r.set_date(kOwnBlockField + 1, p.A_NACI[at(i)]);
      r.set_text(kOwnBlockField + 3, p.A_CAMB[at(i)]);
      r.set_text(kOwnBlockField + 4, p.A_PRIM[at(i)]);
      r.set_text(kOwnBlockField + 5, p.A_RECT[at(i)]);
      r.set_text(kOwnBlockField + 6, p.A_CERT[at(i)]);
      r.set_text(kOwnBlockField + 7, borr_stored(p.A_BORR[at(i)]));
      r.set_text(kCountryField + 1, p.A_PAIS[at(i)]);
      // A finished return of the child not yet prepared is opened again.
      if ((c.MELEDECLAR == "I" || c.MELEDECLAR == "S") && r.text("RENIMPRES").starts_with('-'))
        c.MELEDECLAR = " ";
      if (r.text("PATIMPRES").starts_with('-')) c.MPATIMPRES = " ";
    } else if (found && !r.deleted()) {
      RECLOCK(s, 0);
      r.delete_record();
    }
  }

  family_record(s);
  RECLOCK(s, 0);
  a.set_text("ELEDECLAR", c.MELEDECLAR);
  if (a.text("PATIMPRES").starts_with('-')) a.set_text("PATIMPRES", c.MPATIMPRES + " ");
  // The family record stays locked and current: its changes are written now,
  // so that the other stations read them.
  a.flush();
  commit_tables(s);
}

}  // namespace

void DATOS11(Session& s, CoverData& c) {
  load(s, c);
  for (;;) {
    const bool edit = s.MPASA == "-";
    set_key(s, con::key::kEsc, F_ESCAREN);
    s.M_SALTO = "-";
    clear_message_line(s);

    children_block(s, c);
    s.M_SALTO = "-";
    relatives_block(s, c);
    s.M_SALTO = "-";
    person_group(s, 20, c.MCUSTODNIF, "MCUSTODNIF", c.MCUSTODNOM, "MCUSTODNOM",
                 ". N.I.F./NO TIENE. Otro progenitor hijos", ". Otro progenitor hijos");
    person_group(s, 21, c.MREPRESDNI, "MREPRESDNI", c.MREPRESNOM, "MREPRESNOM",
                 ". Cálculo Automático del N.I.F."_cp850, "");

    unset_key(s, con::key::kEsc);
    if (s.console.last_key() == con::key::kEsc) return;
    if (!F_CORRECTO(s, " +-")) return;
    if (s.MOPCION == "+") {
      s.MPASA = "-";
      continue;
    }
    if (!edit) {
      for (int n = 1; n <= kChildren; ++n)
        if (c.A_HIJOCLA[at(n)] == "+") s.MMENUDECLA += static_cast<char>('0' + n + 2);
      return;
    }
    save(s, c);
    return;
  }
}

}  // namespace app

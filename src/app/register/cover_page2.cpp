// Cover page 2 as field groups repeated per row (six children, four relatives)
// plus the other parent and the representative, loaded and saved through the
// cover bindings; the save reopens the finished returns as page 1's does,
// appends, recalls or deletes each filing child's record and sets the family's
// person digits.
#include "app/register/cover_page2.hpp"

#include <string>
#include <string_view>
#include <vector>

#include "app/register/code_tables.hpp"
#include "app/register/cover_bindings.hpp"
#include "app/register/nif.hpp"
#include "app/register/person_popups.hpp"
#include "app/register/person_records.hpp"
#include "app/shell/captions.hpp"
#include "app/shell/family_records.hpp"
#include "app/shell/input_fields.hpp"
#include "app/shell/locks.hpp"
#include "app/shell/screen_table.hpp"
#include "app/shell/tables.hpp"
#include "app/shell/toolkit.hpp"
#include "console/keys.hpp"
#include "xbase/cp850/cp850.hpp"
#include "xbase/num/format.hpp"
#include "xbase/num/strings.hpp"

namespace app {

using namespace xb::cp850::literals;

namespace {

constexpr int kChildren = 6;
constexpr int kRelatives = 4;

using C = CoverData;
using F = FieldSpec<C>;

const std::string kHintDis = "Disminuido: [1] >=33% y <65% /[2] Como 1 desplaz.asistido /[3] >=65%+Judic.";
const std::string kHintCeu = xb::cp850::text("Residente en Ceuta/Melilla : [1] <5 años /[2] >=5 años"_cp850);
const std::string kHintNif = xb::cp850::text(". Cálculo Automático del N.I.F."_cp850);
const std::string kBangs10(10, '!');
const std::string kBangs35(35, '!');

bool blank(std::string_view text) { return xb::rtrim(text).empty(); }

// The living-together fields: their hint and their codes follow the family's
// declarants (MMENUDECLA "012" with a filing spouse, "1" without).
std::string convivencia_hint(const Session& s) {
  return std::string(s.MMENUDECLA.starts_with("0") ? kTextoConvPareja : kTextoConvDeclarante);
}
const std::vector<std::string> kConvivenciaHints{std::string(kTextoConvPareja), std::string(kTextoConvDeclarante)};
std::string convivencia_codes(const Session& s) { return "-" + s.MMENUDECLA; }

// Children n 1 to 6, row n + 6. PgDn and PgUp ring while the code is blank; a
// blank code ends the row.
const Group<C>& child_row() {
  static const Group<C> g{
      {
          F{7, 3, row_element("A_HIJOCLA", &C::A_HIJOCLA), "#", hint(2, " /[+] Perceptor /[-] No Declarante"),
            {blank_ends_row(5), one_of(" +-")}},
          F{7, 5, row_element("A_HIJODNI", &C::A_HIJODNI), kBangs10,
            hint(1, xb::cp850::text("Cálculo Automático del N.I.F., si tiene"_cp850)), {nif()}},
          F{7, 16, row_element("A_HIJONOM", &C::A_HIJONOM), kBangs35, hint(3), {required()}},
          F{7, 52, row_element("A_HIJOFAM", &C::A_HIJOFAM), "#",
            hint(3, xb::cp850::text(". Relación Familiar. Vale (0)/(2)/(3)/(4)/(6)/(7)"_cp850)),
            {relationship_code(kFamiliarHijos)}, relationship_table(kFamiliarHijos)},
          F{7, 59, row_element("A_HIJODIS", &C::A_HIJODIS), "#", hint(1, kHintDis), {one_of(" 123")}},
          F{7, 63, row_element("A_HIJOCON", &C::A_HIJOCON), "#", hint(1, convivencia_hint, kConvivenciaHints),
            {one_of(convivencia_codes)}},
          F{7, 68, row_element("A_HIJOCEU", &C::A_HIJOCEU), "#", hint(1, kHintCeu), {one_of(" 12")}},
      },
      0,
      1};
  return g;
}

// Other relatives n 1 to 4, row n + 14; the row counts as empty while the
// identification number is blank.
const Group<C>& relative_row() {
  static const Group<C> g{
      {
          F{15, 5, row_element("A_OTRODNI", &C::A_OTRODNI), kBangs10, hint(2, kHintNif),
            {nif(), blank_ends_row(16)}},
          F{15, 16, row_element("A_OTRONOM", &C::A_OTRONOM), kBangs35, hint(3), {required()}},
          F{15, 52, row_element("A_OTROFAM", &C::A_OTROFAM), "#",
            hint(3, xb::cp850::text(". Relación Familiar. Vale (0)/(1)/(2)/(3)/(4)/(5)/(6)/(7)"_cp850)),
            {relationship_code(kFamiliarOtros)}, relationship_table(kFamiliarOtros)},
          F{15, 59, row_element("A_OTRODIS", &C::A_OTRODIS), "#", hint(1, kHintDis), {one_of(" 123")}},
          F{15, 63, row_element("A_OTROCON", &C::A_OTROCON), "#", hint(1, convivencia_hint, kConvivenciaHints),
            {one_of(convivencia_codes)}},
          F{15, 68, row_element("A_OTRORED", &C::A_OTRORED), "9",
            hint(1, xb::cp850::text("Nº de otros contribuyentes con los que ha convivido"_cp850)), {range(0, 9)}},
      },
      0,
      1};
  return g;
}

// The children's other parent (row 20) and the legal representative (row 21).
const Group<C>& other_parent_group() {
  static const Group<C> g{
      {
          F{20, 18, member("MCUSTODNIF", &C::MCUSTODNIF), kBangs10, hint(2, ". N.I.F./NO TIENE. Otro progenitor hijos"),
            {nif(), blank_ends_row(29)}},
          F{20, 29, member("MCUSTODNOM", &C::MCUSTODNOM), kBangs35, hint(3, ". Otro progenitor hijos"), {required()}},
      },
      0};
  return g;
}

const Group<C>& representative_group() {
  static const Group<C> g{
      {
          F{21, 18, member("MREPRESDNI", &C::MREPRESDNI), kBangs10, hint(2, kHintNif), {nif(), blank_ends_row(29)}},
          F{21, 29, member("MREPRESNOM", &C::MREPRESNOM), kBangs35, hint(3), {required()}},
      },
      0};
  return g;
}

void load(Session& s, CoverData& c) {
  if (c.MCONYUCLA == "+") {
    s.MMENUDECLA = "012";
    c.MTEXTOCONV = std::string(kTextoConvPareja);
  } else {
    s.MMENUDECLA = "1";
    c.MTEXTOCONV = std::string(kTextoConvDeclarante);
  }

  con::Screen& sc = s.console.screen();
  sc.clear_area(1, 1, 1, 78);
  sc.say(1, 4, "Familia    : ");
  sc.say(1, 17, xb::transform(s.MNUMERO, "999"));
  sc.say(1, 21, s.MNOMBRE);
  paint_caption(s, kCoverPageKey, 1);
  clear_message_line(s);

  xb::WorkArea& a = family_record(s);
  RECLOCK(s, 0);
  family_page2().load(c, a);
  for (int n = 1; n <= kRelatives; ++n) {
    xb::Decimal& red = c.A_OTRORED[static_cast<std::size_t>(n)];
    if (red < xb::Decimal(0) || red > xb::Decimal(9)) red = 0;
  }
  s.MPASA = "+";
}

// The data of child n when its row is empty.
void clear_child(CoverData& c, int n) {
  const auto i = static_cast<std::size_t>(n);
  c.A_HIJODNI[i] = std::string(10, ' ');
  c.A_HIJONOM[i] = std::string(35, ' ');
  c.A_HIJOPAR[i] = std::string(5, ' ');
  c.A_HIJOFAM[i] = " ";
  c.A_HIJODIS[i] = " ";
  c.A_HIJOCON[i] = " ";
  c.A_HIJOCEU[i] = " ";
  clear_person(c, n + 2);
  c.A_ADOP[i] = xb::Date();
  c.A_FALL[i] = xb::Date();
}

// The data of relative n when its row is empty.
void clear_relative(CoverData& c, int n) {
  const auto i = static_cast<std::size_t>(n);
  c.A_OTRONOM[i] = std::string(35, ' ');
  c.A_OTROPAR[i] = std::string(5, ' ');
  c.A_OTROFAM[i] = " ";
  c.A_OTRODIS[i] = " ";
  c.A_OTROCON[i] = " ";
  c.A_OTRORED[i] = 0;
  c.A_NACI[i + 8] = xb::Date();
  c.A_ADOP[i + 6] = xb::Date();
  c.A_FALL[i + 6] = xb::Date();
  c.A_NIVE[i] = " ";
}

bool esc(Session& s) { return s.console.last_key() == con::key::kEsc; }

// The children's rows; false when Esc ended the pass.
bool children_block(Session& s, CoverData& c, bool edit) {
  for (int n = 1; n <= kChildren; ++n) {
    if (run_group(s, c, child_row(), edit, n)) return false;
    if (s.M_SALTO == "+") break;
    const std::string& cla = c.A_HIJOCLA[static_cast<std::size_t>(n)];
    if (blank(cla)) clear_child(c, n);
    if (edit && (cla == "+" || cla == "-")) {
      F_ADICIO(s, c, n + 2, c.A_HIJONOM[static_cast<std::size_t>(n)], c.A_HIJOFAM[static_cast<std::size_t>(n)]);
      if (esc(s)) return false;
    }
  }
  return true;
}

// The relatives' rows; false when Esc ended the pass.
bool relatives_block(Session& s, CoverData& c, bool edit) {
  for (int n = 1; n <= kRelatives; ++n) {
    if (run_group(s, c, relative_row(), edit, n)) return false;
    if (s.M_SALTO == "+") break;
    if (blank(c.A_OTRODNI[static_cast<std::size_t>(n)])) {
      clear_relative(c, n);
    } else if (edit) {
      F_ADICIO(s, c, n + 8, c.A_OTRONOM[static_cast<std::size_t>(n)], c.A_OTROFAM[static_cast<std::size_t>(n)]);
      if (esc(s)) return false;
    }
  }
  return true;
}

// One pass over the page; false when it ended by Esc.
bool page_pass(Session& s, CoverData& c, bool edit) {
  set_key(s, con::key::kEsc, F_ESCAREN);
  s.M_SALTO = "-";
  clear_message_line(s);
  if (!children_block(s, c, edit)) return false;
  s.M_SALTO = "-";
  if (!relatives_block(s, c, edit)) return false;
  s.M_SALTO = "-";
  if (run_group(s, c, other_parent_group(), edit)) return false;
  if (blank(c.MCUSTODNIF)) c.MCUSTODNOM = std::string(35, ' ');
  if (run_group(s, c, representative_group(), edit)) return false;
  if (blank(c.MREPRESDNI)) c.MREPRESNOM = std::string(35, ' ');
  return true;
}

// The save of an accepted edit pass; false when the children's new records
// were refused (nothing written).
bool save(Session& s, CoverData& c) {
  std::string filing;
  for (int n = 1; n <= kChildren; ++n)
    if (c.A_HIJOCLA[static_cast<std::size_t>(n)] == "+") filing += static_cast<char>('0' + n + 2);
  const std::string missing = missing_members(s, filing);
  if (persons_refused(s, missing)) return false;
  // The children change the family's minimums: the returns page 1 reopens are
  // reopened here too, with the filing children's.
  reopen_returns(s, c, std::string(couple_persons(c)) + filing, "C");
  add_persons(s, c, missing);

  xb::WorkArea& a = family_record(s);
  RECLOCK(s, 0);
  family_page2().save(c, a);
  family_persons_3_12().save(c, a);

  for (int n = 1; n <= kChildren; ++n) {
    const int i = n + 2;
    if (c.A_HIJOCLA[static_cast<std::size_t>(n)] == "+") {
      s.MMENUDECLA += static_cast<char>('0' + i);
      xb::WorkArea& r = take_person(s, c, i);
      child_record(n).save(c, r);
    } else if (find_person(s, i) && !s.areas.current().deleted()) {
      RECLOCK(s, 0);
      s.areas.current().delete_record();
    }
  }

  // The family record stays locked and current: its changes are written now,
  // so that the other stations read them.
  family_record(s);
  RECLOCK(s, 0);
  a.flush();
  commit_tables(s);
  return true;
}

}  // namespace

ScreenLayout cover_page2_layout() {
  CoverData c;
  ScreenLayout l = caption_page("DATOS11", kCoverPageKey, 1);
  for (int n = 1; n <= kChildren; ++n) add_places(l.fields, layout(child_row(), c, n));
  for (int n = 1; n <= kRelatives; ++n) add_places(l.fields, layout(relative_row(), c, n));
  add_places(l.fields, layout(other_parent_group(), c));
  add_places(l.fields, layout(representative_group(), c));
  return l;
}

void DATOS11(Session& s, CoverData& c) {
  load(s, c);
  for (;;) {
    switch (run_page(s, [&s, &c](bool edit) { return page_pass(s, c, edit); })) {
      case PageOutcome::kAbandoned:
      case PageOutcome::kDiscarded:
        return;
      case PageOutcome::kAcceptedDisplay:
        for (int n = 1; n <= kChildren; ++n)
          if (c.A_HIJOCLA[static_cast<std::size_t>(n)] == "+") s.MMENUDECLA += static_cast<char>('0' + n + 2);
        return;
      case PageOutcome::kAcceptedEdit:
        if (save(s, c)) return;
        s.MPASA = "-";  // refused: the page is edited again as typed
        break;
    }
  }
}

}  // namespace app

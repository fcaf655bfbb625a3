/*
 * Tests the region and relationship code tables through the shell fixture. Opening a table draws a
 * framed list at fixed places on the grid and pushes one window. The F_GET fields below open a
 * table when they are entered, and their check accepts or refuses the code typed. Screen text is
 * read back with at(row, column, width), and window depth and key bindings are checked after each
 * read(). read() returns false when the typed keys run out while a field is still waiting.
 */
#include "app/register/code_tables.hpp"

#include <gtest/gtest.h>

#include <string>

#include "app/shell/input_fields.hpp"
#include "app/shell/toolkit.hpp"
#include "app/shell/toolkit_test_support.hpp"
#include "console/keys.hpp"

namespace app {
namespace {

using test::ShellFixture;

struct CodeTablesTest : ShellFixture {
  // A region field at row 11, column 68 as on the cover pages: the table opens
  // on entry and the check closes it.
  xb::Decimal comunidad = 0;
  // The picture "99" takes two digits, so typing the second one leaves the field and runs the
  // check without an Enter.
  void get_region_field() {
    F_GET(s, 11, 68, con::var("MCOMUNFAM", comunidad), "99", [this] { return F_COMUNI(s, 0); },
          [this] { return check_region_code(s, comunidad); });
  }
  std::string parentesco = " ";
  // `kind` is captured by both lambdas, so the table shown and the check always use the same set
  // of codes.
  void get_relationship_field(int kind) {
    F_GET(s, 12, 52, con::var("A_HIJOFAM", parentesco), "#", [this, kind] { return F_FAMILIAR(s, kind); },
          [this, kind] { return check_relationship_code(s, parentesco, kind); });
  }
};

TEST_F(CodeTablesTest, RegionTableTextsAndPlaces) {
  F_COMUNI(s, 0);
  EXPECT_EQ(at(3, 1, 27), "░░░TABLA DE COMUNIDADES░░░░");
  EXPECT_EQ(at(5, 3, 12), "1 ANDALUCIA ");
  EXPECT_EQ(at(8, 3, 16), "4 ILLES BALEARS ");
  EXPECT_EQ(at(11, 3, 20), "7 CASTILLA-LA MANCHA");
  EXPECT_EQ(at(13, 3, 11), "9 CATALUÑA ");
  EXPECT_EQ(at(14, 2, 15), "10 EXTREMADURA ");
  EXPECT_EQ(at(17, 2, 19), "13 REGION DE MURCIA");
  EXPECT_EQ(at(18, 2, 12), "16 LA RIOJA ");
  EXPECT_EQ(at(21, 2, 20), "19 CIUDAD DE MELILLA");
  EXPECT_EQ(at(22, 0, 29), "║ 20 NO RESIDENTE(OBL.PERS) ║");  // the bar's line cleared first
  EXPECT_EQ(at(23, 2, 22), "21 TRASLADO REDIDENCIA");
  // The hint beside the table appears only when the table is at column 0; the next test shows that
  // column 40 leaves row 23's left part blank.
  EXPECT_EQ(at(23, 29, 45), " Código Comunidad Autónoma : 1 a 13 y 16 a 20");
  EXPECT_EQ(s.A_VENTANA.depth(), 1u);
}

TEST_F(CodeTablesTest, RegionTableAtAnotherColumnHasNoHintBeside) {
  // The column argument shifts the whole table: "9 CATALUÑA" moves from column 3 to column 43.
  F_COMUNI(s, 40);
  EXPECT_EQ(at(13, 43, 10), "9 CATALUÑA");
  EXPECT_EQ(at(23, 42, 22), "21 TRASLADO REDIDENCIA");
  EXPECT_EQ(at(23, 0, 40), std::string(40, ' '));
}

// Characters of a UTF-8 text.
int chars(const std::string& text) {
  // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx). For example, "situación" is
  // 10 bytes but 9 characters, and at() needs the width in characters.
  int n = 0;
  for (char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

TEST_F(CodeTablesTest, RelationshipTableByKind) {
  const std::string children[] = {
      "0 Hijo Menor", " ", "2 Hijo Incapacitado", "  Judicialmente", "3 Hijo Conviviviendo",
      "  con padres no casados", "4 Hijo situación 2 y 3", " ", "6 Hijo Custo.comparti.",
      "7 Hijo situación 2 y 6"};
  const std::string others[] = {
      "0 Hijo  ", "1 Otros Descendientes", "2 Hijo Incapacitado", "  Judicialmente",
      "3 Hijo Conviviviendo", "  con padres no casados", "4 Hijo situación 2 y 3", "5 Ascendiente",
      "6 Hijo Custo.comparti.", "7 Hijo situación 2 y 6"};
  // The children's kind shows blank lines in place of codes 1 and 5, which CodeChecks refuses for
  // kind 1.
  F_FAMILIAR(s, kFamiliarHijos);
  EXPECT_EQ(at(8, 55, 23), "░░RELACION FAMILIAR░░░░");
  for (int i = 0; i < 10; ++i) EXPECT_EQ(at(11 + i, 55, chars(children[i])), children[i]) << i;
  EXPECT_EQ(at(20, 54, 25), "║7 Hijo situación 2 y 6 ║");  // over the bar's line, cleared first
  close_code_table(s);
  // Closing the table restores what was under it, so its first line's cells read blank again.
  EXPECT_EQ(at(11, 55, 12), std::string(12, ' '));
  F_FAMILIAR(s, kFamiliarOtros);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(at(11 + i, 55, chars(others[i])), others[i]) << i;
}

TEST_F(CodeTablesTest, CodeChecks) {
  // The range -1..22 covers every edge: 0, 14, 15 and 22 are refused, and so are negatives.
  for (int code = -1; code <= 22; ++code) {
    const bool ok = (code >= 1 && code <= 13) || (code >= 16 && code <= 21);
    EXPECT_EQ(region_code_valid(xb::Decimal(code)), ok) << code;
  }
  for (const char* code : {"0", "2", "3", "4", "6", "7"}) EXPECT_TRUE(relationship_code_valid(code, 1));
  // An empty code is refused just like a blank one.
  for (const char* code : {"1", "5", " ", "8", ""}) EXPECT_FALSE(relationship_code_valid(code, 1));
  for (const char* code : {"0", "1", "2", "3", "4", "5", "6", "7"}) EXPECT_TRUE(relationship_code_valid(code, 2));
  for (const char* code : {" ", "8", "-"}) EXPECT_FALSE(relationship_code_valid(code, 2));
}

TEST_F(CodeTablesTest, RefusedRegionKeepsTheTableOpen) {
  // "15" is outside both accepted ranges, so the check refuses it and the table stays open with
  // the code still in the field.
  type("15");  // the last position leaves the field as Enter does
  get_region_field();
  EXPECT_FALSE(read());  // keys ran out in the field
  EXPECT_EQ(s.A_VENTANA.depth(), 1u);
  EXPECT_EQ(at(11, 68, 2), "15");
  EXPECT_EQ(at(19, 2, 23), "17 COMUNIDAD VALENCIANA");
}

TEST_F(CodeTablesTest, AcceptedRegionClosesTheTable) {
  const auto before = cells();
  // "15" is refused first, then "17" is typed over it and accepted, which closes the table.
  type("1517");
  get_region_field();
  EXPECT_TRUE(read());
  EXPECT_EQ(comunidad, xb::Decimal(17));
  EXPECT_TRUE(s.A_VENTANA.empty());
  EXPECT_FALSE(bound(con::key::kEsc));
  EXPECT_FALSE(bound(kParkedEscKey));
  EXPECT_FALSE(bound(kParkedEscFreeKey));
  // The screen is as before but for the field.
  const auto after = cells();
  for (std::size_t i = 0; i < after.size(); ++i) {
    // The cells are a flat 80-column grid; for example, index 908 is row 11, column 28.
    const int r = static_cast<int>(i / 80), c = static_cast<int>(i % 80);
    if (r == 23 || (r == 11 && c >= 68 && c <= 69)) continue;  // prompt line and field
    EXPECT_TRUE(after[i].ch == before[i].ch && after[i].attr == before[i].attr) << r << "," << c;
  }
  EXPECT_EQ(at(11, 68, 2), "17");
}

TEST_F(CodeTablesTest, EscWithTheTableOpenClosesItBeforeTheScreenHandlerEndsTheRead) {
  F_ABRECUAD(s, 7, 10, 20, 40, "OTRA");  // a window of the page, which must stay
  const std::size_t depth = s.A_VENTANA.depth();
  const auto before = cells();
  // F_ESCAREN is the page's own Esc handler; MPASA turning "+" shows that it ran after the table
  // closed.
  set_key(s, con::key::kEsc, F_ESCAREN);
  s.MPASA = " ";
  type("1{Esc}");
  get_region_field();
  EXPECT_TRUE(read());
  EXPECT_EQ(s.MPASA, "+");
  EXPECT_EQ(s.A_VENTANA.depth(), depth);
  // Esc is bound again to the page handler, and both parked keys used while the table was open are
  // gone.
  EXPECT_TRUE(bound(con::key::kEsc));
  EXPECT_FALSE(bound(kParkedEscKey));
  EXPECT_FALSE(bound(kParkedEscFreeKey));
  // The screen is the page's again, but for the field itself.
  const auto after = cells();
  for (std::size_t i = 0; i < after.size(); ++i) {
    const int r = static_cast<int>(i / 80), c = static_cast<int>(i % 80);
    if (r == 23 || (r == 11 && c >= 68 && c <= 69)) continue;  // prompt line and field
    EXPECT_TRUE(after[i].ch == before[i].ch && after[i].attr == before[i].attr) << r << "," << c;
  }

  // Esc goes on ending reads as the page's handler (no stale window closed).
  type("{Esc}");
  get_relationship_field(kFamiliarHijos);
  EXPECT_TRUE(read());
  EXPECT_EQ(s.A_VENTANA.depth(), depth);
}

TEST_F(CodeTablesTest, RelationshipFieldRefusesCodesOfTheOtherKind) {
  // With the children's kind, "5" is refused and "6" is accepted, so the field keeps "6".
  type("56");
  get_relationship_field(kFamiliarHijos);
  EXPECT_TRUE(read());
  EXPECT_EQ(parentesco, "6");
  EXPECT_TRUE(s.A_VENTANA.empty());
  EXPECT_FALSE(bound(con::key::kEsc));
}

}  // namespace
}  // namespace app

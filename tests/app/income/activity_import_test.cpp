// The import of activity items: the text of a client line fixed per section,
// its 31 amounts read from the 13-character slices, and the import window as a
// user types at it, on an office with the other programs' tables in its folder.
#include "app/income/activity_import.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../calc/calc_test_support.hpp"
#include "app/shell/tables.hpp"
#include "support/screen_text.hpp"
#include "xbase/dbf/table.hpp"
#include "xbase/num/decimal.hpp"

namespace app::income {
namespace {

using namespace xb::literals;
using calc::test::CalcOffice;
using xb::Decimal;

// A text of `width` blanks with `piece` written from 1-based position `pos`.
struct Piece {
  int pos;
  std::string text;
};
std::string text_of(std::vector<Piece> pieces, int width = 70) {
  std::string t(static_cast<std::size_t>(width), ' ');
  for (const Piece& p : pieces) t.replace(static_cast<std::size_t>(p.pos - 1), p.text.size(), p.text);
  return t;
}

// An amount right-aligned in its 13 characters.
std::string slice(std::string_view amount) { return std::string(13 - amount.size(), ' ') + std::string(amount); }

TEST(ActivityImport, EachActivitySectionHasItsTable) {
  EXPECT_EQ(import_table("D1"), "EMPDN15.DBF");
  EXPECT_EQ(import_table("D2"), "EMPDS15.DBF");
  EXPECT_EQ(import_table("D4"), "EMPEM15.DBF");
  EXPECT_EQ(import_table("D5"), "AGREM15.DBF");
  for (std::string_view other : {"D3", "D6", "A ", "D1 ", ""}) EXPECT_FALSE(import_table(other)) << other;
  int width = 0;
  for (const xb::FieldDesc& f : import_table_fields()) width += f.width;
  EXPECT_EQ(width, 467);  // the other programs' line without its CR LF
}

TEST(ActivityImport, TheTextIsFixedForItsSection) {
  const std::string activity = "TALLER DE REPARACION DE COC";  // 27 characters
  struct Case {
    const char* what;
    std::string section;
    std::string texto;  // as the other program wrote it (60 characters or fewer)
    std::string item;   // the 70-character item text
  };
  const Case cases[] = {
      {"four digits without point: 123.4 at 28-32, a blank at 33, 34-40 kept, the rest blank", "D1",
       text_of({{1, activity}, {28, "1234"}, {34, "ABCDEFG"}, {41, "LOST"}}, 60),
       text_of({{1, activity}, {28, "123.4"}, {34, "ABCDEFG"}})},
      {"right-aligned epigraph: its blanks removed first", "D2", text_of({{1, activity}, {30, "1234"}, {34, "X"}}, 60),
       text_of({{1, activity}, {28, "123.4"}, {34, "X"}})},
      {"point already at 31: unchanged", "D4", text_of({{1, activity}, {28, "123.45"}, {34, "MODULO1"}}, 60),
       text_of({{1, activity}, {28, "123.45"}, {34, "MODULO1"}})},
      {"five digits: the point before the fourth, the sixth place given way", "D1", text_of({{28, "12345"}}, 60),
       text_of({{28, "123.45"}})},
      {"no epigraph: a point all the same", "D1", text_of({{1, "X"}}, 60), text_of({{1, "X"}, {31, "."}})},
      {"D5: position 19 blanked, nothing else", "D5", text_of({{1, "CEREALES"}, {19, "*"}, {20, "0.95"}, {60, "+"}}, 60),
       text_of({{1, "CEREALES"}, {20, "0.95"}, {60, "+"}})},
      {"a short TEXTO is padded, a long one cut to 60", "D5", std::string(65, 'Z'),
       std::string(18, 'Z') + " " + std::string(41, 'Z') + std::string(10, ' ')},
      {"another section: as it came", "C ", "ACCIONES", text_of({{1, "ACCIONES"}})},
  };
  for (const Case& c : cases) {
    const std::string got = imported_text(c.section, c.texto);
    EXPECT_EQ(got.size(), 70u) << c.what;
    EXPECT_EQ(got, c.item) << c.what;
  }
}

TEST(ActivityImport, AmountsAreReadFromTheirSlices) {
  const std::string valor1 = slice("1234.56") + std::string(13, ' ') + slice("-100.00") + slice("12a.5") +
                             "7.5          " + slice("1 2") + slice("***.**") + slice("+3") + slice(".") +
                             slice("99999999.99");
  const std::string valor2 = slice("11") + slice("12") + "  77";  // 30 characters: 13 read partly, 14-20 missing
  const std::string valor3 = std::string(130, ' ') + slice("31.31");
  ASSERT_EQ(valor1.size(), 130u);
  const auto a = import_amounts(valor1, valor2, valor3);
  const Decimal expected[] = {0,      "1234.56"_dec, 0, "-100.00"_dec, 0, "7.5"_dec, 0, 0, 3, 0, "99999999.99"_dec,
                              11,     12,            77, 0,           0, 0,         0, 0, 0, 0, 0,
                              0,      0,             0, 0,            0, 0,         0, 0, 0, "31.31"_dec};
  for (std::size_t k = 0; k < a.size(); ++k) EXPECT_EQ(a[k], expected[k]) << "amount " << k;
  EXPECT_EQ(import_amount("       12a.5 "), 0);  // an unreadable slice
  EXPECT_EQ(import_amount(""), 0);
}

// The office of family 7 with the import table of section D1, named in lower
// case as another program may leave it. Clients: 12 twice (the first is
// taken) and 5.
class ImportWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    o.b.family(7).declarant("GARCÍA, JUAN", "12345678Z");
    o.open(7);
    o.s.MMEMAVISO = "\a";
    o.console.screen().clear();
    o.backend.set_trace([this](const con::Screen* screen, int, bool, int) {
      if (screen != nullptr) shots.push_back(*screen);
    });
    w.MAPARTADO = "D1";
    w.MDECLAR = "1";
    open_scope(o.s, w);
    w.MNUEVOELE = 3;
    w.MELEMENTO = 9999;
  }

  void make_clients(const std::string& name, std::vector<xb::FieldDesc> fields) {
    xb::Table t = xb::Table::create(o.dir.file(name), fields);
    const auto client = [&t](std::string numero, std::string texto, std::string valor1, std::string valor3) {
      t.append_blank();
      t.set_text("NUMERO", numero);
      t.set_text("TEXTO", texto);
      if (t.field_number("VALOR1") != 0) t.set_text("VALOR1", valor1);
      if (t.field_number("VALOR3") != 0) t.set_text("VALOR3", valor3);
    };
    client("  12", text_of({{1, "CARPINTERIA"}, {28, " 5041"}, {34, "NORMAL"}}, 60),
           slice("2500.00") + slice("-30.10"), std::string(130, ' ') + slice("310.00"));
    client("12  ", text_of({{1, "SEGUNDA LINEA"}}, 60), slice("1.00"), "");
    client("   5", text_of({{1, "OTRO CLIENTE"}}, 60), slice("9.00"), "");
    t.close();
  }

  bool import(std::string_view keys) {
    o.backend.type(keys);
    return F_IMPORTAR(o.s, w);
  }

  // The first screen showing `text` at row `r`, column `c` (nullptr when none).
  const con::Screen* shot_with(int r, int c, const std::string& text) const {
    for (const con::Screen& s : shots)
      if (test_support::at(s, r, c, static_cast<int>(test_support::characters(text).size())) == text) return &s;
    return nullptr;
  }

  void expect_window_gone() {
    EXPECT_TRUE(o.s.A_VENTANA.empty());
    EXPECT_EQ(test_support::at(o.console.screen(), 6, 27, 27), std::string(27, ' '));
    EXPECT_FALSE(o.s.areas.area(kAreaImport).is_open());
    EXPECT_EQ(o.s.areas.selected(), kAreaRenta);
  }

  CalcOffice o;
  ItemWork w;
  std::vector<con::Screen> shots;
};

TEST_F(ImportWindow, ANumberNoClientHasIsAskedAgainThenTheFirstRecordIsTakenOver) {
  make_clients("empdn15.dbf", import_table_fields());
  w.MCLAVE = "A ";
  ASSERT_TRUE(import("77{Enter}12{Enter}"));

  const con::Screen* asked = shot_with(15, 28, "¿ NUMERO ?");
  ASSERT_NE(asked, nullptr);
  EXPECT_EQ(test_support::at(*asked, 15, 38, 16), "    0  (-) Salir");  // the number asked at 39-42
  EXPECT_EQ(test_support::at(*asked, 6, 32, 16), " IMPORTAR DATOS ");
  EXPECT_EQ(test_support::at(*asked, 9, 29, 21), "Indique el Número del");
  EXPECT_EQ(test_support::at(*asked, 10, 29, 21), "Declarante en el otro");
  EXPECT_EQ(test_support::at(*asked, 11, 29, 18), "Programa de Origen");
  const con::Screen* refused = shot_with(13, 29, "¡ NO EXISTE !");
  ASSERT_NE(refused, nullptr);
  EXPECT_EQ(test_support::at(*refused, 15, 39, 4), "  77");
  EXPECT_EQ(o.console.bells(), 2);  // one at each ask

  EXPECT_EQ(w.MELEMENTO, 4);
  EXPECT_EQ(w.MCLAVE, "  ");
  EXPECT_EQ(w.MTEXTO, text_of({{1, "CARPINTERIA"}, {28, "504.1"}, {34, "NORMAL"}}));
  EXPECT_EQ(w.MVALOR, 0);
  EXPECT_EQ(w.MVALORANT, 0);
  ASSERT_EQ(w.A_ELEMENTO.size(), 32u);
  EXPECT_EQ(w.A_ELEMENTO[1], "2500.00"_dec);
  EXPECT_EQ(w.A_ELEMENTO[2], "-30.10"_dec);
  EXPECT_EQ(w.A_ELEMENTO[3], 0);
  EXPECT_EQ(w.A_ELEMENTO[31], "310.00"_dec);
  EXPECT_EQ(w.A_ELEANTE, zero_slots(31));
  expect_window_gone();
}

TEST_F(ImportWindow, AMissingTableIsSaidAndNothingTaken) {
  w.MAPARTADO = "D2";
  ASSERT_FALSE(import("x"));
  const con::Screen* said = shot_with(9, 29, "NO EXISTE EL FICHERO");
  ASSERT_NE(said, nullptr);
  EXPECT_EQ(test_support::at(*said, 10, 29, 15), "DE IMPORTACION.");
  EXPECT_EQ(test_support::at(*said, 12, 29, 15), "Pulse una tecla");
  EXPECT_EQ(o.console.bells(), 2);
  EXPECT_TRUE(o.backend.finished());
  EXPECT_EQ(w.MTEXTO, std::string(70, ' '));
  expect_window_gone();
}

TEST_F(ImportWindow, LeavingAtTheNumberTakesNothing) {
  make_clients("EMPDN15.DBF", import_table_fields());
  ASSERT_FALSE(import("-"));
  EXPECT_EQ(w.MELEMENTO, -1);
  EXPECT_EQ(w.MTEXTO, std::string(70, ' '));
  EXPECT_TRUE(w.A_ELEMENTO.empty());
  expect_window_gone();
}

TEST_F(ImportWindow, ATableWithoutTheImportFieldsIsSaidUnreadable) {
  std::vector<xb::FieldDesc> fields = import_table_fields();
  fields.pop_back();  // no VALOR3
  make_clients("EMPDN15.DBF", fields);
  ASSERT_FALSE(import("x"));
  const con::Screen* said = shot_with(9, 29, "NO SE PUEDE LEER EL");
  ASSERT_NE(said, nullptr);
  EXPECT_EQ(test_support::at(*said, 10, 29, 23), "FICHERO DE IMPORTACION.");
  expect_window_gone();
}

}  // namespace
}  // namespace app::income

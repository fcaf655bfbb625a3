// The wealth-tax display as a user drives it: the members offered, the scale
// bracket of the liquidation page, the page named on row 23 by its code as
// typed, an item list that runs over several frames with the couple's common
// items at half, the print run to VISPATRI.TXT, and the amounts of the lists.
#include "app/display/wealth_display.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "../income/income_test_support.hpp"
#include "support/office_builder.hpp"
#include "support/temp_dir.hpp"
#include "xbase/num/decimal.hpp"
#include "xbase/num/strings.hpp"

namespace {

using app::test::Shot;
using app::test::Station;
using namespace xb::literals;

class WealthDisplayTest : public app::test::IncomeFixture {
 protected:
  // Family 5: an urban property of 1,000,000.00 (a liquidable base of
  // 300,000.00 after the general minimum), and what `more` adds.
  Station& owner(const std::function<void(test_support::OfficeBuilder&)>& more = {}) {
    Station& st = on_family([&more](test_support::OfficeBuilder& b) {
      b.item(5, 1, "  ").clave("A ").texto("PO9872023VH5797S0001WXCALLE MAYOR 1, MADRID").valor("1000000");
      if (more) more(b);
    });
    const std::string stub = tools.file("view.sh");
    test_support::write_bytes(stub, "#!/bin/sh\nexit 0\n");
    ::chmod(stub.c_str(), 0755);
    st.s.MMEMDIRWIN = stub;
    st.s.MMEMIMPWIN = "+";
    return st;
  }

  // The option with `keys` (the member, pages, and "-" out of the prompt and the chooser).
  void display(Station& st, const std::string& keys) {
    run(st, keys, [&st] {
      st.s.MOPCION = "2";
      app::display::ENTVISPA(st.s);
    });
  }

  test_support::TempDir tools;
};

TEST_F(WealthDisplayTest, TheScalePageShowsTheBracketOfTheBase) {
  Station& st = owner();
  display(st, "110 {Enter}--");
  const Shot* index = waiting_at("¿ PAGINA ?");
  ASSERT_NE(index, nullptr);
  EXPECT_NE(index->row(3).find(" 1.6.- VISUALIZAR PATRIMONIO POR PANTALLA "), std::string::npos);
  EXPECT_EQ(index->at(13, 1, 2), "->");   // page 1
  EXPECT_EQ(index->at(14, 1, 2), "->");   // page 2: the property
  EXPECT_EQ(index->at(15, 1, 2), "  ");   // page 3: no business assets
  EXPECT_EQ(index->at(16, 38, 2), "->");  // page 9
  EXPECT_EQ(index->at(17, 38, 2), "->");  // page 10

  const Shot* page = waiting_at("VISUALIZANDO PAGINA 10");
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(xb::alltrim(page->at(3, 13, 13)), "300,000.00");  // liquidable base
  EXPECT_EQ(xb::alltrim(page->at(5, 13, 13)), "300,000.00");  // base for the scale
  // The bracket from 167,129.45 (quota 334.26); the rest 132,870.55 at 0.30 %.
  EXPECT_EQ(xb::alltrim(page->at(6, 13, 13)), "167,129.45");
  EXPECT_EQ(xb::alltrim(page->at(6, 32, 13)), "334.26");
  EXPECT_EQ(xb::alltrim(page->at(7, 13, 13)), "132,870.55");
  EXPECT_EQ(page->at(7, 27, 4), "0.30");
  EXPECT_EQ(xb::alltrim(page->at(7, 32, 13)), "398.61");
  EXPECT_EQ(xb::alltrim(page->at(8, 65, 13)), "732.87");  // the full quota
  EXPECT_NE(page->row(8).find("Cuota íntegra"), std::string::npos);
  EXPECT_EQ(st.s.MCUOINT, "732.87"_dec);
}

TEST_F(WealthDisplayTest, OnlyTheFilingMembersAreOfferedAndTheCoupleIsRefused) {
  Station& st = owner([](test_support::OfficeBuilder& b) { b.family(5).spouse("SANZ, LUIS", "87654321X"); });
  ASSERT_EQ(st.s.MMENUDECLA, "012");
  display(st, "0-");
  const std::vector<const Shot*> asks = all_waiting_at("¿DECLARANTE?");
  ASSERT_GE(asks.size(), 2U);
  EXPECT_GT(asks.back()->bells, asks.front()->bells);  // "0" refused
  EXPECT_EQ(waiting_at("¿ PAGINA ?"), nullptr);
  const Shot& first = *asks.front();
  EXPECT_EQ(first.at(7, 2, 13), "1.- RUIZ, EVA");
  EXPECT_EQ(first.at(8, 2, 14), "2.- SANZ, LUIS");
  EXPECT_EQ(xb::alltrim(first.at(9, 2, 10)), "");
  EXPECT_EQ(first.at(5, 47, 24), "OBLIGACION     IMPRESION");
  EXPECT_EQ(first.at(7, 62, 9), "PENDIENTE");
}

// The first screen of page 1, and of the summary (page 9 opens with the same
// identification lines), drawn over the index: the page area is cleared first, so
// the lines the page writes field by field keep nothing of the index beside them
// (the declarant's state "PENDIENTE" on row 7, the index's lines on rows 8 and 10).
TEST_F(WealthDisplayTest, TheIdentificationLinesKeepNothingOfTheIndex) {
  Station& st = owner();
  const auto blanks = [](std::size_t n) { return std::string(n, ' '); };
  const std::vector<std::string> rows = {
      "DELEGACION     :" + blanks(23) + "DECLARACION  :          - PENDIENTE",
      "ADMINISTRACION :" + blanks(23) + "PERIODO DEL  : 01-01-15 AL 31-12-15",
      "CODIGO         :" + blanks(23) + "REGIM.MATRIM.:",
      "DECLARANTE: 12345678Z  RUIZ, EVA" + blanks(30) + "0 DISMIN.:",
      "Domicilio",
      blanks(64) + "O.REAL :",
  };
  struct Case {
    const char* keys;
    const char* shown;
  };
  const std::vector<Case> cases = {{"11 {End}--", "VISUALIZANDO PAGINA 1 "},
                                   {"19 {End}--", "VISUALIZANDO PAGINA RESUMEN"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    display(st, c.keys);
    const Shot* page = waiting_at(c.shown);
    ASSERT_NE(page, nullptr);
    for (std::size_t i = 0; i < rows.size(); ++i)
      EXPECT_EQ(xb::rtrim(page->at(5 + static_cast<int>(i), 1, 78)), rows[i]) << "row " << 5 + i;
    EXPECT_EQ(page->at(4, 1, 3), "═══");  // the frame's line under the title stays
  }
}

// Row 23 names the page with its code as typed, two characters: a one-digit
// page keeps its blank before the two that lead to "/ [Fin]".
TEST_F(WealthDisplayTest, TheTitleWritesThePageCodeAsTyped) {
  Station& st = owner();
  struct Case {
    const char* keys;
    const char* row23;
  };
  const std::vector<Case> cases = {{"12 {End}--", "VISUALIZANDO PAGINA 2   / [Fin] FINALIZA"},
                                   {"110{End}--", "VISUALIZANDO PAGINA 10  / [Fin] FINALIZA"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    display(st, c.keys);
    const Shot* page = waiting_at("VISUALIZANDO PAGINA");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(xb::rtrim(page->at(23, 4, 74)), c.row23);
  }
}

// Twelve accounts of class E1: the couple's common one first at half, ten per
// frame, the rest after "Continua esta clave ...".
TEST_F(WealthDisplayTest, AListRunsOverFramesWithTheCommonItemsFirstAtHalf) {
  Station& st = owner([](test_support::OfficeBuilder& b) {
    b.family(5).spouse("SANZ, LUIS", "87654321X");
    b.item(5, 0, "  ").clave("E1").texto("BONOS COMUNES").valor("200000");
    for (int n = 1; n <= 11; ++n)
      b.item(5, 1, "  ").clave("E1").texto("OBLIGACION " + std::to_string(n)).valor(xb::Decimal(100 * n));
  });
  display(st, "14 {Enter}{Enter}{Enter}--");
  const Shot* first = showing(19, "Continua esta clave ...");
  ASSERT_NE(first, nullptr) << "no second frame";
  EXPECT_EQ(xb::rtrim(first->at(8, 2, 20)), "BONOS COMUNES");
  EXPECT_EQ(xb::alltrim(first->at(8, 65, 13)), "100,000.00");
  EXPECT_EQ(xb::rtrim(first->at(9, 2, 20)), "OBLIGACION 1");
  EXPECT_EQ(xb::rtrim(first->at(17, 2, 20)), "OBLIGACION 9");
  EXPECT_EQ(xb::alltrim(first->at(19, 65, 13)), "106,600.00");  // the class total
  EXPECT_EQ(first->at(19, 62, 2), "06");
  // The second frame: items 10 and 11.
  const Shot* second = showing(8, "OBLIGACION 10");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(xb::rtrim(second->at(9, 2, 20)), "OBLIGACION 11");
  EXPECT_EQ(xb::alltrim(second->at(9, 65, 13)), "1,100.00");
  EXPECT_EQ(xb::rtrim(second->at(10, 2, 20)), "");
}

// "00" on the text file: the summary, the liquidation and the property list,
// each under its heading (the first at line 0), rulers between them; the
// captions in Windows-1252.
TEST_F(WealthDisplayTest, AllPagesPrintedToTheTextFile) {
  Station& st = owner();
  display(st, "1+00--");
  const std::string file = read("VISPATRI.TXT");
  ASSERT_FALSE(file.empty());
  const std::string heading = "PATRIMONIO :   5/ 1.- DECLAR. RUIZ, EVA";
  // The heading at line 0, as the income display writes it from column 1.
  EXPECT_EQ(file.substr(0, heading.size() + 1), " " + heading);
  EXPECT_NE(file.substr(0, file.find("\r\n")).find("  PAGINA 9"), std::string::npos);
  const std::size_t p10 = file.find("  PAGINA 10\r\n");
  const std::size_t p2 = file.find("  PAGINA 2\r\n");
  ASSERT_NE(p10, std::string::npos);
  ASSERT_NE(p2, std::string::npos);
  EXPECT_LT(p10, p2);
  EXPECT_EQ(file.find("  PAGINA 3"), std::string::npos);  // no data
  const std::string ruler(79, '-');
  EXPECT_NE(file.rfind(ruler, p10), std::string::npos);
  EXPECT_NE(file.find("DELEGACION     : "), std::string::npos);
  EXPECT_NE(file.find("Cuota \xEDntegra"), std::string::npos);  // "í" as byte 237
  EXPECT_NE(file.find(" Hasta base     167,129.45             334.26\r\n"), std::string::npos);
  // Every line is written left to right: no carriage return inside a line.
  for (std::size_t at = file.find('\r'); at != std::string::npos; at = file.find('\r', at + 1))
    ASSERT_EQ(file.substr(at, 2), "\r\n") << "at " << at;
  EXPECT_NE(file.find("S U M A . . .[  ]"), std::string::npos);
  EXPECT_NE(file.find("1,000,000.00"), std::string::npos);
  EXPECT_EQ(st.s.MCCOMMAND, tools.file("view.sh") + " VISPATRI.TXT");
}

TEST(WealthListAmount, WidensAboveNineMillion) {
  struct Case {
    const char* value;
    const char* shown;
  };
  for (const Case& c : std::vector<Case>{{"1234.50", "     1,234.50"},
                                         {"-1234.50", "    -1,234.50"},
                                         {"9999999.99", " 9,999,999.99"},
                                         {"12345678.90", " 12345,678.90"}}) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(app::display::wealth_list_amount(xb::Decimal::parse(c.value).value()), c.shown);
  }
}

}  // namespace

// Pages 3 and 4 of the income-tax display as a user asks for them (family-menu
// option 5): page 3 with the work income of more items than its columns and the
// two blocks of movable capital, page 4 with more properties than a sheet holds
// and the headings of its sheets, alone and in the run of every page.
// Most checks read VISRENTA.TXT, where each caption stands on its value's line,
// so a block that steps over the wrong number of template lines shows at once.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "../income/income_test_support.hpp"
#include "printed_lines.hpp"
#include "app/shell/menus.hpp"
#include "support/captured_port.hpp"
#include "support/office_builder.hpp"
#include "support/temp_dir.hpp"
#include "xbase/num/strings.hpp"

namespace {

using app::test::line_of;
using app::test::lines_of;
using app::test::Shot;
using app::test::Station;

// The text of a property item: cadastral reference at 3, description at 23,
// the entity's NIF at 61.
std::string property_text(const std::string& reference, const std::string& description, const std::string& nif = "") {
  return "  " + xb::padr(reference, 20) + xb::padr(description, 38) + nif;
}

class IdentificationPagesTest : public app::test::IncomeFixture {
 protected:
  // Family 5, an individual return, with what `items` adds; printing goes to the text file.
  Station& family(const std::function<void(test_support::OfficeBuilder&)>& items) {
    Station& st = on_family([&items](test_support::OfficeBuilder& b) {
      b.family(5).set("ELEDECLAR", "I").set("TIPDECLAR", "O");
      items(b);
    });
    const std::string stub = tools.file("view.sh");
    test_support::write_bytes(stub, "#!/bin/sh\nexit 0\n");
    ::chmod(stub.c_str(), 0755);
    st.s.MMEMDIRWIN = stub;
    st.s.MMEMIMPWIN = "+";
    return st;
  }

  // Member 1's page `code` printed to the text file; its lines.
  std::vector<std::string> printed(Station& st, const std::string& code) {
    run(st, "51+" + code + "---", [&st] { app::family_menu(st.s); });
    return lines_of(read("VISRENTA.TXT"));
  }

  // Member 1's page `code` on the screen, `keys` at its pauses.
  void shown(Station& st, const std::string& code, const std::string& keys) {
    run(st, "51" + code + keys + "---", [&st] { app::family_menu(st.s); });
  }

  test_support::TempDir tools;
};

// What stands at column `col` of a printed line, `width` characters, trimmed.
std::string at(const std::string& line, int col, int width = 11) {
  const auto c = static_cast<std::size_t>(col);
  return c >= line.size() ? std::string() : xb::alltrim(line.substr(c, static_cast<std::size_t>(width)));
}

bool holds(const std::vector<std::string>& lines, const std::string& caption) {
  return !line_of(lines, caption).empty();
}

// Five work items, one more than the page's columns: the sums cover them all,
// the professional dues and legal defence stop at their limits.
TEST_F(IdentificationPagesTest, PageThreeSumsEveryWorkItemWithinTheLimits) {
  Station& st = family([](test_support::OfficeBuilder& b) {
    b.item(5, 1, "A ")
        .texto("EMPRESA UNO SL")
        .valor(4, "20000.00")
        .valor(10, "1270.00")
        .valor(12, "400.00")
        .valor(13, "200.00")
        .valor(1, "1000.00")
        .valor(3, "190.00")
        .valor(5, "1190.00");
    b.item(5, 1, "A ")
        .texto("EMPRESA DOS SL")
        .valor(4, "10000.00")
        .valor(10, "635.00")
        .valor(12, "500.00")
        .valor(13, "200.00");
    b.item(5, 1, "A ").texto("EMPRESA TRES SL").valor(4, "5000.00").valor(11, "100.00");
    b.item(5, 1, "A ").texto("EMPRESA CUATRO SL").valor(4, "3000.00").valor(3, "50.00").valor(14, "50.00");
    b.item(5, 1, "A ").texto("EMPRESA CINCO SL").valor(4, "2000.00").valor(1, "300.00").valor(14, "30.00");
  });
  const std::vector<std::string> lines = printed(st, "3 ");
  ASSERT_TRUE(holds(lines, "RENDIMIENTOS DEL TRABAJO"));
  EXPECT_EQ(at(line_of(lines, "Retribuciones dinerarias"), 67), "40,000.00");
  const std::string in_kind = line_of(lines, "Importes");
  EXPECT_EQ(at(in_kind, 27), "1,300.00");  // valuation of items 1 and 5
  EXPECT_EQ(at(in_kind, 39), "240.00");    // payments on account, items 1 and 4
  EXPECT_EQ(at(in_kind, 51), "80.00");     // passed on, items 4 and 5
  EXPECT_EQ(at(in_kind, 67), "1,190.00");
  EXPECT_EQ(at(line_of(lines, "Total ingresos computables"), 67), "41,190.00");
  EXPECT_EQ(at(line_of(lines, "Cotizaciones a la Seguridad Social"), 67), "1,905.00");
  EXPECT_EQ(at(line_of(lines, "Cuotas satisfechas a sindicatos"), 67), "100.00");
  EXPECT_EQ(at(line_of(lines, "Cuotas a colegios profesionales"), 67), "500.00");  // 900.00 given
  EXPECT_EQ(at(line_of(lines, "Gastos de defensa jur"), 67), "300.00");            // 400.00 given
  EXPECT_EQ(at(line_of(lines, "Total gastos deducibles"), 67), "2,805.00");
  EXPECT_EQ(at(line_of(lines, " Rendimiento neto . ."), 67), "38,385.00");
  EXPECT_EQ(at(line_of(lines, "Otros gastos deducibles"), 67), "2,000.00");
  // No capital income: the page ends after the work income.
  EXPECT_FALSE(holds(lines, "CAPITAL MOBILIARIO"));

  // On the screen the line before the first pause starts the next screen.
  shown(st, "3 ", "  ");
  const std::vector<const Shot*> pauses = all_waiting_at("VISUALIZANDO PAGINA 3 ");
  ASSERT_EQ(pauses.size(), 2U);
  EXPECT_EQ(pauses[0]->at(19, 1, 17), " Rendimiento neto");
  EXPECT_EQ(xb::alltrim(pauses[0]->at(19, 67, 11)), "38,385.00");
  EXPECT_EQ(pauses[1]->at(3, 1, 17), " Rendimiento neto");
  EXPECT_EQ(xb::alltrim(pauses[1]->at(3, 67, 11)), "38,385.00");
  EXPECT_EQ(pauses[1]->at(4, 1, 26), "   Otros gastos deducibles");
}

// Each capital block sums its own section only (the section is the loader's filter).
TEST_F(IdentificationPagesTest, PageThreeCapitalBlocksOfTheirOwnSections) {
  Station& st = family([](test_support::OfficeBuilder& b) {
    b.item(5, 1, "C1").texto("BANCO").valor(1, "19.00").valor(8, "100.00");
    b.item(5, 1, "C1").texto("ACCIONES").valor(2, "190.00").valor(9, "1000.00").valor(23, "30.00");
    b.item(5, 1, "C2").texto("DERECHOS DE AUTOR").valor(1, "150.00").valor(8, "1000.00").valor(23, "100.00");
  });
  const std::vector<std::string> lines = printed(st, "3 ");
  EXPECT_FALSE(holds(lines, "RENDIMIENTOS DEL TRABAJO"));
  const std::string interest = line_of(lines, "Intereses de cuentas");
  EXPECT_EQ(at(interest, 51), "19.00");
  EXPECT_EQ(at(interest, 67), "100.00");
  const std::string dividends = line_of(lines, "Dividendos");
  EXPECT_EQ(at(dividends, 51), "190.00");
  EXPECT_EQ(at(dividends, 67), "1,000.00");
  const std::string savings_totals = line_of(lines, "Totales:", 0);
  EXPECT_EQ(at(savings_totals, 51), "209.00");
  EXPECT_EQ(at(savings_totals, 67), "1,100.00");
  EXPECT_EQ(at(line_of(lines, "Gastos de administraci"), 67), "30.00");
  EXPECT_EQ(at(line_of(lines, "Rendimiento neto reducido (base del ahorro)"), 67), "1,070.00");

  const std::string author = line_of(lines, "Propiedad intelectual");
  EXPECT_EQ(at(author, 51), "150.00");
  EXPECT_EQ(at(author, 67), "1,000.00");
  const std::string general_totals = line_of(lines, "Totales:", 1);
  EXPECT_EQ(at(general_totals, 51), "150.00");
  EXPECT_EQ(at(general_totals, 67), "1,000.00");
  EXPECT_EQ(at(line_of(lines, "Rendimiento neto reducido (base general)"), 67), "900.00");
}

// Without savings capital its block is passed over and the general one still
// stands on its own captions, on the screen as in the file.
TEST_F(IdentificationPagesTest, PageThreeWithTheGeneralCapitalOnly) {
  Station& st = family([](test_support::OfficeBuilder& b) {
    b.item(5, 1, "C2").texto("ALQUILER MAQUINARIA").valor(3, "95.00").valor(10, "500.00");
  });
  const std::vector<std::string> lines = printed(st, "3 ");
  EXPECT_FALSE(holds(lines, "Intereses de cuentas"));
  const std::string let = line_of(lines, "Arrendamiento de bienes muebles");
  EXPECT_EQ(at(let, 51), "95.00");
  EXPECT_EQ(at(let, 67), "500.00");

  shown(st, "3 ", " ");
  const Shot* page = waiting_at("VISUALIZANDO PAGINA 3 ");
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->at(3, 1, 35), "RENDIMIENTOS DEL CAPITAL MOBILIARIO");
  EXPECT_EQ(page->at(4, 1, 40), " A integrar en la base imponible general");
  EXPECT_EQ(page->at(7, 1, 34), "   Arrendamiento de bienes muebles");
  EXPECT_EQ(xb::alltrim(page->at(7, 67, 11)), "500.00");
}

// The sheets of page 4 in the file (headings "PAGINA 4", "PAGINA 4 /2" ...) and the lines
// of each sheet.
std::vector<std::vector<std::string>> sheets(const std::vector<std::string>& lines) {
  std::vector<std::vector<std::string>> found;
  for (const std::string& l : lines) {
    if (l.find("  PAGINA 4") != std::string::npos) found.emplace_back();
    if (!found.empty()) found.back().push_back(l);
  }
  return found;
}

// The line after the `n`-th line holding `caption` (from 0), and the one `more` below.
std::string below(const std::vector<std::string>& lines, const std::string& caption, int n = 0, int more = 1) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].find(caption) == std::string::npos || n-- != 0) continue;
    const std::size_t j = i + static_cast<std::size_t>(more);
    return j < lines.size() ? lines[j] : std::string();
  }
  return {};
}

// Seven let or available properties: three sheets numbered 1-3, 4-6 and 7; the
// lists of entities and activities numbered along, three rows a sheet.
TEST_F(IdentificationPagesTest, PageFourWithSevenPropertiesHasThreeSheets) {
  Station& st = family([](test_support::OfficeBuilder& b) {
    const auto property = [&b](const std::string& ref, int use) -> test_support::ItemBuilder& {
      return b.item(5, 1, "B ")
          .texto(property_text(ref, "PISO " + ref))
          .valor(5, xb::Decimal(use))
          .valor(4, "100.00")
          .valor(7, "1")
          .valor(21, "1");
    };
    property("REF1", 1)
        .valor(9, "10000.00")
        .valor(8, "1900.00")
        .valor(22, "1000.00")
        .valor(12, "500.00")
        .valor(13, "2000.00")
        .valor(16, "3900.00")
        .valor(19, "2600.00");
    property("REF2", 1).valor(1, "450.00");
    property("REF3", 2).valor(20, "50.00").valor(3, "180").valor(1, "120.00");
    property("REF4", 3).valor(9, "1000.00").valor(22, "800.00").valor(12, "700.00").valor(19, "0");
    property("REF5", 3).valor(1, "300.00");
    property("REF6", 8);
    property("REF7", 4);
    b.item(5, 1, "B ")
        .texto(property_text("REF8", "LOCAL DE LA COMUNIDAD", "E12345678"))
        .valor(5, "7")
        .valor(4, "50.00");
  });
  const std::vector<std::string> lines = printed(st, "4 ");
  // Page 4 has data: flag 3 and the arrow on its index row.
  EXPECT_EQ(st.s.A_PAGINA[3], xb::Decimal(1));
  const Shot* index = waiting_at("¿ PAGINA ?");
  ASSERT_NE(index, nullptr);
  EXPECT_EQ(index->at(13, 1, 2), "->");

  const std::vector<std::vector<std::string>> sheet = sheets(lines);
  ASSERT_EQ(sheet.size(), 3U);
  EXPECT_NE(sheet[1][0].find("PAGINA 4 /2"), std::string::npos);
  EXPECT_NE(sheet[2][0].find("PAGINA 4 /3"), std::string::npos);

  // The properties of the first list: number, owner and use code per sheet.
  const std::vector<std::vector<std::string>> expected = {{"1", "4", "2"}, {"3", "5", "6"}, {"4"}};
  for (std::size_t p = 0; p < 3; ++p) {
    SCOPED_TRACE("sheet " + std::to_string(p + 1));
    for (std::size_t k = 0; k < 3; ++k) {
      const std::string row = below(sheet[p], "Uso  Sit.", static_cast<int>(k));
      if (k >= expected[p].size()) {
        // Items 8 and 9 do not exist: their blocks are passed over, list 2 follows.
        EXPECT_EQ(row.find("DECLAR"), std::string::npos);
        continue;
      }
      EXPECT_EQ(at(row, 3, 3), std::to_string(p * 3 + k + 1));
      EXPECT_EQ(at(row, 8, 6), "DECLAR");
      EXPECT_EQ(at(row, 16, 6), "100.00");
      EXPECT_EQ(at(row, 37, 1), expected[p][k]);
      EXPECT_EQ(at(row, 47, 20), "REF" + std::to_string(p * 3 + k + 1));
    }
  }
  // Property 1: interest and repairs within the income, then the reductions.
  const std::vector<std::string>& first = sheet[0];
  const std::string letting = line_of(first, "Arrendamiento: retenciones", 0);
  EXPECT_EQ(at(letting, 50), "1,900.00");
  EXPECT_EQ(at(letting, 67), "10,000.00");
  EXPECT_EQ(at(line_of(first, "Total gastos deducibles", 0), 67), "3,500.00");
  EXPECT_EQ(at(line_of(first, " Rendimiento neto . .", 0), 67), "6,500.00");
  EXPECT_EQ(at(line_of(first, " Rendimiento neto reducido  .", 0), 67), "2,600.00");
  EXPECT_EQ(at(line_of(first, "Total renta imputada", 0), 67), "2,600.00");
  // Property 2: imputed income only.
  EXPECT_EQ(at(line_of(first, "Renta imputada", 1), 67), "450.00");
  EXPECT_EQ(at(line_of(first, "Total renta imputada", 1), 67), "450.00");
  // Property 3, let in part: its share and days.
  const std::string part = line_of(first, "% arrendamiento", 2);
  EXPECT_EQ(at(part, 23, 6), "50.00");
  EXPECT_EQ(at(part, 40, 3), "180");
  EXPECT_EQ(at(line_of(first, "% arrendamiento", 0), 23, 6), "");  // use 1: no share
  // Property 4: interest and repairs of 1,500.00 taken up to its income of 1,000.00.
  EXPECT_EQ(at(line_of(sheet[1], "Total gastos deducibles", 0), 67), "1,000.00");
  EXPECT_EQ(at(line_of(sheet[1], " Rendimiento neto . .", 0), 67), "");
  // The totals of the list, on each sheet it has.
  EXPECT_EQ(at(line_of(first, "Suma de las rentas inmobiliarias"), 67), "870.00");
  EXPECT_EQ(at(line_of(sheet[2], "Suma de los rendimientos netos"), 67), "2,600.00");

  // The entities' list: the NIF and the start of the description; rows numbered per sheet.
  const std::string entity = below(first, "NIF entidad");
  EXPECT_EQ(at(entity, 3, 3), "1");
  EXPECT_EQ(at(entity, 35, 20), "REF8");
  EXPECT_EQ(at(entity, 56, 10), "E12345678");
  EXPECT_EQ(at(entity, 66, 12), "LOCAL DE LA");
  EXPECT_EQ(xb::alltrim(below(first, "NIF entidad", 0, 2)), "2");
  EXPECT_EQ(xb::alltrim(below(sheet[2], "NIF entidad", 0, 3)), "9");
  // The activities' list: property 7 (use 4) is its first.
  const std::string activity = below(first, "Descripci");
  EXPECT_EQ(at(activity, 3, 3), "1");
  EXPECT_EQ(at(activity, 41, 20), "REF7");
  EXPECT_EQ(at(activity, 62, 17), "PISO REF7");
  EXPECT_EQ(xb::alltrim(below(sheet[1], "Descripci", 0, 1)), "4");
}

// A sheet past the first list's own passes it over and still writes the others.
TEST_F(IdentificationPagesTest, PageFourSheetBeyondTheFirstList) {
  Station& st = family([](test_support::OfficeBuilder& b) {
    b.item(5, 1, "B ")
        .texto(property_text("LET1", "PISO ALQUILADO"))
        .valor(5, "1")
        .valor(9, "6000.00")
        .valor(4, "100.00");
    for (int n = 1; n <= 4; ++n)
      b.item(5, 1, "B ")
          .texto(property_text("ACT" + std::to_string(n), "NAVE " + std::to_string(n)))
          .valor(5, "6")
          .valor(4, "100.00")
          .valor(23, "25.00");
  });
  const std::vector<std::vector<std::string>> sheet = sheets(printed(st, "4 "));
  ASSERT_EQ(sheet.size(), 2U);
  EXPECT_TRUE(holds(sheet[0], "Uso  Sit."));
  EXPECT_FALSE(holds(sheet[1], "Uso  Sit."));
  EXPECT_FALSE(holds(sheet[1], "Suma de las rentas"));
  // Right after the heading, the entities' list.
  EXPECT_NE(sheet[1][1].find("INMUEBLES ARRENDADOS POR ENTIDADES"), std::string::npos);
  const std::string fourth = below(sheet[1], "Descripci");
  EXPECT_EQ(at(fourth, 3, 3), "4");
  EXPECT_EQ(at(fourth, 22, 6), "25.00");
  EXPECT_EQ(at(fourth, 41, 20), "ACT4");
  EXPECT_EQ(xb::alltrim(below(sheet[1], "Descripci", 0, 2)), "5");
}

// The headings of page 4's two sheets name the page by its two-character code,
// "PAGINA 4 " and "PAGINA 4 /2", whether the page is printed alone or in the run
// of every page ("00"), on the printer port as in the text file (whose lines
// lose their trailing blanks).
TEST_F(IdentificationPagesTest, PageFourSheetHeadingsAloneAndInTheRunOfEveryPage) {
  Station& st = family([](test_support::OfficeBuilder& b) {
    for (int n = 1; n <= 4; ++n)
      b.item(5, 1, "B ")
          .texto(property_text("LET" + std::to_string(n), "PISO ALQUILADO"))
          .valor(5, "1")
          .valor(4, "100.00")
          .valor(9, "6000.00");
  });
  struct Case {
    std::string code;
    bool port;
    std::vector<std::string> headings;
  };
  const std::vector<Case> cases = {
      {"4 ", false, {"PAGINA 4", "PAGINA 4 /2"}},
      {"00", false, {"PAGINA 4", "PAGINA 4 /2"}},
      {"4 ", true, {"PAGINA 4 ", "PAGINA 4 /2"}},
      {"00", true, {"PAGINA 4 ", "PAGINA 4 /2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("\"" + c.code + (c.port ? "\" on the port" : "\" in the text file"));
    std::string bytes;
    const auto print = [&] { run(st, "51+" + c.code + "---", [&st] { app::family_menu(st.s); }); };
    if (c.port) {
      st.s.MMEMIMPWIN = "-";
      test_support::CapturedPort port(tools.file("port" + xb::alltrim(c.code) + ".prn"));
      print();
      bytes = port.bytes();
    } else {
      st.s.MMEMIMPWIN = "+";
      print();
      bytes = read("VISRENTA.TXT");
    }
    std::vector<std::string> headings;
    for (std::size_t at = bytes.find("  PAGINA 4"); at != std::string::npos; at = bytes.find("  PAGINA 4", at + 1))
      headings.push_back(bytes.substr(at + 2, bytes.find("\r\n", at) - at - 2));
    EXPECT_EQ(headings, c.headings);
  }
}

}  // namespace

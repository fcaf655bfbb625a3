// The year-on-year statistics of family-menu option 7 as a user drives them:
// family 5 chosen, "7", the member, the pages of the comparison with last
// year's items (RENTA14 in last year's folder), the switch to the printer and
// back, the text file, and what happens with a last year's table that is
// missing, changed between two runs or unreadable.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "../income/income_test_support.hpp"
#include "app/data/shipped_data.hpp"
#include "app/display/form_writer.hpp"
#include "app/lists/list_stats_last_year.hpp"
#include "app/lists/lists.hpp"
#include "app/program/program.hpp"
#include "app/shell/menus.hpp"
#include "platform/printer_port.hpp"
#include "support/captured_port.hpp"
#include "support/office_builder.hpp"
#include "support/temp_dir.hpp"
#include "xbase/num/strings.hpp"

namespace {

namespace fs = std::filesystem;
using app::test::Shot;
using app::test::Station;

constexpr const char* kAsk = "¿DECLARANTE?";
constexpr const char* kViewing = "VISUALIZANDO ESTADISTICA  / [Fin] Finaliza";

// The program's menus with the statistics reached from the family menu.
const app::Dispatch& dispatch_with_statistics() {
  static const std::vector<app::EntryPoint> entries = [] {
    const app::Dispatch& program = app::program_dispatch();
    std::vector<app::EntryPoint> e(program.entries.begin(), program.entries.end());
    for (app::EntryPoint& entry : e)
      if (entry.name == "ENTESTAD") entry.function = app::lists::ENTESTAD;
    return e;
  }();
  static const app::Dispatch d{entries, app::program_dispatch().family_prompt};
  return d;
}

// The printer named by the environment for the life of the object.
class PrinterSetting {
 public:
  explicit PrinterSetting(const std::string& setting) {
    if (const char* old = std::getenv(plat::kPrinterEnvironment)) old_ = old;
    ::setenv(plat::kPrinterEnvironment, setting.c_str(), 1);
  }
  ~PrinterSetting() {
    if (old_.empty())
      ::unsetenv(plat::kPrinterEnvironment);
    else
      ::setenv(plat::kPrinterEnvironment, old_.c_str(), 1);
  }
  PrinterSetting(const PrinterSetting&) = delete;
  PrinterSetting& operator=(const PrinterSetting&) = delete;

 private:
  std::string old_;
};

// A figure line of the comparison: the five columns, blanks trimmed.
struct Figure {
  std::string value1, share1, value2, share2, change;
  bool operator==(const Figure&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Figure& f) {
  return os << "[" << f.value1 << "|" << f.share1 << "|" << f.value2 << "|" << f.share2 << "|" << f.change << "]";
}
Figure figure(const Shot& shot, int row) {
  return {xb::alltrim(shot.at(row, 39, 11)), xb::alltrim(shot.at(row, 51, 4)), xb::alltrim(shot.at(row, 58, 11)),
          xb::alltrim(shot.at(row, 70, 4)), xb::alltrim(shot.at(row, 75, 4))};
}

class StatisticsTest : public app::test::IncomeFixture {
 protected:
  void SetUp() override {
    IncomeFixture::SetUp();
    for (const std::string& name : app::shipped_files()) fs::copy_file(path(name), shipped.file(name));
  }

  fs::path last_year_folder() const { return fs::path(dir.path()) / "RENTA14"; }

  // Last year's items of family 5 (declarant only), written as RENTA14.DBF in
  // last year's folder by an office of their own.
  void last_year(const std::function<void(test_support::OfficeBuilder&)>& items) {
    test_support::TempDir other;
    for (const std::string& name : app::shipped_files()) fs::copy_file(shipped.file(name), other.file(name));
    test_support::OfficeBuilder b(other.path());
    b.family(5).declarant("RUIZ, EVA", "12345678Z");
    items(b);
    b.build();
    fs::create_directories(last_year_folder());
    fs::copy_file(other.file("RENTA15.DBF"), last_year_folder() / "RENTA14.DBF", fs::copy_options::overwrite_existing);
  }

  // Family 5 chosen on a station, with this year's `items`.
  Station& family(const std::function<void(test_support::OfficeBuilder&)>& items) {
    Station& st = on_family(items);
    st.s.dispatch = &dispatch_with_statistics();
    const std::string stub = tools.file("view.sh");
    test_support::write_bytes(stub, "#!/bin/sh\nexit 0\n");
    ::chmod(stub.c_str(), 0755);
    st.s.MMEMDIRWIN = stub;
    st.s.MMEMIMPWIN = "+";
    return st;
  }

  // The family menu with `keys` ("7", the member, the pages ...); "-" leaves
  // the family menu at the end.
  void option7(Station& st, const std::string& keys) {
    run(st, "7" + keys + "-", [&st] { app::family_menu(st.s); });
  }

  // The key waits of the comparison on the screen, in order.
  std::vector<const Shot*> pages() const { return all_waiting_at(kViewing); }

  test_support::TempDir tools;
  test_support::TempDir shipped;  // the shipped files, for last year's office
};

// Work income of 22,000.00 gives a net work income and base of 20,000.00 (less
// the 2,000.00 of other expenses); this year 27,000.00 gives 25,000.00.
void work_income(test_support::OfficeBuilder& b, const char* gross) { b.item(5, 1, "A ").valor(4, gross); }

// Base 20,000.00 last year and 25,000.00 this year: the base line shows " 100"
// twice and a change of 25; the comparison runs over three pages, the second
// starting with the general base again; the wealth base is the one the wealth
// calculation gives.
TEST_F(StatisticsTest, TheComparisonOfTwoYearsPageByPage) {
  last_year([](test_support::OfficeBuilder& b) {
    work_income(b, "22000.00");
    b.item(5, 1, "  ").clave("A ").texto("UPOLIGONO 3, PARCELA 9").valor("100000");
  });
  Station& st = family([](test_support::OfficeBuilder& b) {
    work_income(b, "27000.00");
    b.item(5, 1, "  ").clave("A ").texto("UPOLIGONO 3, PARCELA 9").valor("150000");
    b.item(5, 1, "  ").clave("A ").texto("UCALLE NUEVA 2").valor("50000");
  });
  option7(st, "1{Enter}{Enter}{Enter}{Enter}-");

  const std::vector<const Shot*> seen = pages();
  ASSERT_EQ(seen.size(), 4U);
  const Shot& income = *seen[0];
  EXPECT_EQ(xb::rtrim(income.at(3, 1, 30)), "IMPUESTO SOBRE LA RENTA");
  EXPECT_NE(income.row(1).find("/1.- DECLAR.: RUIZ, EVA"), std::string::npos);
  EXPECT_EQ(figure(income, 4), (Figure{"20,000.00", "100", "25,000.00", "100", "25"}));   // [6]
  EXPECT_EQ(figure(income, 5), (Figure{}));                                               // [13]
  EXPECT_EQ(figure(income, 17), (Figure{"20,000.00", "100", "25,000.00", "100", "25"}));  // [25]
  EXPECT_EQ(figure(income, 19), (Figure{"20,000.00", "100", "25,000.00", "100", "25"}));  // [28]

  const Shot& rest = *seen[1];
  EXPECT_EQ(figure(rest, 4), figure(income, 19));                                      // [28] again
  EXPECT_EQ(figure(rest, 7), (Figure{"20,000.00", "100", "25,000.00", "100", "25"}));  // [33]
  EXPECT_EQ(figure(rest, 9), (Figure{"20,000.00", "100", "25,000.00", "100", "25"}));  // the income base
  EXPECT_EQ(xb::rtrim(rest.at(10, 1, 78)), "");

  const Shot& wealth = *seen[2];
  EXPECT_EQ(xb::rtrim(wealth.at(3, 1, 30)), "IMPUESTO SOBRE EL PATRIMONIO");
  EXPECT_EQ(figure(wealth, 4), (Figure{"100,000.00", "100", "200,000.00", "100", "100"}));  // class 1

  const Shot& totals = *seen[3];
  EXPECT_EQ(figure(totals, 8), (Figure{"100,000.00", "100", "200,000.00", "100", "100"}));   // total assets
  EXPECT_EQ(figure(totals, 10), (Figure{}));                                                 // debts
  EXPECT_EQ(figure(totals, 11), (Figure{"100,000.00", "100", "200,000.00", "100", "100"}));  // wealth base
  EXPECT_EQ(xb::alltrim(totals.at(11, 58, 11)), xb::alltrim(app::display::amount_text(st.s.MBASIMP)));

  // Back at the member prompt, screen mode, the bases of the family area.
  const std::vector<const Shot*> asks = all_waiting_at(kAsk);
  ASSERT_EQ(asks.size(), 2U);
  EXPECT_NE(asks.back()->prompt().find("/ [+ ] Por Impresora"), std::string::npos);
  EXPECT_EQ(st.s.areas.selected(), app::kAreaLista);
  EXPECT_FALSE(st.s.areas.area(app::lists::kAreaLastYear).is_open());
}

// A figure of 0 last year shows this year's value and share only; a slot of
// both years equal shows no change.
TEST_F(StatisticsTest, AFigureNewThisYearShowsNoShareNorChange) {
  last_year([](test_support::OfficeBuilder& b) { work_income(b, "22000.00"); });
  Station& st = family([](test_support::OfficeBuilder& b) {
    work_income(b, "22000.00");
    b.item(5, 1, "  ").clave("A ").texto("UCALLE NUEVA 2").valor("80000");
  });
  option7(st, "1{Enter}{Enter}{Enter}{Enter}-");
  const std::vector<const Shot*> seen = pages();
  ASSERT_EQ(seen.size(), 4U);
  EXPECT_EQ(figure(*seen[0], 4), (Figure{"20,000.00", "100", "20,000.00", "100", ""}));
  EXPECT_EQ(figure(*seen[2], 4), (Figure{"", "", "80,000.00", "100", ""}));
  EXPECT_EQ(figure(*seen[3], 11), (Figure{"", "", "80,000.00", "100", ""}));
}

// End at the first pause: nothing further is written, the member prompt comes back.
TEST_F(StatisticsTest, EndAtTheFirstPauseStopsTheComparison) {
  last_year([](test_support::OfficeBuilder& b) { work_income(b, "22000.00"); });
  Station& st = family([](test_support::OfficeBuilder& b) { work_income(b, "27000.00"); });
  option7(st, "1{End}-");
  ASSERT_EQ(pages().size(), 1U);
  EXPECT_EQ(showing(3, "IMPUESTO SOBRE EL PATRIMONIO"), nullptr);
  EXPECT_EQ(all_waiting_at(kAsk).size(), 2U);
}

// "+" switches to the printer; a printer that is not ready and "-" at its
// message bring the screen back, and the next member is shown on the screen.
TEST_F(StatisticsTest, APrinterGivenUpGoesBackToTheScreen) {
  last_year([](test_support::OfficeBuilder& b) { work_income(b, "22000.00"); });
  Station& st = family([](test_support::OfficeBuilder& b) { work_income(b, "27000.00"); });
  st.s.MMEMIMPWIN = "-";
  st.s.MMEMIMPRE = "+";
  const PrinterSetting off("device:" + tools.file("falta/lp0"));
  option7(st, "+1-1{End}-");

  const Shot* switched = waiting_at(kAsk);
  ASSERT_NE(switched, nullptr);
  const std::vector<const Shot*> asks = all_waiting_at(kAsk);
  ASSERT_EQ(asks.size(), 4U);
  EXPECT_NE(asks[1]->row(3).find(" 1.7.- VISUALIZAR ESTADISTICA POR IMPRESORA "), std::string::npos);
  EXPECT_EQ(xb::rtrim(asks[1]->at(23, 45, 30)), "/ [+ ] Por Pantalla");
  ASSERT_NE(waiting_at("¡ IMPRESORA NO PREPARADA !  (-) No Imprimir"), nullptr);
  EXPECT_NE(asks[2]->row(3).find(" 1.7.- VISUALIZAR ESTADISTICA POR PANTALLA "), std::string::npos);
  EXPECT_NE(asks[2]->prompt().find("/ [+ ] Por Impresora"), std::string::npos);
  ASSERT_EQ(pages().size(), 1U);
  EXPECT_EQ(figure(*pages()[0], 4), (Figure{"20,000.00", "100", "25,000.00", "100", "25"}));
}

// Printed to ESTADIS.TXT: the heading, the labels and the figures.
TEST_F(StatisticsTest, PrintedToTheTextFile) {
  last_year([](test_support::OfficeBuilder& b) { work_income(b, "22000.00"); });
  Station& st = family([](test_support::OfficeBuilder& b) { work_income(b, "27000.00"); });
  option7(st, "+1-");
  const std::string file = read("ESTADIS.TXT");
  ASSERT_FALSE(file.empty());
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < file.size();) {
    const std::size_t end = file.find("\r\n", at);
    lines.push_back(file.substr(at, end == std::string::npos ? std::string::npos : end - at));
    at = end == std::string::npos ? file.size() : end + 2;
  }
  ASSERT_GT(lines.size(), 27U);
  EXPECT_EQ(lines[2], "      ESTADISTICA DE :   5/ 1.- DECLAR. RUIZ, EVA");
  EXPECT_EQ(lines[5], " IMPUESTO SOBRE LA RENTA");
  const std::string work = lines[6];
  ASSERT_GE(work.size(), 79U);
  EXPECT_EQ(work.substr(39, 40), "  20,000.00  100     25,000.00  100   25");
  EXPECT_EQ(lines[26].substr(39, 40), work.substr(39, 40));  // the income base
  EXPECT_EQ(lines[29], " IMPUESTO SOBRE EL PATRIMONIO");
  // The wealth base line ends the file: no ruler closes it.
  EXPECT_EQ(file.find(std::string(79, '-')), std::string::npos);
  EXPECT_EQ(lines.back(), " BASE IMPONIBLE");
  EXPECT_TRUE(file.ends_with("\r\n"));
  // Back at the member prompt in printer mode (the prompt waits again after "+").
  const std::vector<const Shot*> asks = all_waiting_at(kAsk);
  ASSERT_EQ(asks.size(), 3U);
  EXPECT_NE(asks.back()->prompt().find("/ [+ ] Por Pantalla"), std::string::npos);
}

// Printed to the printer port: the page length with no CR after it, the
// heading two lines down, the figures, and one eject at the end.
TEST_F(StatisticsTest, PrintedToThePort) {
  last_year([](test_support::OfficeBuilder& b) { work_income(b, "22000.00"); });
  Station& st = family([](test_support::OfficeBuilder& b) { work_income(b, "27000.00"); });
  st.s.MMEMIMPWIN = "-";
  st.s.MMEMIMPRE = "-";
  const test_support::CapturedPort port(tools.file("port.prn"));
  option7(st, "+1-");
  const std::string bytes = port.bytes();
  const std::string start = "\x1B" "CH"  // the page length, 72 lines
                            "\r\n\r\n      ESTADISTICA DE :   5/ 1.- DECLAR. RUIZ, EVA";
  EXPECT_EQ(bytes.substr(0, start.size()), start);
  EXPECT_NE(bytes.find("  20,000.00  100     25,000.00  100   25"), std::string::npos);
  EXPECT_EQ(bytes.find('\x0C'), bytes.size() - 2);
  EXPECT_TRUE(bytes.ends_with(" BASE IMPONIBLE\x0C\r"));
}

// No last year's table: last year's columns stay empty and nothing divides by them.
TEST_F(StatisticsTest, WithoutLastYearsTableLastYearIsEmpty) {
  Station& st = family([](test_support::OfficeBuilder& b) { work_income(b, "27000.00"); });
  option7(st, "1{End}-");
  ASSERT_EQ(pages().size(), 1U);
  EXPECT_EQ(figure(*pages()[0], 4), (Figure{"", "", "25,000.00", "100", ""}));
}

// Last year's table changed between two runs of the option: the second run
// reads the new one; last year's folder gains no file.
TEST_F(StatisticsTest, AChangedLastYearsTableIsReadAgain) {
  last_year([](test_support::OfficeBuilder& b) { work_income(b, "22000.00"); });
  Station& st = family([](test_support::OfficeBuilder& b) { work_income(b, "27000.00"); });
  const auto copies = [] {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(app::lists::last_year_work_root())) ++n;
    return n;
  };
  option7(st, "1{End}-");
  ASSERT_EQ(pages().size(), 1U);
  EXPECT_EQ(figure(*pages()[0], 4).value1, "20,000.00");
  const std::size_t made = copies();

  // Unchanged: its indexes serve again.
  option7(st, "1{End}-");
  EXPECT_EQ(copies(), made);

  last_year([](test_support::OfficeBuilder& b) {
    work_income(b, "12000.00");
    b.item(5, 1, "  ").clave("A ").texto("UCALLE NUEVA 2").valor("50000");
  });
  option7(st, "1{End}-");
  ASSERT_EQ(pages().size(), 1U);
  EXPECT_EQ(figure(*pages()[0], 4), (Figure{"10,000.00", "100", "25,000.00", "100", "150"}));
  EXPECT_EQ(copies(), made + 1);

  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(last_year_folder())) names.push_back(entry.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"RENTA14.DBF"});
  EXPECT_TRUE(fs::is_directory(app::lists::last_year_work_root()));
  EXPECT_FALSE(app::lists::last_year_work_root().string().starts_with(dir.path()));
}

// An unreadable last year's table: its message, then the comparison with last
// year empty; this year's table and last year's file are left as they were.
TEST_F(StatisticsTest, AnUnreadableLastYearsTableIsReportedAndLeftAlone) {
  fs::create_directories(last_year_folder());
  const std::string junk = "not a table at all";
  test_support::write_bytes((last_year_folder() / "RENTA14.DBF").string(), junk);
  Station& st = family([](test_support::OfficeBuilder& b) { work_income(b, "27000.00"); });
  option7(st, "{Enter}1{End}-");
  ASSERT_NE(waiting_at("¡ ERROR EN RENTA14.DBF: FICHERO NO VALIDO !"), nullptr);
  ASSERT_EQ(pages().size(), 1U);
  EXPECT_EQ(figure(*pages()[0], 4), (Figure{"", "", "25,000.00", "100", ""}));
  EXPECT_EQ(test_support::read_bytes((last_year_folder() / "RENTA14.DBF").string()), junk);
}

// Last year's table held exclusively by another program: said so, and last year
// stays empty.
TEST_F(StatisticsTest, ALastYearsTableInUseElsewhereIsReported) {
  last_year([](test_support::OfficeBuilder& b) { work_income(b, "22000.00"); });
  Station& st = family([](test_support::OfficeBuilder& b) { work_income(b, "27000.00"); });
  const xb::Table holder = xb::Table::open((last_year_folder() / "RENTA14.DBF").string(), xb::OpenMode::exclusive);
  option7(st, "{Enter}1{End}-");
  ASSERT_NE(waiting_at("¡ ERROR EN RENTA14.DBF: EN USO !"), nullptr);
  ASSERT_EQ(pages().size(), 1U);
  EXPECT_EQ(figure(*pages()[0], 4), (Figure{"", "", "25,000.00", "100", ""}));
}

}  // namespace

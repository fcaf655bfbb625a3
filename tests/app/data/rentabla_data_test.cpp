// The shipped rate table with the 2015 figures (Orden HAP/2222/2014): the activity rows of
// anexo II, one per epigraph, found the way the module screen finds them and holding the
// published yields per unit and excess amounts, and the product-line rows of anexo I in the
// order of the product-line list the agricultural screen labels them with.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "app/data/product_lines.hpp"
#include "app/data/rate_table.hpp"
#include "app/data/shipped_data.hpp"
#include "support/shipped_files.hpp"
#include "support/temp_dir.hpp"
#include "xbase/workarea/work_area.hpp"

namespace {

using namespace xb::literals;
using xb::Decimal;
using test_support::TempDir;

// Anexo II lists 86 activities. Three epigraphs carry two activities each (453, 659.4 and
// 691.9): an epigraph finds one row, so only the first of each pair is shipped. The 83
// shipped activities stand on one row per epigraph the order gives them: 106 rows.
constexpr int kAnnexActivities = 86;
constexpr int kActivitiesSharingAnEpigraph = 3;
constexpr int kShippedActivities = kAnnexActivities - kActivitiesSharingAnEpigraph;

// Every epigraph of the annex, in the order of the rows ("---." mussel farming on rafts).
const std::vector<std::string> kEpigraphs = {
    "---.",  "314.",  "315.",  "316.2", "316.3", "316.4", "316.9", "419.1", "419.2", "419.3", "423.9", "453.",
    "463.",  "468.",  "474.1", "501.3", "504.1", "504.2", "504.3", "504.4", "504.5", "504.6", "504.7", "504.8",
    "505.1", "505.2", "505.3", "505.4", "505.5", "505.6", "505.7", "641.",  "642.1", "642.2", "642.3", "642.4",
    "642.5", "642.6", "643.1", "643.2", "644.1", "644.2", "644.3", "644.6", "647.1", "647.2", "647.3", "651.1",
    "651.2", "651.3", "651.5", "651.4", "651.6", "652.2", "652.3", "653.1", "653.2", "653.3", "653.4", "653.5",
    "653.9", "654.2", "654.5", "654.6", "659.2", "659.3", "659.4", "659.6", "659.7", "662.2", "663.1", "663.2",
    "663.3", "663.4", "663.9", "671.4", "671.5", "672.1", "672.2", "672.3", "673.1", "673.2", "675.",  "676.",
    "681.",  "682.",  "683.",  "691.1", "691.2", "691.9", "692.",  "699.",  "721.1", "721.3", "721.2", "722.",
    "751.5", "757.",  "849.5", "933.1", "933.9", "967.2", "971.1", "972.1", "972.2", "973.3",
};

// The table is built once from data/, as the build's own tool does.
class RentablaData : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = std::make_unique<TempDir>();
    app::build_shipped_data(test_support::data_sources_dir(), dir_->path());
  }
  static void TearDownTestSuite() { dir_.reset(); }

  void SetUp() override { area.use(dir_->file("RENTABLA.DBF"), "RENTABLA", xb::OpenMode::shared, {}, &hidden); }

  // The IAE of every activity row, in record order, and whether they stand as one run.
  std::vector<std::string> activity_keys(bool& one_run) {
    std::vector<std::string> keys;
    bool ended = false;
    one_run = true;
    for (area.go_top(); !area.eof(); area.skip()) {
      const bool activity = area.text(1).starts_with("3");
      if (activity && ended) one_run = false;
      if (!activity && !keys.empty()) ended = true;
      if (activity) keys.push_back(area.text(2));
    }
    return keys;
  }

  static std::unique_ptr<TempDir> dir_;
  xb::WorkArea area;
  bool hidden = true;
};
std::unique_ptr<TempDir> RentablaData::dir_;

std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

TEST_F(RentablaData, OneActivityRowPerEpigraphOfTheAnnexInOneRun) {
  bool one_run = false;
  const std::vector<std::string> keys = activity_keys(one_run);
  EXPECT_TRUE(one_run) << "the activity rows stand together";
  ASSERT_EQ(keys.size(), kEpigraphs.size());
  for (std::size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(trimmed(keys[i]), kEpigraphs[i]) << "row " << i + 1;
  EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()).size(), keys.size()) << "an epigraph has one row";
  EXPECT_EQ(keys.size(), 106u);

  // Rows of one activity repeat its figures: the distinct activities are the annex's less the
  // three that share an epigraph with the activity before them.
  std::set<std::vector<std::string>> activities;
  for (area.go_top(); !area.eof(); area.skip()) {
    if (!area.text(1).starts_with("3")) continue;
    std::vector<std::string> figures{area.number(3).to_string()};
    for (int n = 4; n <= 17; ++n) figures.push_back(n <= 10 ? area.text(n) : area.number(n).to_string());
    activities.insert(figures);
  }
  // 504.1 and 504.4-8 are two activities of the order with the same figures, and so are
  // 505.6 and 505.7, and 722 and 849.5.
  EXPECT_EQ(static_cast<int>(activities.size()) + 3, kShippedActivities);
}

// Every epigraph is found as the module screen finds it, the groups by any of their own
// epigraphs, and the excess amount is there for every activity but the taxis'.
TEST_F(RentablaData, EveryEpigraphFindsItsRowWithModules) {
  const std::set<std::string> groups = {"314.", "315.", "463.", "468."};
  for (const std::string& epigraph : kEpigraphs) {
    // A group is typed as one of its own epigraphs (314.1); the rest as they stand.
    const std::string typed = groups.contains(epigraph) ? epigraph + "1" : epigraph;
    ASSERT_TRUE(app::find_activity_of(area, typed)) << typed;
    EXPECT_EQ(trimmed(area.text(2)), epigraph) << typed;
    const app::ActivityRates r = app::activity_rates(area);
    EXPECT_GE(r.modules.size(), 3u) << typed;
    for (const app::ActivityModule& m : r.modules) {
      EXPECT_NE(trimmed(m.name), "") << typed;
      EXPECT_GT(m.yield_per_unit, 0) << typed;
    }
    if (epigraph == "721.2") EXPECT_EQ(r.excess, 0) << "autotaxis: no excess corrector";
    else EXPECT_GT(r.excess, 10000) << typed;
  }
  EXPECT_FALSE(app::find_activity_of(area, "721.21"));
  EXPECT_FALSE(app::find_activity_of(area, "931.1 "));  // not in the regime
}

struct Published {
  std::string epigraph;  // as typed in the item
  Decimal excess;
  std::vector<std::pair<std::string, Decimal>> modules;  // present modules, in order
};

// Yields per unit and excess amounts of anexo II, across the annex.
TEST_F(RentablaData, RowsHoldThePublishedFigures) {
  const Published cases[] = {
      {"---.",
       "40000.00"_dec,
       {{"PERSONAL ASAL.", "5500.00"_dec}, {"PERSONAL NO AS.", "7500.00"_dec}, {"BATEAS", "6700.00"_dec}}},
      {"314.2",
       "32475.62"_dec,
       {{"PERSONAL ASAL.", "3577.61"_dec},
        {"PERSONAL NO AS.", "17044.03"_dec},
        {"CONSUMO ENERGIA", "61.10"_dec},
        {"POT. FISCAL VEH", "170.06"_dec}}},
      {"501.3",
       "32078.80"_dec,
       {{"PERSONAL ASAL.", "3640.59"_dec},
        {"PERSONAL NO AS.", "17988.83"_dec},
        {"SUPERF. LOCAL", "46.60"_dec},
        {"POT. FISCAL VEH", "201.55"_dec}}},
      {"504.3",
       "33332.23"_dec,
       {{"PERSONAL ASAL.", "8238.58"_dec},
        {"PERSONAL NO AS.", "22360.05"_dec},
        {"CONSUMO ENERGIA", "138.57"_dec},
        {"POT. FISCAL VEH", "138.57"_dec}}},
      {"642.3",
       "21635.71"_dec,
       {{"PERSONAL ASAL.", "2355.68"_dec},
        {"PERSONAL NO AS.", "10991.07"_dec},
        {"SUP.LOCAL INDEP", "35.90"_dec},
        {"SUP.LOC.NO IND.", "81.88"_dec},
        {"CONSUMO ENERGIA", "39.05"_dec}}},
      {"644.1",
       "43605.26"_dec,
       {{"P.ASAL.FABRIC.", "6248.22"_dec},
        {"RESTO P. ASAL.", "1058.17"_dec},
        {"PERSONAL NO AS.", "14530.89"_dec},
        {"SUP.LOCAL FABR.", "49.13"_dec},
        {"RESTO SUP.INDEP", "34.01"_dec},
        {"RESTO SUP.NO IN", "125.97"_dec},
        {"SUPERF. HORNO", "629.86"_dec}}},
      {"659.4",  // the first of the two activities of 659.4: not the kiosks
       "25207.02"_dec,
       {{"PERSONAL ASAL.", "4648.37"_dec},
        {"PERSONAL NO AS.", "17176.30"_dec},
        {"CONSUMO ENERGIA", "57.94"_dec},
        {"SUPERF. LOCAL", "30.86"_dec},
        {"POT. FISCAL VEH", "535.38"_dec}}},
      {"673.2",
       "19084.78"_dec,
       {{"PERSONAL ASAL.", "1643.93"_dec},
        {"PERSONAL NO AS.", "11413.08"_dec},
        {"POT. ELECTRICA", "94.48"_dec},
        {"MESAS", "119.67"_dec},
        {"LONGITUD BARRA", "163.76"_dec},
        {"MAQUINAS TIPO A", "806.23"_dec},
        {"MAQUINAS TIPO B", "2947.75"_dec}}},
      {"681.",
       "61512.19"_dec,
       {{"PERSONAL ASAL.", "6223.02"_dec}, {"PERSONAL NO AS.", "20438.98"_dec}, {"NUMERO PLAZAS", "371.62"_dec}}},
      {"721.2",
       0,  // autotaxis: no excess corrector
       {{"PERSONAL ASAL.", "1346.27"_dec}, {"PERSONAL NO AS.", "7656.89"_dec}, {"DISTANCIA RECOR", "45.08"_dec}}},
      {"721.3",
       "35196.62"_dec,
       {{"PERSONAL ASAL.", "2981.02"_dec}, {"PERSONAL NO AS.", "16016.97"_dec}, {"NUMERO ASIENTOS", "121.40"_dec}}},
      {"722.",
       "33640.86"_dec,
       {{"PERSONAL ASAL.", "2728.59"_dec}, {"PERSONAL NO AS.", "10090.99"_dec}, {"CARGA VEHICULOS", "126.21"_dec}}},
      {"933.1",
       "47233.25"_dec,
       {{"PERSONAL ASAL.", "3067.42"_dec},
        {"PERSONAL NO AS.", "20596.45"_dec},
        {"NUMERO VEHICULO", "774.72"_dec},
        {"POT. FISCAL VEH", "258.24"_dec}}},
      {"972.1",
       "18051.81"_dec,
       {{"PERSONAL ASAL.", "3161.90"_dec},
        {"PERSONAL NO AS.", "9649.47"_dec},
        {"SUPERF. LOCAL", "94.48"_dec},
        {"CONSUMO ENERGIA", "81.88"_dec}}},
  };
  for (const Published& c : cases) {
    std::string typed = c.epigraph;
    while (typed.size() < 6) typed += ' ';
    ASSERT_TRUE(app::find_activity_of(area, typed)) << c.epigraph;
    const app::ActivityRates r = app::activity_rates(area);
    EXPECT_EQ(r.excess, c.excess) << c.epigraph;
    ASSERT_EQ(r.modules.size(), c.modules.size()) << c.epigraph;
    for (std::size_t j = 0; j < c.modules.size(); ++j) {
      EXPECT_EQ(trimmed(r.modules[j].name), c.modules[j].first) << c.epigraph << " module " << j + 1;
      EXPECT_EQ(r.modules[j].yield_per_unit, c.modules[j].second) << c.epigraph << " module " << j + 1;
    }
  }
}

// The product-line rows are the list the agricultural screen labels, line by line, in both
// columns; the lines past the list read 0.
TEST_F(RentablaData, ProductLineRowsAgreeWithTheProductLineList) {
  const std::span<const app::ProductLine> lines = app::product_lines();
  ASSERT_FALSE(lines.empty());
  ASSERT_LE(lines.size(), std::size_t{app::kProductLinesShown}) << "every line is on the screens";

  int rows = 0;
  for (area.go_top(); !area.eof(); area.skip())
    if (area.text(1).starts_with("7")) ++rows;
  EXPECT_EQ(static_cast<std::size_t>(rows), lines.size());

  const auto natural = app::product_line_coefficients(area, false, false, 0);
  const auto transformed = app::product_line_coefficients(area, true, false, 0);
  for (std::size_t n = 0; n < std::size_t{app::kProductLines}; ++n) {
    if (n < lines.size()) {
      EXPECT_EQ(lines[n].line, static_cast<int>(n) + 1);
      EXPECT_EQ(natural[n], lines[n].coefficient) << "line " << n + 1;
      EXPECT_EQ(transformed[n], lines[n].transformed) << "line " << n + 1;
      EXPECT_GE(lines[n].transformed, lines[n].coefficient) << "line " << n + 1;
    } else {
      EXPECT_EQ(natural[n], 0) << "line " << n + 1;
      EXPECT_EQ(transformed[n], 0) << "line " << n + 1;
    }
  }
  // Anexo I: the index of the natural products and the one of the farmer's own transformation.
  EXPECT_EQ(natural[0], "0.13"_dec);
  EXPECT_EQ(transformed[0], "0.23"_dec);
  EXPECT_EQ(natural[5], "0.37"_dec);
  EXPECT_EQ(transformed[5], "0.47"_dec);
}

TEST_F(RentablaData, ProductLineLabelsFitTheScreenColumn) {
  for (const app::ProductLine& p : app::product_lines()) {
    EXPECT_FALSE(p.label.empty()) << p.line;
    EXPECT_LE(p.label.size(), std::size_t{app::kProductLabelWidth}) << p.line;
    EXPECT_FALSE(p.name.empty()) << p.line;
    EXPECT_FALSE(p.source.empty()) << p.line;
    EXPECT_EQ(app::product_line_label(p.line).size(), std::size_t{app::kProductLabelWidth}) << p.line;
    EXPECT_TRUE(app::product_line_label(p.line).starts_with(p.label)) << p.line;
  }
  const int past = static_cast<int>(app::product_lines().size()) + 1;
  EXPECT_EQ(app::product_line_label(past), std::string(app::kProductLabelWidth, ' '));
}

}  // namespace

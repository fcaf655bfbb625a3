// The office menu (main menu "6") as the office uses it: option 6.1, the
// letterhead and rates, and the office lock that admits one station at a time
// into the office options.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../maint/maint_test_support.hpp"
#include "xbase/num/strings.hpp"

namespace app::test {
namespace {

constexpr const char* kCorrectoOrDiscard = "¿ CORRECTO ?  [ ]  [+] Revisar / [-] Desechar Cambios";
constexpr const char* kOpcion = "¿ OPCION ?";
constexpr const char* kTitle61 = "6.1.- MODIFICAR CABECERA DE IMPRESOS";
constexpr const char* kBusy = "¡ HAY OTRO USUARIO EN UTILIDADES DE DESPACHO !";

// The office settings as 6.1 edits them.
const std::vector<std::string> kOfficeSettings = {"MMEMLINEA1", "MMEMLINEA2", "MMEMLINEA3", "MMEMLINEA4",
                                                  "MMEMLINEA5", "MMEMLINEA6", "MMEMLUGAR",  "MMEMCABFAC",
                                                  "MMEMCABE",   "MMEMIVA",    "MMEMRET"};

// A setting of a settings file as text (numbers plain, texts without trailing blanks).
std::string value_of(const xb::MemVars& vars, const std::string& name) {
  if (const std::string* text = vars.text(name)) return xb::rtrim(*text);
  if (const xb::Decimal* number = vars.number(name)) return number->to_string();
  return "(none)";
}

class OfficeMenuTest : public MaintFixture {
 protected:
  // The shipped settings with every field waiting for Enter, and `iva` as the IVA rate.
  xb::MemVars settings(long iva = 21) const {
    xb::MemVars v = read_settings("RENMEMOR.RES");
    v.set("MMEMCONFIR", "+");
    v.set("MMEMIVA", xb::Decimal(iva));
    return v;
  }
  Station& start(const xb::MemVars& vars) {
    write_settings(vars);
    return office([](test_support::OfficeBuilder& b) { b.family(1).declarant("ROMERO VILA, ANA", "12345678Z"); });
  }
  // Runs the main menu on `st` with `keys`; `hook` sees every key wait.
  std::vector<Shot> run_keys(Station& st, const std::string& keys, const std::function<void(const Shot&)>& hook = {}) {
    return RegisterFixture::drive(st, keys, hook);
  }
  static bool shows(const std::vector<Shot>& seen, const std::string& title) {
    for (const Shot& shot : seen)
      if (shot.row(3).find(title) != std::string::npos) return true;
    return false;
  }
};

TEST_F(OfficeMenuTest, BlankAtOnceShowsTheValuesAndSavesThemUnchanged) {
  const xb::MemVars original = settings();
  Station& st = start(original);
  std::filesystem::remove(path("RENMEMOR.MEM"));  // so that the save of 6.1 shows

  bool asked = false;
  std::optional<xb::MemVars> saved;
  const std::vector<Shot> seen = run_keys(st, "61{Enter}--+", [&](const Shot& shot) {
    if (shot.prompt() == kCorrectoOrDiscard) {
      asked = true;
      EXPECT_EQ(trimmed(shot.at(9, 21, 30)), value_of(original, "MMEMLINEA3"));
      EXPECT_EQ(shot.at(6, 54, 24), "EN FACTURA   EN CIRCULAR");
      EXPECT_EQ(shot.at(18, 2, 21), "Tipo de I.V.A.   : 21");
      EXPECT_EQ(shot.at(16, 21, 1), value_of(original, "MMEMCABFAC"));
    } else if (asked && !saved && shot.prompt().starts_with(kOpcion) && exists("RENMEMOR.MEM")) {
      saved = read_settings();
    }
  });
  ASSERT_TRUE(shows(seen, kTitle61));
  ASSERT_TRUE(saved.has_value()) << "the settings file was not written when 6.1 ended";
  for (const std::string& name : kOfficeSettings) EXPECT_EQ(value_of(*saved, name), value_of(original, name)) << name;
}

// "+" opens the fields; what was typed is kept by a blank answer and dropped by "-".
class OfficeEditTest : public OfficeMenuTest, public ::testing::WithParamInterface<bool> {};

TEST_P(OfficeEditTest, EditedValuesAreStoredByBlankAndDiscardedByMinus) {
  const bool kept = GetParam();
  const xb::MemVars original = settings();
  Station& st = start(original);
  // Line 1 and the place retyped, the invoice switch turned, IVA 10; the rest kept.
  const std::string edit = "+{Ctrl+Y}NUEVA LINEA{Enter}{Enter*5}{Ctrl+Y}SEVILLA{Enter}-{Enter}{Enter}10{Enter}{Enter}";
  const std::vector<Shot> seen = run_keys(st, "61" + edit + (kept ? "{Enter}" : "-") + "--+");
  ASSERT_TRUE(shows(seen, kTitle61));
  EXPECT_EQ(xb::rtrim(st.s.MMEMLINEA1), kept ? "NUEVA LINEA" : value_of(original, "MMEMLINEA1"));
  EXPECT_EQ(xb::rtrim(st.s.MMEMLUGAR), kept ? "SEVILLA" : value_of(original, "MMEMLUGAR"));
  EXPECT_EQ(st.s.MMEMCABFAC, kept ? "-" : "+");
  EXPECT_EQ(st.s.MMEMIVA, xb::Decimal(kept ? 10 : 21));
  const xb::MemVars file = read_settings();
  EXPECT_EQ(value_of(file, "MMEMLUGAR"), kept ? "SEVILLA" : value_of(original, "MMEMLUGAR"));
  EXPECT_EQ(value_of(file, "MMEMLINEA2"), value_of(original, "MMEMLINEA2"));
  EXPECT_EQ(value_of(file, "MMEMRET"), "15");
}

INSTANTIATE_TEST_SUITE_P(Answers, OfficeEditTest, ::testing::Values(true, false));

// A rate must be 1 to 99: a refused value keeps the cursor in the field, so the
// next number typed still lands in it.
struct RateCase {
  long stored_iva;
  const char* at_iva;  // keys typed in the IVA field
  long iva;
  bool refused;
};
class OfficeRateTest : public OfficeMenuTest, public ::testing::WithParamInterface<RateCase> {};

TEST_P(OfficeRateTest, RatesOutsideOneToNinetyNineAreRefused) {
  const RateCase c = GetParam();
  Station& st = start(settings(c.stored_iva));
  const int bells = st.console.bells();
  run_keys(st, std::string("61+{Enter*9}") + c.at_iva + "{Enter}{Enter}--+");
  EXPECT_EQ(st.s.MMEMIVA, xb::Decimal(c.iva));
  EXPECT_EQ(st.s.MMEMRET, xb::Decimal(15));
  if (c.refused) {
    EXPECT_GT(st.console.bells(), bells);
  }
}

INSTANTIATE_TEST_SUITE_P(Rates, OfficeRateTest,
                         ::testing::Values(RateCase{21, "0{Enter}7{Enter}", 7, true},
                                           RateCase{21, "-5{Enter}{Ctrl+Y}8{Enter}", 8, true},
                                           RateCase{100, "{Enter}21{Enter}", 21, true},
                                           RateCase{21, "99{Enter}", 99, false}));

// While one station is inside an office option, another choosing any office
// option is turned back to the office menu; once the first has left, it enters.
TEST_F(OfficeMenuTest, OneStationAtATimeInsideTheOfficeOptions) {
  Station& first = start(settings());
  Station& second = another_station();

  std::vector<Shot> refused;
  run_keys(first, "61{Enter}--+", [&](const Shot& shot) {
    if (refused.empty() && shot.prompt() == kCorrectoOrDiscard) refused = run_keys(second, "65{Enter}--+");
  });
  ASSERT_FALSE(refused.empty());
  std::size_t message = 0;
  while (message < refused.size() && !refused[message].prompt().starts_with(kBusy)) ++message;
  ASSERT_LT(message, refused.size()) << "no refusal shown";
  ASSERT_LT(message + 1, refused.size());
  EXPECT_TRUE(refused[message + 1].row(3).find("6.- UTILIDADES DESPACHO") != std::string::npos);
  EXPECT_TRUE(refused[message + 1].prompt().starts_with(kOpcion));

  const std::vector<Shot> later = run_keys(second, "61{Enter}--+");
  EXPECT_TRUE(shows(later, kTitle61));
}

}  // namespace
}  // namespace app::test

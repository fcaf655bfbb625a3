// Finishing of a family's returns as a user answers it: the results stored on
// every member record and on the family record (worked by hand from the items),
// the choice of the return, the instalment / refund questions, the
// compensation between spouses, the wealth finishing, and a member whose record
// is missing.
//
// The figures come from two returns worked by hand to the cent
// (tests/app/calc/whole_return_test.cpp explains every slot):
//  - a single wage earner in Andalucía: salary 28,000.00 with 600.00 of the
//    employer's plan, 1,777.90 social security, 4,200.00 withheld; interest
//    351.00 (66.50 withheld); own plan 7,000.00; donations 250.00 / 101.00.
//    [25] = [28] = 24,822.10, [30] = 7,446.63, [37] = 351.00, [87] = 4,266.50,
//    [50] = 2,734.07, [74] = 2,603.92, average rate 7.17, result -1,662.58.
//  - a couple in Madrid with two children who do not file: declarant salary
//    30,000.00 (1,905.00 social security), spouse 14,500.00 (920.88, 870.00
//    withheld), common interest 701.01 (133.19 withheld). Here the declarant's
//    withholding is 3,000.00 instead of 4,500.00, which changes [87] and the
//    result only:
//      declarant alone  [28] = 26,095.00, [37] = 350.51, [87] = 3,000.00 + 66.60
//                       = 3,066.60, [50] = [74] = 4,147.49, liquidation [28]
//                       = 26,095.00: result 4,147.49 - 3,066.60 = 1,080.89
//      spouse alone     first [28] = 11,579.12, [87] = 936.60; liquidation [28]
//                       = 10,572.17, [50] = [74] = 272.07, result -664.53
//      jointly          [28] = 39,674.12, [37] = 701.02, [87] = 3,000.00 +
//                       870.00 + 133.20 = 4,003.20, [50] = [74] = 6,533.90:
//                       result 6,533.90 - 4,003.20 = 2,530.70
#include "app/finish/finishing.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "../income/income_test_support.hpp"
#include "finish_test_support.hpp"
#include "app/calc/calculation.hpp"
#include "app/shell/family_records.hpp"
#include "app/shell/locks.hpp"
#include "app/shell/settings.hpp"
#include "app/shell/tables.hpp"
#include "support/office_builder.hpp"
#include "xbase/dbf/table.hpp"
#include "xbase/num/date_format.hpp"
#include "xbase/num/date.hpp"
#include "xbase/num/decimal.hpp"
#include "xbase/num/format.hpp"
#include "xbase/num/strings.hpp"

namespace {

using app::test::Shot;
using app::test::Station;
using xb::Date;
using namespace xb::literals;

constexpr const char* kChoiceSingle = "DECLARACION   [ ]  [I] Individual / [-] No Acabar";
constexpr const char* kChoiceCouple = "DECLARACION   [ ]  [S] Separada / [C] Conjunta / [-] No Acabar";
constexpr const char* kAcabar = "¿ ACABAR ?";
constexpr const char* kCompensa = "¿ COMPENSA ?";
constexpr const char* kPrintStates = " 1.4.- ACABAR RENTA : ESTADO DE IMPRESION ";
constexpr const char* kWealthStates = " 1.4.- ACABAR PATRIMONIO : ESTADO DE IMPRESION ";

Date born(int year) { return Date::from_ymd(year, 6, 15); }

// A stored field expected, as the file holds it (amounts without blanks).
struct Want {
  long declanum;  // 0 the family record
  std::string field;
  std::string value;
};

class FinishingTest : public app::test::IncomeFixture {
 protected:
  // Field `field` of person `declanum`'s record (0 the family record) as
  // another program reads the file; amounts trimmed.
  std::string stored(Station& st, long declanum, const std::string& field) {
    app::family_record(st.s);
    EXPECT_TRUE(app::find_person(st.s, declanum)) << declanum;
    return xb::alltrim(field_of(static_cast<long>(st.s.areas.current().recno()), field));
  }

  void expect_stored(Station& st, const std::vector<Want>& wants) {
    for (const Want& w : wants) EXPECT_EQ(stored(st, w.declanum, w.field), w.value) << w.declanum << " " << w.field;
  }

  void acabare(Station& st, const std::string& keys) {
    run(st, keys, [&st] { app::finish::ACABARE(st.s); });
  }
  void acabapa(Station& st, const std::string& keys) {
    run(st, keys, [&st] { app::finish::ACABAPA(st.s); });
  }
  void entraaca(Station& st, const std::string& keys) {
    run(st, keys, [&st] { app::finish::ENTRAACA(st.s); });
  }

  // The single wage earner of Andalucía.
  Station& single_earner() {
    return on_family([](test_support::OfficeBuilder& b) {
      b.family(5).region(1).set("DECLANAC", born(1975)).set_person(1, "DECLANAC", born(1975));
      b.item(5, 1, "A ").valor(4, "28000.00").valor(18, "600.00").valor(10, "1777.90").valor(2, "4200.00");
      b.item(5, 1, "C1").valor(8, "351.00").valor(1, "66.50");
      b.item(5, 1, "J1").valor(1, "7000.00");
      b.item(5, 1, "OD").valor(12, "250.00").valor(9, "101.00");
    });
  }

  // The couple of Madrid with two children who do not file.
  Station& couple() {
    return on_family([](test_support::OfficeBuilder& b) {
      b.family(5)
          .spouse("SANZ, LUIS", "87654321X")
          .child(1, "SANZ RUIZ, ANA", false)
          .child(2, "SANZ RUIZ, PEDRO", false)
          .region(12)
          .set("DECLANAC", born(1978))
          .set("CONYUNAC", born(1980))
          .set("HIJO1NAC", born(2010)).set("HIJO1CON", "0").set("HIJO1FAM", "0")
          .set("HIJO2NAC", born(2013)).set("HIJO2CON", "0").set("HIJO2FAM", "0")
          .set_person(1, "DECLANAC", born(1978)).set_person(1, "CONYUNAC", born(1980))
          .set_person(2, "DECLANAC", born(1980)).set_person(2, "CONYUNAC", born(1978));
      b.item(5, 1, "A ").valor(4, "30000.00").valor(10, "1905.00").valor(2, "3000.00");
      b.item(5, 2, "A ").valor(4, "14500.00").valor(10, "920.88").valor(2, "870.00");
      b.item(5, 0, "C1").valor(8, "701.01").valor(1, "133.19");
    });
  }
};

TEST_F(FinishingTest, AnIndividualReturnStoresItsResultsAndAsksForTheRefund) {
  Station& st = single_earner();
  acabare(st, "I+");

  const Shot* choice = waiting_at(kChoiceSingle);
  ASSERT_NE(choice, nullptr);
  EXPECT_NE(choice->row(3).find(" 1.4.- ACABAR RENTA : ELECCION DECLARACION "), std::string::npos);
  EXPECT_EQ(choice->at(6, 2, 13), "1.- RUIZ, EVA");
  EXPECT_EQ(choice->at(6, 45, 11), "  -1,662.58");
  EXPECT_EQ(choice->at(6, 60, 9), "ORDINARIA");
  EXPECT_EQ(choice->at(6, 73, 2), "SI");
  EXPECT_EQ(xb::alltrim(choice->at(8, 1, 78)), "");  // no summed line, no joint line
  ASSERT_NE(waiting_at("¿DEVOLUCION 1?[ ]  [+] Sí / [-] Renuncia"), nullptr);
  EXPECT_EQ(waiting_at("¿FRACCIONAR"), nullptr);

  expect_stored(st, {
                        {1, "TIPDECLAR", "O"},        {1, "RENIMPRES", "-"},       {1, "OBLDEC", "+"},
                        {1, "BASEREN", "24822.10"},   {1, "BASEGEN", "24822.10"}, {1, "GANAGEN", "0.00"},
                        {1, "ANUHIJOS", "0.00"},      {1, "REDULIM", "7446.63"},  {1, "REDULIQ", "0.00"},
                        {1, "BASEESP", "351.00"},     {1, "RETENCION", "4266.50"}, {1, "TIPOMED", "7.17"},
                        {1, "CUOTAREN", "2734.07"},   {1, "CUOTALIQ", "2603.92"}, {1, "CUOTA", "-1662.58"},
                        {1, "PATGENER", "25173.10"},  {1, "FRACCIONAR", "+"},
                        {0, "ELEDECLAR", "I"},        {0, "SUSPENDE", ""},        {0, "CUOTA", ""},
                    });
}

// Declarant paying, spouse refunding, filing separately: one question each,
// then the compensation screen; the joint return is calculated and stored on
// the family record whatever the choice.
TEST_F(FinishingTest, SeparateReturnsOfOppositeSignsOfferTheCompensation) {
  Station& st = couple();
  acabare(st, "S-+-");

  const Shot* choice = waiting_at(kChoiceCouple);
  ASSERT_NE(choice, nullptr);
  EXPECT_EQ(app::test::amount_at(*choice, 6, 45), "1,080.89");
  EXPECT_EQ(app::test::amount_at(*choice, 7, 45), "-664.53");
  EXPECT_EQ(choice->at(6, 73, 2) + choice->at(7, 73, 2), "SINO");
  EXPECT_EQ(choice->at(9, 4, 41), "SUMAN LAS CUOTAS INDIVIDUALES . . . . . .");
  EXPECT_EQ(app::test::amount_at(*choice, 9, 45), "416.36");
  EXPECT_EQ(choice->at(11, 4, 41), "DECLARACION CONJUNTA  . . . . . . . . . .");
  EXPECT_EQ(app::test::amount_at(*choice, 11, 45), "2,530.70");
  EXPECT_EQ(choice->at(11, 73, 2), "SI");
  ASSERT_NE(waiting_at("¿FRACCIONAR 1?[ ]  [+] Sí / [-] No"), nullptr);
  ASSERT_NE(waiting_at("¿DEVOLUCION 2?"), nullptr);
  const Shot* compensation = waiting_at(kCompensa);
  ASSERT_NE(compensation, nullptr);
  EXPECT_NE(compensation->row(3).find(" 1.4.- ACABAR DECLARACIONES : COMPENSACION ENTRE CONYUGES "),
            std::string::npos);
  EXPECT_EQ(compensation->at(10, 10, 58), "Los cónyuges tienen declaraciones con cuotas diferenciales");
  EXPECT_EQ(compensation->at(15, 10, 57), "la renuncia total o parcial de la declaración a devolver,");

  expect_stored(st, {
                        {1, "OBLDEC", "+"},         {1, "BASEGEN", "26095.00"}, {1, "BASEESP", "350.51"},
                        {1, "RETENCION", "3066.60"}, {1, "CUOTALIQ", "4147.49"}, {1, "CUOTA", "1080.89"},
                        {1, "PATGENER", "26445.51"}, {1, "FRACCIONAR", "-"},    {1, "RENIMPRES", "-"},
                        {2, "OBLDEC", "-"},         {2, "BASEGEN", "11579.12"}, {2, "BASEREN", "11579.12"},
                        {2, "RETENCION", "936.60"}, {2, "CUOTAREN", "272.07"},  {2, "CUOTA", "-664.53"},
                        {2, "PATGENER", "10922.68"}, {2, "FRACCIONAR", "+"},
                        {0, "TIPDECLAR", "O"},      {0, "BASEGEN", "39674.12"}, {0, "CUOTA", "2530.70"},
                        {0, "ELEDECLAR", "S"},      {0, "SUSPENDE", "-"},      {0, "CUOTAEFE", "0.00"},
                    });
}

// The joint return: one question on the family record with the digit 0; the
// members keep their own results; the stored result is the one the income
// display computes for the joint return.
TEST_F(FinishingTest, AJointReturnIsAskedOnceOnTheFamilyRecord) {
  Station& st = couple();
  acabare(st, "C+");

  ASSERT_NE(waiting_at("¿FRACCIONAR 0?"), nullptr);
  EXPECT_EQ(all_waiting_at("¿FRACCIONAR").size() + all_waiting_at("¿DEVOLUCION").size(), 1u);
  EXPECT_EQ(waiting_at(kCompensa), nullptr);
  expect_stored(st, {
                        {0, "TIPDECLAR", "O"},       {0, "RENIMPRES", "-"},        {0, "OBLDEC", "+"},
                        {0, "BASEREN", "39674.12"},  {0, "BASEGEN", "39674.12"},   {0, "BASEESP", "701.02"},
                        {0, "RETENCION", "4003.20"}, {0, "CUOTAREN", "6533.90"},   {0, "CUOTALIQ", "6533.90"},
                        {0, "CUOTA", "2530.70"},     {0, "PATGENER", "40375.14"},  {0, "CUOTAEFE", "0.00"},
                        {0, "ELEDECLAR", "C"},       {0, "FRACCIONAR", "+"},       {0, "SUSPENDE", ""},
                        {1, "CUOTA", "1080.89"},     {2, "CUOTA", "-664.53"},
                    });

  // The income display's joint calculation gives the stored result.
  st.s.MCLADEC = "O";
  st.s.MOBLDEC = "-";
  app::calc::F_ZULCALRE(st.s, "12", app::kAreaRenta);
  app::calc::F_CALCUDED(st.s, "12", app::kAreaRenta, app::calc::PlanSource::kCalculated, true);
  EXPECT_EQ(st.s.A_LIQUI[220] - st.s.A_LIQUI[143], "2530.70"_dec);
}

// The compensation flag: only opposite signs of declarant and spouse ask.
struct Signs {
  const char* name;
  const char* spouse_withheld;  // the spouse's withholding sets the sign of the spouse's result
  const char* keys;
  bool asked;
  const char* suspende;
  friend void PrintTo(const Signs& c, std::ostream* os) { *os << c.name; }
};

class CompensationTest : public FinishingTest, public ::testing::WithParamInterface<Signs> {};

TEST_P(CompensationTest, OnlyOppositeSignsAskForTheCompensation) {
  const Signs& c = GetParam();
  Station& st = on_family([&c](test_support::OfficeBuilder& b) {
    b.family(5).spouse("SANZ, LUIS", "87654321X").region(12);
    b.item(5, 1, "A ").valor(4, "30000.00").valor(2, "1000.00");
    b.item(5, 2, "A ").valor(4, "30000.00").valor(2, c.spouse_withheld);
  });
  acabare(st, c.keys);
  EXPECT_EQ(waiting_at(kCompensa) != nullptr, c.asked);
  EXPECT_EQ(stored(st, 0, "SUSPENDE"), c.suspende);
  EXPECT_EQ(stored(st, 0, "ELEDECLAR"), "S");
}

INSTANTIATE_TEST_SUITE_P(Signs, CompensationTest,
                         ::testing::Values(Signs{"BothPay", "1000.00", "S--", false, ""},
                                           Signs{"OppositeCompensated", "20000.00", "S+++", true, "+"},
                                           Signs{"OppositeNotCompensated", "20000.00", "S++-", true, "-"}));

// A return whose result is exactly 0 asks nothing and keeps its FRACCIONAR;
// "-" at the choice leaves the results stored and the returns pending, with
// no print-state screen, and the rest of the option still runs.
TEST_F(FinishingTest, AZeroResultAsksNothingAndKeepsItsAnswer) {
  Station& st = on_family([](test_support::OfficeBuilder& b) { b.family(5).set_person(1, "FRACCIONAR", "+"); });
  acabare(st, "I");
  EXPECT_EQ(waiting_at("¿FRACCIONAR"), nullptr);
  EXPECT_EQ(waiting_at("¿DEVOLUCION"), nullptr);
  expect_stored(st, {{1, "CUOTA", "0.00"}, {1, "FRACCIONAR", "+"}, {0, "ELEDECLAR", "I"}, {0, "SUSPENDE", ""}});
}

TEST_F(FinishingTest, NotFinishingKeepsTheResultsAndSkipsThePrintStates) {
  Station& st = single_earner();
  entraaca(st, "----");  // the choice, "¿ ACABAR ?", the bank account's chooser, the report
  ASSERT_NE(waiting_at(kChoiceSingle), nullptr);
  EXPECT_EQ(showing(3, kPrintStates), nullptr);
  ASSERT_NE(waiting_at(kAcabar), nullptr);
  EXPECT_NE(waiting_at("¿DECLARANTE?"), nullptr);
  expect_stored(st, {{0, "ELEDECLAR", ""}, {0, "SUSPENDE", ""}, {1, "CUOTA", "-1662.58"}, {1, "RENIMPRES", "-"}});
}

// The whole option: choice, refund, print states, wealth, bank account.
TEST_F(FinishingTest, TheOptionRunsItsStepsInOrder) {
  Station& st = single_earner();
  entraaca(st, "I+{Enter}+{Enter}--");
  std::vector<std::string> order;
  std::string last;
  for (const Shot& shot : shots) {
    const std::string p = shot.prompt();
    if (p == last) continue;
    last = p;
    for (const char* step : {kChoiceSingle, "¿DEVOLUCION", "¿ CORRECTO ?", kAcabar, "¿DECLARANTE?", "¿ IMPRIMIR ?"})
      if (p.starts_with(step)) order.push_back(step);
  }
  EXPECT_EQ(order, (std::vector<std::string>{kChoiceSingle, "¿DEVOLUCION", "¿ CORRECTO ?", kAcabar,
                                             "¿ CORRECTO ?", "¿DECLARANTE?", "¿ IMPRIMIR ?"}));
  expect_stored(st, {{0, "PATIMPRES", "-"}, {1, "PATIMPRES", "-"}, {0, "ELEDECLAR", "I"}});
}

// With invoicing on, the invoice entry follows the bank account: the
// declarant's invoice is saved with the next number before the report.
TEST_F(FinishingTest, WithInvoicingOnTheInvoiceEntryFollowsTheBankAccount) {
  Station& st = single_earner();
  st.s.MMEMFACTUR = "+";
  st.s.MMEMNUMERO = 41;
  st.s.MMEMFECHA = xb::ctod("10-05-16");
  app::save_settings(st.s);
  entraaca(st, "I+{Enter}+{Enter}-1{Enter}{Enter}{Enter}HONORARIOS{Enter}+{Enter}-{Enter}100{Enter}-{Space}--");
  std::vector<std::string> order;
  std::string last;
  for (const Shot& shot : shots) {
    const std::string p = shot.prompt();
    if (p == last) continue;
    last = p;
    for (const char* step : {"¿DECLARANTE?", "(0) Sólo Preparar", "¿ IMPRIMIR ?"})
      if (p.find(step) != std::string::npos) order.push_back(step);
  }
  // The bank account's member prompt, the invoice entry's before and after the
  // invoice, then the report.
  EXPECT_EQ(order, (std::vector<std::string>{"¿DECLARANTE?", "¿DECLARANTE?", "(0) Sólo Preparar", "¿DECLARANTE?",
                                             "¿ IMPRIMIR ?"}));
  xb::Table items = xb::Table::open(path("RENTA15.DBF"), xb::OpenMode::shared);
  std::vector<std::string> invoice;
  for (std::uint32_t r = 1; r <= items.record_count(); ++r) {
    items.go_to(r);
    if (items.text("CLAVE") == "FA")
      invoice.push_back(xb::alltrim(items.text("DECLANUM")) + " " + xb::rtrim(items.text("TEXTO")) + " " +
                        xb::alltrim(items.text("VALOR")));
  }
  EXPECT_EQ(invoice, (std::vector<std::string>{"1   4210-05-16                HONORARIOS                    +- 100.00"}));
  EXPECT_EQ(app::read_invoice_counter(st.s).number, xb::Decimal(42));
}

// "¿ ACABAR ?": members are always "- ", the family record only when confirmed.
struct WealthAnswer {
  const char* keys;
  const char* family;
  bool states_shown;
  friend void PrintTo(const WealthAnswer& c, std::ostream* os) { *os << c.keys; }
};

class WealthAnswerTest : public FinishingTest, public ::testing::WithParamInterface<WealthAnswer> {};

TEST_P(WealthAnswerTest, TheFamilyRecordIsFinishedOnlyWhenConfirmed) {
  const WealthAnswer& c = GetParam();
  Station& st = on_family([](test_support::OfficeBuilder& b) { b.family(5).set("ELEDECLAR", "0"); });
  entraaca(st, c.keys);
  const Shot* question = waiting_at(kAcabar);
  ASSERT_NE(question, nullptr);
  EXPECT_NE(question->row(3).find(" 1.4.- ACABAR PATRIMONIO : ELECCION "), std::string::npos);
  EXPECT_EQ(waiting_at(kChoiceSingle), nullptr);  // the income tax is not activated
  EXPECT_EQ(showing(3, kWealthStates) != nullptr, c.states_shown);
  EXPECT_EQ(field_of_all("PATIMPRES").at(0), c.family);
  EXPECT_EQ(stored(st, 1, "PATIMPRES"), "-");
}

INSTANTIATE_TEST_SUITE_P(Answers, WealthAnswerTest,
                         ::testing::Values(WealthAnswer{"---", "  ", false}, WealthAnswer{"+{Enter}--", "- ", true}));

// Each member's wealth tax to pay with the member's own community: the
// declarant in Madrid (12), the spouse in Cataluña (9); the stored PATOBLIG
// and the amount shown are those of the wealth display of that member.
TEST_F(FinishingTest, EachMembersWealthTaxUsesItsOwnCommunity) {
  Station& st = on_family([](test_support::OfficeBuilder& b) {
    b.family(5).spouse("SANZ, LUIS", "87654321X").region(12).set_person(2, "COMUNIDAD", xb::Decimal(9));
    b.item(5, 1, "  ").clave("A ").texto("PISO CENTRO").valor("3000000");
    b.item(5, 2, "  ").clave("A ").texto("PISO PLAYA").valor("3000000");
  });
  acabapa(st, "+");
  const Shot* question = waiting_at(kAcabar);
  ASSERT_NE(question, nullptr);

  std::vector<std::string> shown, expected;
  for (const char digit : std::string("12")) {
    const std::string d(1, digit);
    st.s.MCATALAN = 0;
    st.s.MCLADEC = "O";
    st.s.MOBLDEC = "-";
    app::calc::F_ZULCALPA(st.s, d, app::kAreaRenta);
    app::calc::F_PATINGRE(st.s, d);
    const int row = 5 + (digit - '0');
    shown.push_back(question->at(row, 45, 13) + " " + stored(st, digit - '0', "PATOBLIG"));
    expected.push_back(xb::transform(st.s.MCUOING, "99,999,999.99") + " " +
                       (st.s.MOBLDEC == "+" ? std::string("+") : std::string("-")));
  }
  EXPECT_EQ(shown, expected);
  EXPECT_NE(shown[0], shown[1]);  // the two communities differ in the tax to pay
}

// A member whose record is missing: nothing of the family is finished (no
// calculation, result, state, question, bank account or report), and nothing
// is written on the next family's records either.
TEST_F(FinishingTest, AMissingMemberIsReportedAndNothingElseIsWritten) {
  Station& st = on_family([](test_support::OfficeBuilder& b) {
    b.family(5).child(1, "RUIZ, ANA", true);
    b.item(5, 1, "A ").valor(4, "20000.00").valor(2, "1000.00");
    b.family(6).declarant("GIL, ANA", "11111111H");
  });
  ASSERT_EQ(st.s.MMENUDECLA.find('3') != std::string::npos, true);
  app::family_record(st.s);
  ASSERT_TRUE(app::find_person(st.s, 3));
  app::RECLOCK(st.s, 0);
  st.s.areas.current().delete_record();
  st.s.areas.current().flush();
  const std::string families = read("LISTA15.DBF");
  const std::string items = read("RENTA15.DBF");

  entraaca(st, "{Enter}");  // the message's key
  const Shot* message = waiting_at("¡ FALTA EL DECLARANTE 3: NO SE HA ACABADO NINGUNA DECLARACION !");
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(shots.size(), 1u) << "the message is the option's only key wait";
  EXPECT_GT(message->bells, 0);
  EXPECT_EQ(read("LISTA15.DBF"), families) << "no record of family 5 or 6 written";
  EXPECT_EQ(read("RENTA15.DBF"), items) << "no bank account or invoice";
}

}  // namespace

namespace {

// A filing child who is not obliged to file: the "¡ ATENCION !" window
// precedes the couple's choice and is gone once it is answered.
TEST_F(FinishingTest, ANonObligedFilingChildIsWarnedBeforeTheChoice) {
  Station& st = on_family([](test_support::OfficeBuilder& b) {
    b.family(5).spouse("SANZ, LUIS", "87654321X").child(1, "SANZ RUIZ, ANA", true);
  });
  acabare(st, "S");
  const Shot* choice = waiting_at(kChoiceCouple);
  ASSERT_NE(choice, nullptr);
  EXPECT_NE(choice->row(18).find("¡ ATENCION !"), std::string::npos);
  EXPECT_EQ(choice->at(21, 5, 24), "que marcar con \"-\" el ca");
  EXPECT_EQ(st.s.console.screen().text().find("ATENCION"), std::string::npos);  // closed
  EXPECT_EQ(stored(st, 0, "ELEDECLAR"), "S");
}

}  // namespace

namespace {

class LostSpouseFinishingTest : public app::test::LostMemberFixture {};

// The couple finished jointly, then the spouse's record lost with the end of
// the family table: at the next start, option 4 finishes nothing. The message
// names the spouse, the family menu follows, and the family table is as it was
// before the option: the joint result stays (finishing would have stored the
// declarant's alone over it).
TEST_F(LostSpouseFinishingTest, AFamilyWhoseSpouseRecordIsLostIsNotFinished) {
  finished_jointly_then_spouse_lost();
  const std::string items = read("RENTA15.DBF");
  using namespace test_support::keys;
  EXPECT_EQ(whole_program(kWindowAndTitle + open_family(5) + "4" + "{Enter}" + kLeaveAfterCut), 0);

  const std::size_t message = index_of("¡ FALTA EL DECLARANTE 2: NO SE HA ACABADO NINGUNA DECLARACION !");
  ASSERT_LT(message + 1, shots.size()) << "the message, and a key wait after it";
  ASSERT_GT(message, 0u);
  EXPECT_GT(shots[message].bells, shots[message - 1].bells);
  // The message stands on the option's screen: its title and the family's line.
  EXPECT_NE(shots[message].row(3).find(" 1.4.- ACABAR DECLARACIONES "), std::string::npos) << shots[message].row(3);
  EXPECT_EQ(shots[message].row(1), shots[message - 1].row(1));
  for (const std::size_t menu : {message - 1, message + 1}) {
    EXPECT_TRUE(shots[menu].prompt().starts_with(kFamilyMenuPrompt)) << shots[menu].prompt();
    EXPECT_EQ(shots[menu].at(11, 18, 24), "[4] Acabar Declaraciones");
  }
  EXPECT_EQ(lista_at[message], lista_at[message - 1]) << "nothing written before the message";
  EXPECT_EQ(lista_at[message + 1], lista_at[message - 1]) << "nothing written after it";
  EXPECT_EQ(read("RENTA15.DBF"), items) << "no bank account or invoice";
  EXPECT_EQ(xb::alltrim(stored(5, 0, "CUOTA")), joint_result);
}

}  // namespace

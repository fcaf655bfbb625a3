// The invoice list (office option 4) and the invoices or receipts (option 5) as
// the office runs them: main menu "6", the option, the number, date and client
// ranges, "¿ CORRECTO ?", and what the printer port receives.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../maint/maint_test_support.hpp"
#include "print_sheets.hpp"
#include "app/office/office_common.hpp"
#include "support/captured_port.hpp"
#include "support/golden.hpp"
#include "support/temp_dir.hpp"
#include "xbase/cp850/cp850.hpp"

namespace {

using app::test::Shot;
using app::test::Station;
using namespace xb::cp850::literals;

constexpr const char* kToday = "12-05-16";
constexpr const char* kYesterday = "11-05-16";

// Office option `option` with `keys` typed on its screen, then out of the office
// menu, the main menu and the program.
std::string option_keys(char option, const std::string& keys) { return std::string("6") + option + keys + "--+"; }
// Every field of the selection kept (two numbers, two dates, two clients) and
// Enter at "¿ CORRECTO ?".
constexpr const char* kDefaults = "{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}";

int count(const std::string& hay, const std::string& needle) {
  int n = 0;
  for (std::size_t at = hay.find(needle); at != std::string::npos; at = hay.find(needle, at + 1)) ++n;
  return n;
}

class InvoicePrintTest : public app::test::MaintFixture {
 protected:
  // An invoice line of family `family`, member `member`.
  static void line(test_support::OfficeBuilder& b, long family, int member, long number, const char* date,
                   const char* concept_text, char iva, char retention, const char* amount) {
    b.item(family, member, "  ")
        .clave("FA")
        .texto(app::office::invoice_text(number, date, concept_text, iva, retention))
        .valor(amount);
  }
  static void payable(test_support::OfficeBuilder& b, long family, int member, const char* text) {
    b.item(family, member, "  ").clave("FB").texto(text);
  }

  // A station at the main frame of the office `families` builds, with the office
  // settings of the tests; printing goes to the capture file.
  Station& station_on(const std::function<void(test_support::OfficeBuilder&)>& families) {
    Station& st = office(families);
    app::test::ready_to_print(st);
    st.s.MMEMIMPWIN = "+";  // office printing goes to the port all the same
    st.s.MMEMIVA = 21;
    st.s.MMEMRET = 15;
    st.s.MMEMLUGAR = "MADRID                        ";
    st.s.MMEMCABFAC = "+";
    st.s.MMEMLINEA1 = "ASESORIA EJEMPLO S.L.";
    st.s.MMEMLINEA2 = "ASESORES FISCALES";
    st.s.MMEMLINEA3 = "C/ ANCHA 1";
    st.s.MMEMLINEA4 = "28001 MADRID";
    st.s.MMEMLINEA5 = "TEL. 910000000";
    st.s.MMEMLINEA6 = "CIF B00000000";
    return st;
  }

  static void two_families(test_support::OfficeBuilder& b) {
    b.family(3)
        .declarant("GARCIA PEREZ, JUAN", "12345678Z")
        .spouse("LOPEZ RUIZ, ANA", "87654321X")
        .set("CODIGVIA", "CL")
        .set("NOMBRVIA", "MAYOR")
        .set("NUMERVIA", "12")
        .set("PUERTVIA", "3A")
        .set("CODIGPOS", "28013")
        .set("MUNIC", "MADRID")
        .set("PROVI", "MADRID");
    b.family(4).declarant("MORENO SAEZ, LUIS", "11111111H");
    b.family(5).declarant("ZAPATA GIL, EVA", "22222222J");
  }

  // Invoices prepared in 2026 (today, 16-12-26, and the day before) and one of
  // 1999.
  static void invoices_of_2026(test_support::OfficeBuilder& b) {
    two_families(b);
    line(b, 3, 1, 0, "16-12-26", "HECHA HOY", '+', ' ', "100.00");
    line(b, 4, 1, 0, "15-12-26", "HECHA AYER", '+', ' ', "10.00");
    line(b, 5, 1, 0, "15-06-99", "DEL SIGLO PASADO", '+', ' ', "10.00");
  }
  // The list printed on 16-12-2026 with `dates` typed into the two date fields.
  std::string list_of_2026(Station& st, const std::string& dates) {
    st.s.today = xb::Date::from_ymd(2026, 12, 16);
    st.s.MFECHA = st.s.today;
    drive(st, option_keys('4', "{Enter}{Enter}" + dates + "{Enter}{Enter}{Enter}"));
    return port.bytes();
  }

  test_support::TempDir tools;
  test_support::CapturedPort port{tools.file("port.prn")};
};

// The default selection (numbers 0 to 0, today) lists only the invoices prepared
// today; two members with the same number are two invoices, each with its own
// client and totals; IVA on the first line only gives the IVA line and no
// retention line.
TEST_F(InvoicePrintTest, TheListShowsTodaysPreparedInvoices) {
  Station& st = station_on([](test_support::OfficeBuilder& b) {
    two_families(b);
    line(b, 3, 1, 0, kToday, "DECLARACION RENTA", '+', ' ', "100.00");
    line(b, 3, 1, 0, kToday, "GESTION", ' ', ' ', "50.00");
    payable(b, 3, 1, "CAJA DE LA OFICINA");
    line(b, 3, 2, 0, kToday, "DECLARACION PATRIMONIO", ' ', '+', "80.00");
    line(b, 4, 1, 0, kYesterday, "PREPARADA AYER", '+', ' ', "10.00");
    line(b, 5, 1, 7, kToday, "NUMERADA HOY", '+', ' ', "20.00");
  });
  drive(st, option_keys('4', kDefaults));
  const std::string bytes = port.bytes();
  EXPECT_EQ(count(bytes, "T O T A L   F A C T U R A"), 2);
  EXPECT_NE(bytes.find("  3/1"), std::string::npos);
  EXPECT_NE(bytes.find("  3/2"), std::string::npos);
  EXPECT_EQ(bytes.find("PREPARADA AYER"), std::string::npos);
  EXPECT_EQ(bytes.find("NUMERADA HOY"), std::string::npos);
  EXPECT_NE(bytes.find("I.V.A.   21% S/B.I.     100.00            21.00"), std::string::npos);
  EXPECT_NE(bytes.find("171.00"), std::string::npos);
  EXPECT_EQ(count(bytes, "RET.IRPF"), 1);  // the second member's only
  EXPECT_NE(bytes.find("-12.00"), std::string::npos);
  test_support::expect_golden("office", "invoice_list.prn", bytes);
}

// An invoice that does not fit the rest of the page goes on under a new page
// header with the "Continuación" line and the client's name.
TEST_F(InvoicePrintTest, TheListContinuesOnANewPage) {
  Station& st = station_on([](test_support::OfficeBuilder& b) {
    two_families(b);
    line(b, 3, 1, 0, kToday, "UNO", '+', ' ', "1.00");
    line(b, 3, 1, 0, kToday, "DOS", ' ', ' ', "2.00");
    line(b, 3, 1, 0, kToday, "TRES", ' ', ' ', "3.00");
    payable(b, 3, 1, "CAJA");
  });
  st.s.MLONG = 20;  // five lines of body a page: the payable-at line goes over
  drive(st, option_keys('4', kDefaults));
  const std::string bytes = port.bytes();
  const std::size_t second = bytes.find("P\xA0gina :  2");
  ASSERT_NE(second, std::string::npos);
  const std::string page2 = bytes.substr(second);
  const std::size_t continued = page2.find("Continuaci\xA2n     3/1");
  const std::size_t name = page2.find("GARCIA PEREZ, JUAN");
  const std::size_t pay = page2.find("PAGADERA : CAJA");
  EXPECT_NE(continued, std::string::npos);
  EXPECT_LT(continued, name);
  EXPECT_LT(name, pay);
  EXPECT_NE(pay, std::string::npos);
  EXPECT_EQ(bytes.find("PAGADERA"), second + pay);  // not on page 1
}

// Invoices prepared in 2026 (today, 16-12-26, and the day before) and one of
// 1999, listed with `dates` typed into the two date fields; the bytes printed.
// In 2026 the stored date "16-12-26" is 2026's, the year nearest to today: the
// list's default range (today) finds the invoices prepared today.
TEST_F(InvoicePrintTest, TheDefaultRangeFindsTodaysInvoicesAfter2019) {
  const std::string bytes = list_of_2026(station_on(invoices_of_2026), "{Enter}{Enter}");
  EXPECT_EQ(shot_starting("¡ NO HAY FACTURAS"), nullptr);
  EXPECT_NE(bytes.find("Fecha : 16-12-26"), std::string::npos);
  EXPECT_NE(bytes.find("HECHA HOY"), std::string::npos);
  EXPECT_EQ(bytes.find("HECHA AYER"), std::string::npos);
  EXPECT_EQ(bytes.find("DEL SIGLO PASADO"), std::string::npos);
}

// A range typed from "01-01-99" to "31-12-26" runs from 1999 to 2026: it is not
// reversed, and it takes the invoices of both centuries.
TEST_F(InvoicePrintTest, ATypedRangeReadsItsYearsAsTheOnesNearestToday) {
  const std::string bytes = list_of_2026(station_on(invoices_of_2026), "010199{Enter}311226{Enter}");
  for (const Shot& shot : shots) EXPECT_EQ(shot.row(10).find("LIMITES NO VALIDOS"), std::string::npos);
  for (const char* concept_text : {"HECHA HOY", "HECHA AYER", "DEL SIGLO PASADO"})
    EXPECT_NE(bytes.find(concept_text), std::string::npos) << concept_text;
}

struct FormCase {
  std::string name;
  char kind;  // "+" invoice, "-" receipt
  std::string golden;
};

class InvoiceFormTest : public InvoicePrintTest, public ::testing::WithParamInterface<FormCase> {};

// Invoice 42 of the first member printed on the form, as an invoice or as a
// receipt: the receipt has no "Fra.", no identification and no "PAGADERA :",
// and its letterhead starts one row lower without the sixth line.
TEST_P(InvoiceFormTest, TheFormIsPrinted) {
  const FormCase& c = GetParam();
  Station& st = station_on([](test_support::OfficeBuilder& b) {
    two_families(b);
    line(b, 3, 1, 42, kToday, "DECLARACION RENTA", '+', '+', "100.00");
    line(b, 3, 1, 42, kToday, "GESTION", '+', ' ', "50.00");
    payable(b, 3, 1, "CAJA DE LA OFICINA");
    line(b, 4, 1, 43, kToday, "OTRA", '+', ' ', "10.00");
  });
  drive(st,
        option_keys('5', std::string("42{Enter}42{Enter}{Enter}{Enter}{Enter}{Enter}") + c.kind + "{Enter}{Enter}"));
  const std::string bytes = port.bytes();
  const bool invoice = c.kind == '+';
  EXPECT_EQ(bytes.find("OTRA"), std::string::npos);
  EXPECT_EQ(bytes.find("Fra.") != std::string::npos, invoice);
  EXPECT_EQ(bytes.find("12345678Z") != std::string::npos, invoice);
  EXPECT_EQ(bytes.find("PAGADERA") != std::string::npos, invoice);
  EXPECT_NE(bytes.find("CAJA DE LA OFICINA"), std::string::npos);
  EXPECT_EQ(bytes.find("CIF B00000000") != std::string::npos, invoice);
  EXPECT_EQ(bytes.find("\x1B"
                       "EASESORIA") != std::string::npos,
            invoice);
  EXPECT_NE(bytes.find("*****166.50"), std::string::npos);  // 150.00 + 31.50 - 15.00
  EXPECT_NE(bytes.find("MAYOR 12"), std::string::npos);
  test_support::expect_golden("office", c.golden, bytes);
}

INSTANTIATE_TEST_SUITE_P(InvoiceOrReceipt, InvoiceFormTest,
                         ::testing::Values(FormCase{"invoice", '+', "invoice.prn"},
                                           FormCase{"receipt", '-', "receipt.prn"}),
                         [](const ::testing::TestParamInfo<FormCase>& param) { return param.param.name; });

// Labels by invoices: one addressee per invoice, however many lines and
// payable-at text it has (two invoices, one full row of two labels).
TEST_F(InvoicePrintTest, LabelsByInvoicesGiveOneAddresseePerInvoice) {
  Station& st = station_on([](test_support::OfficeBuilder& b) {
    two_families(b);
    line(b, 3, 1, 0, kToday, "UNO", '+', ' ', "1.00");
    line(b, 3, 1, 0, kToday, "DOS", ' ', ' ', "2.00");
    line(b, 3, 1, 0, kToday, "TRES", ' ', ' ', "3.00");
    payable(b, 3, 1, "CAJA");
    line(b, 4, 1, 0, kToday, "UNO", ' ', ' ', "1.00");
  });
  drive(st, option_keys('7', std::string("+") + kDefaults + "{Enter}"));
  const std::string bytes = port.bytes();
  EXPECT_TRUE(
      bytes.starts_with("\x1B\x18\r\x1B"
                        "C\x06\r"))
      << bytes;
  EXPECT_EQ(count(bytes, "GARCIA PEREZ, JUAN"), 1);
  EXPECT_EQ(count(bytes, "MORENO SAEZ, LUIS"), 1);
  EXPECT_EQ(count(bytes, "\f"), 1);
}

// A first client with no family is refused ("LIMITE INFERIOR") and asked again
// before the last client is asked.
TEST_F(InvoicePrintTest, AMissingFirstClientIsAskedAgain) {
  Station& st = station_on(two_families);
  drive(st, option_keys('5', "{Enter}{Enter}{Enter}{Enter}9{Enter}3{Enter}{Enter}{Enter}-"));
  const Shot* refused = nullptr;
  for (const Shot& shot : shots) {
    if (shot.at(14, 35, 15) == "LIMITE INFERIOR") {
      refused = &shot;
      break;
    }
  }
  ASSERT_NE(refused, nullptr);
  EXPECT_EQ(app::test::trimmed(refused->at(15, 1, 78)), "");  // the last client not asked yet
  const Shot* confirm = shot_starting("¿ CORRECTO ?");
  ASSERT_NE(confirm, nullptr);
  EXPECT_EQ(confirm->at(14, 35, 18), "GARCIA PEREZ, JUAN");
  EXPECT_EQ(port.bytes(), "");
}

}  // namespace

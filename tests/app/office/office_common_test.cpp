// What the office options share: the invoice totals, the stored form of an
// invoice line, the street line of letters and labels, and the invoice counter
// of the settings file as invoicing reads and holds it.
#include "app/office/office_common.hpp"

#include <gtest/gtest.h>

#include <array>
#include <stdexcept>
#include <string>
#include <vector>

#include "../shell/shell_test_support.hpp"
#include "app/shell/settings.hpp"
#include "xbase/num/strings.hpp"

namespace app::office {
namespace {

// Parses a decimal literal and takes the parsed value directly; every literal in the tables below
// is a well-formed number.
xb::Decimal dec(const char* text) { return *xb::Decimal::parse(text); }

// One row of the totals table: the invoice lines, the IVA and retention rates as whole
// percentages, and the four expected results as decimal text.
struct TotalsCase {
  const char* name;
  std::vector<InvoiceAmount> lines;
  long iva_rate, retention_rate;
  const char *line_sum, *iva, *retention, *total;
};

TEST(InvoiceTotalsTest, TaxesAreRoundedToTheCentHalvesAwayFromZero) {
  const std::vector<TotalsCase> cases = {
      {"100 and 50 at 21 and 15",
       {{dec("100.00"), true, true}, {dec("50.00"), true, false}},
       21,
       15,
       "150.00",
       "31.50",
       "15.00",
       "166.50"},
      {"half a cent up", {{dec("0.50"), true, true}}, 21, 15, "0.50", "0.11", "0.08", "0.53"},
      {"just below half a cent", {{dec("0.02"), true, false}}, 24, 15, "0.02", "0.00", "0.00", "0.02"},
      {"exactly half a cent", {{dec("0.02"), true, false}}, 25, 15, "0.02", "0.01", "0.00", "0.03"},
      {"negative half a cent", {{dec("-0.50"), true, false}}, 21, 15, "-0.50", "-0.11", "0.00", "-0.61"},
      {"a line taken to the cent first", {{dec("10.005"), true, false}}, 10, 15, "10.01", "1.00", "0.00", "11.01"},
      {"no marks", {{dec("80.00"), false, false}}, 21, 15, "80.00", "0.00", "0.00", "80.00"},
  };
  // SCOPED_TRACE tags any failure with the row's name, so a broken row is named in the report.
  for (const TotalsCase& c : cases) {
    SCOPED_TRACE(c.name);
    const InvoiceTotals t = invoice_totals(c.lines, xb::Decimal(c.iva_rate), xb::Decimal(c.retention_rate));
    EXPECT_EQ(t.line_sum, dec(c.line_sum));
    EXPECT_EQ(t.iva, dec(c.iva));
    EXPECT_EQ(t.retention, dec(c.retention));
    EXPECT_EQ(t.total, dec(c.total));
  }
}

// The stored line is 60 characters: number right-aligned in 4, date in 8, 16 blanks, concept in
// 30, then the IVA and retention marks.
TEST(InvoiceTextTest, StoredFormReadsBackAsWritten) {
  struct Case {
    long number;
    const char* date;
    std::string concept_text;
    char iva, retention;
    std::string head;  // positions 1-12 as stored
  };
  const std::vector<Case> cases = {
      {42, "12-05-16", "DECLARACION RENTA", '+', '-', "  4212-05-16"},
      {0, "10-05-16", "PREPARADA", '-', '+', "   010-05-16"},
      {9999, "31-12-16", std::string(35, 'C'), '+', '+', "999931-12-16"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    const std::string texto = invoice_text(c.number, c.date, c.concept_text, c.iva, c.retention);
    ASSERT_EQ(texto.size(), 60u);
    EXPECT_EQ(texto.substr(0, 12), c.head);
    EXPECT_EQ(texto.substr(12, 16), std::string(16, ' '));
    const InvoiceText back = parse_invoice_text(texto);
    EXPECT_EQ(back.number, c.number);
    EXPECT_EQ(back.date, c.date);
    // The concept reads back cut or padded to 30 characters, so the 35-character concept returns
    // as its first 30.
    EXPECT_EQ(back.concept_text, xb::padr(xb::left(c.concept_text, 30), 30));
    EXPECT_EQ(back.iva, c.iva);
    EXPECT_EQ(back.retention, c.retention);
  }
}

// The name field is padded to 29 and ends in "+" at position 30. That mark is dropped, and the
// parts are joined with single spaces.
TEST(StreetLineTest, TheChangeOfAddressMarkIsNeverPrinted) {
  Address a;
  a.CODIGVIA = "CL";
  a.NOMBRVIA = xb::padr("MAYOR", 29) + "+";
  a.NUMERVIA = "12";
  a.PUERTVIA = "3A";
  EXPECT_EQ(street_line(a), "CL MAYOR 12 3A");
  a.NOMBRVIA = std::string(29, 'N') + "+";
  // Here "CL " plus 29 letters plus " 12" already fills the 35 characters, so the door "3A" does
  // not appear.
  EXPECT_EQ(street_line(a), "CL " + std::string(29, 'N') + " 12");  // cut at 35
}

// The invoice counter as invoicing reads it from the settings file.
class InvoiceCounterTest : public app::test::StationsFixture {
 protected:
  // Loads the station's settings from the settings file written earlier, so each station begins
  // from what the file held at that moment.
  app::test::Station& started() {
    app::test::Station& st = station();
    restore_settings(st.s);
    return st;
  }
};

// Both stations start from the file with counter 41, so station b's settings in memory stay at 41
// until it saves.
TEST_F(InvoiceCounterTest, HeldSettingsReadTheFileAndSaveOnce) {
  write_settings(sample_settings());  // last invoice 41 of 01-03-16
  app::test::Station& a = started();
  app::test::Station& b = started();

  // read_invoice_counter reads the file rather than b's memory. That is why it sees a's saved 42
  // later.
  EXPECT_EQ(read_invoice_counter(b.s).number, xb::Decimal(41));
  {
    HeldSettings held(a.s);
    ASSERT_EQ(held.counter().number, xb::Decimal(41));
    // This changes only a's memory; leaving the block without save() must leave the file at 41.
    a.s.MMEMNUMERO = xb::Decimal(50);
  }  // let go without a save: nothing written
  EXPECT_EQ(read_invoice_counter(b.s).number, xb::Decimal(41));

  {
    HeldSettings held(a.s);
    a.s.MMEMNUMERO = held.counter().number + xb::Decimal(1);
    a.s.MMEMFECHA = xb::Date::from_ymd(2016, 5, 12);
    // After the single save, the hold is spent. Reading the counter or saving again throws
    // std::logic_error.
    held.save();
    EXPECT_THROW(held.counter(), std::logic_error);
    EXPECT_THROW(held.save(), std::logic_error);
  }
  const InvoiceCounter c = read_invoice_counter(b.s);
  EXPECT_EQ(c.number, xb::Decimal(42));
  EXPECT_EQ(c.date, xb::Date::from_ymd(2016, 5, 12));

  // A station that started before keeps the higher counter when it saves.
  b.s.MMEMLUGAR = "SEVILLA";
  // b still holds 41 in memory, yet its save keeps the file's higher 42 and brings b's own counter
  // up to 42.
  save_settings(b.s);
  EXPECT_EQ(read_invoice_counter(a.s).number, xb::Decimal(42));
  EXPECT_EQ(b.s.MMEMNUMERO, xb::Decimal(42));
}

// A missing settings file reads as counter 0 with an empty date rather than failing.
TEST_F(InvoiceCounterTest, NoSettingsFileReadsAsNoInvoiceYet) {
  write_settings(sample_settings());
  app::test::Station& a = started();
  std::filesystem::remove(path("RENMEMOR.MEM"));
  const InvoiceCounter c = read_invoice_counter(a.s);
  EXPECT_EQ(c.number, xb::Decimal(0));
  EXPECT_TRUE(c.date.empty());
}

}  // namespace
}  // namespace app::office

// The bank account of a declaration as a user records it, and as the import-file
// writers read it back: a new account is saved, an existing one is shown until
// "+" opens it, blanking every group deletes it, Esc and "-" drop what was
// typed, and the value is kept exactly as typed (blank check digits included).
#include "app/finish/bank_account.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "../income/income_test_support.hpp"
#include "app/shell/tables.hpp"
#include "support/office_builder.hpp"
#include "support/table_cuts.hpp"
#include "xbase/dbf/table.hpp"
#include "xbase/num/strings.hpp"

namespace {

using app::test::Shot;
using app::test::Station;

constexpr const char* kAccount = "9121000418450200051332";

// One account item of RENTA15 as another program reads the file.
struct StoredAccount {
  long declanum;
  std::string texto;  // positions 1-22
  std::string apartado;
};

class BankAccountTest : public app::test::IncomeFixture {
 protected:
  // Family 5 with a filing spouse and a filing child, and the accounts given
  // (person digit, 22 characters) already recorded.
  Station& family(const std::vector<std::pair<int, std::string>>& accounts = {}) {
    return on_family([&accounts](test_support::OfficeBuilder& b) {
      b.family(5).spouse("SANZ, LUIS", "87654321X").child(1, "SANZ RUIZ, ANA", true);
      for (const auto& [digit, text] : accounts) b.item(5, digit, "  ").clave("BA").texto(text);
    });
  }

  // The screen with `keys` typed; it must end at the chooser by "-". `at_wait`
  // sees every key wait, as another station acting meanwhile.
  void bank(Station& st, const std::string& keys, const std::function<void(const Shot&)>& at_wait = {}) {
    run(st, keys, [&st] { app::finish::PREPABAN(st.s); }, at_wait);
  }

  // The undeleted account items of the table, in record order.
  std::vector<StoredAccount> accounts() const {
    xb::Table t = xb::Table::open(path("RENTA15.DBF"), xb::OpenMode::shared);
    std::vector<StoredAccount> found;
    for (std::uint32_t r = 1; r <= t.record_count(); ++r) {
      t.go_to(r);
      if (t.deleted() || t.text("CLAVE") != "BA") continue;
      found.push_back({std::stol(xb::alltrim(t.text("DECLANUM"))), t.text("TEXTO").substr(0, 22), t.text("APARTADO")});
    }
    return found;
  }

  // The prompts after each answer to the chooser, up to its next question
  // (repeated waits at one prompt counted once).
  std::vector<std::vector<std::string>> prompts_after_choices() const {
    std::vector<std::vector<std::string>> after;
    std::string last;
    for (const Shot& shot : shots) {
      const std::string prompt = shot.prompt();
      if (prompt.starts_with("¿DECLARANTE?")) {
        after.emplace_back();
      } else if (!after.empty() && prompt != last) {
        after.back().push_back(prompt);
      }
      last = prompt;
    }
    return after;
  }
};

// A new account: the chooser offers the couple "0" before the family's
// persons, the fields wait empty with their hints, and " " stores one item of
// the person chosen; the other persons still have none. Leaving puts the item
// table back in its first order and the family table selected.
TEST_F(BankAccountTest, ANewAccountIsStoredForThePersonChosenOnly) {
  Station& st = family();
  bank(st,
       "2"
       "91{Enter}2100{Enter}0418{Enter}4502{Enter}0005{Enter}1332{Enter}"
       "{Space}"
       "-");

  const Shot* chooser = waiting_at("¿DECLARANTE?");
  ASSERT_NE(chooser, nullptr);
  EXPECT_TRUE(chooser->prompt().ends_with("[0/1/2/3] Declarantes"));
  EXPECT_EQ(chooser->at(3, 13, 53), " 1.4.- ACABAR DECLARACIONES : DOMICILIACION BANCARIA ");
  EXPECT_EQ(chooser->at(10, 10, 24), "IBAN Cuenta Bancaria: ES");
  EXPECT_EQ(prompts_after_choices().at(0),
            (std::vector<std::string>{"ES+2 nuevos dígitos", "Entidad Bancaria", "Sucursal", "Numero de Cuenta",
                                      "¿ CORRECTO ?  [ ]  [+] Revisar / [-] Desechar Cambios"}));

  const std::vector<StoredAccount> stored = accounts();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].declanum, 2);
  EXPECT_EQ(stored[0].texto, kAccount);
  EXPECT_EQ(stored[0].apartado, "  ");  // no income section: the calculations pass it over

  EXPECT_EQ(app::finish::stored_account(st.s, 5, '2'), kAccount);
  EXPECT_EQ(app::finish::stored_account(st.s, 5, '0'), std::string(22, ' '));
  EXPECT_EQ(app::finish::stored_account(st.s, 5, '1'), std::string(22, ' '));
  EXPECT_EQ(st.s.areas.selected(), app::kAreaLista);
  EXPECT_EQ(st.s.areas.area(app::kAreaRenta).order(), 1);
}

// A digit the family does not have is refused at the chooser; the couple's
// account can be recorded for a family whose only filer is the declarant.
TEST_F(BankAccountTest, TheCoupleIsOfferedEvenWithoutASpouse) {
  Station& st = on_family();
  ASSERT_EQ(xb::alltrim(st.s.MMENUDECLA), "1");
  bank(st,
       "2"
       "0"
       "12{Enter}{Enter*5}{Space}"
       "-");
  const Shot* chooser = waiting_at("¿DECLARANTE?");
  ASSERT_NE(chooser, nullptr);
  EXPECT_TRUE(chooser->prompt().ends_with("[0/1] Declarantes"));
  const std::vector<const Shot*> asked = all_waiting_at("¿DECLARANTE?");
  ASSERT_GE(asked.size(), 2u);
  EXPECT_EQ(asked[1]->bells, asked[0]->bells + 1);  // "2" refused with the bell, asked again
  const std::vector<StoredAccount> stored = accounts();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].declanum, 0);
  EXPECT_EQ(stored[0].texto, "12" + std::string(20, ' '));
}

// An account recorded is shown without a field to type into; " " then writes
// nothing at all, and "+" opens the groups with their values for editing.
TEST_F(BankAccountTest, AnExistingAccountIsShownAndOnlyPlusOpensIt) {
  Station& st = family({{1, kAccount}});
  const std::string before = read("RENTA15.DBF");
  bank(st, "1{Space}-");
  EXPECT_EQ(prompts_after_choices().at(0),
            std::vector<std::string>{"¿ CORRECTO ?  [ ]  [+] Revisar / [-] Desechar Cambios"});
  const Shot* confirm = waiting_at("¿ CORRECTO ?");
  ASSERT_NE(confirm, nullptr);
  EXPECT_EQ(confirm->at(10, 34, 27), "91 2100 0418 4502 0005 1332");
  EXPECT_EQ(read("RENTA15.DBF"), before);

  bank(st, "1+{Enter*5}9999{Enter}{Space}-");
  const std::vector<StoredAccount> stored = accounts();
  ASSERT_EQ(stored.size(), 1u);  // replaced, not appended
  EXPECT_EQ(stored[0].texto, "9121000418450200059999");
}

// Esc while typing and "-" at the confirmation both leave the stored account
// as it was and go back to the chooser.
TEST_F(BankAccountTest, EscAndDiscardLeaveTheAccountUnchanged) {
  Station& st = family({{1, kAccount}});
  const std::string before = read("RENTA15.DBF");
  bank(st,
       "1+{Enter}7777{Esc}"
       "1+{Enter}7777{Enter*5}-"
       "-");
  EXPECT_EQ(all_waiting_at("¿DECLARANTE?").size(), 3u);
  EXPECT_EQ(all_waiting_at("¿ CORRECTO ?").size(), 3u);  // two views, and the second edit
  EXPECT_EQ(read("RENTA15.DBF"), before);
  EXPECT_EQ(app::finish::stored_account(st.s, 5, '1'), kAccount);
}

// Blanking every group and confirming deletes the item; the next opening of
// that person starts with blank fields to type into.
TEST_F(BankAccountTest, BlankingEveryGroupDeletesTheAccount) {
  Station& st = family({{1, kAccount}, {0, "0000111122223333444455"}});
  bank(st, "1+" + xb::replicate("{Ctrl+Y}{Enter}", 6) + "{Space}" + "1{Esc}-");
  const std::vector<StoredAccount> stored = accounts();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].declanum, 0);  // the couple's account stays
  EXPECT_EQ(app::finish::stored_account(st.s, 5, '1'), std::string(22, ' '));

  const std::vector<std::vector<std::string>> after = prompts_after_choices();
  ASSERT_EQ(after.size(), 3u);
  ASSERT_FALSE(after[1].empty());
  EXPECT_EQ(after[1].front(), "ES+2 nuevos dígitos");  // straight into the blank fields
  const std::vector<const Shot*> hints = all_waiting_at("ES+2 nuevos dígitos");
  EXPECT_EQ(hints.back()->at(10, 34, 27), std::string(27, ' '));
}

// Check digits left blank: stored as two blanks before the 20 characters,
// shown back the same way, and written to the import files after "ES".
TEST_F(BankAccountTest, BlankCheckDigitsAreKeptAsTyped) {
  Station& st = family();
  bank(st,
       "1{Enter}2100{Enter}0418{Enter}4502{Enter}0005{Enter}1332{Enter}{Space}"
       "1{Space}-");
  const std::string account = "  21000418450200051332";
  const std::vector<StoredAccount> stored = accounts();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].texto, account);

  const std::vector<const Shot*> confirms = all_waiting_at("¿ CORRECTO ?");
  ASSERT_EQ(confirms.size(), 2u);
  EXPECT_EQ(confirms[1]->at(10, 34, 27), "   2100 0418 4502 0005 1332");
  EXPECT_EQ(app::finish::payment_field(st.s, 5, '1'), "ES" + account + std::string(10, ' '));
  EXPECT_EQ(accounts().at(0).texto, account);  // reopening converted nothing
}

// The chooser's table of persons marks the ones with an account recorded.
TEST_F(BankAccountTest, ThePersonTableMarksWhoHasAnAccount) {
  Station& st = family({{0, kAccount}, {3, kAccount}});
  bank(st, ".-");
  const Shot* table = showing(11, "0 MATRIMONIO EN CONJUNTO");
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->at(11, 39, 2), "->");
  EXPECT_EQ(table->at(12, 39, 2), "  ");  // 1
  EXPECT_EQ(table->at(13, 39, 2), "  ");  // 2
  EXPECT_EQ(table->at(14, 39, 2), "->");  // 3
}

// The import files' payment field, from the 22 stored characters.
TEST(BankAccountField, PaymentFieldIsEsAndTheAccountOrBlanks) {
  struct Case {
    std::string account, field;
  };
  const std::vector<Case> cases = {
      {kAccount, std::string("ES") + kAccount + std::string(10, ' ')},
      {"  21000418450200051332", "ES  21000418450200051332" + std::string(10, ' ')},
      {std::string(22, ' '), std::string(34, ' ')},
      {"", std::string(34, ' ')},
      {"12", "ES12" + std::string(30, ' ')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("\"" + c.account + "\"");
    EXPECT_EQ(app::finish::payment_field(c.account), c.field);
  }
}

TEST(BankAccountField, GroupsSplitAndJoinAtTheirWidths) {
  const app::finish::AccountGroups g = app::finish::split_account("  2100041845020005");
  EXPECT_EQ(g, (app::finish::AccountGroups{"  ", "2100", "0418", "4502", "0005", "    "}));
  EXPECT_EQ(app::finish::join_account(g), "  2100041845020005    ");
  EXPECT_EQ(app::finish::join_account({"9", "21", "", "", "", "1"}), "9 21" + std::string(14, ' ') + "1   ");
}

// The item table cut short (in its last record, another person's account): a
// new account is refused before anything is written, with the message naming
// the file, and its groups are edited again as typed; Esc leaves them. An
// account already recorded is still rewritten: that takes no new record.
TEST_F(BankAccountTest, ANewAccountOnAnItemTableCutShortIsRefusedAndEditedAgainAsTyped) {
  Station& st = family({{1, kAccount}, {3, "00" + std::string(20, '1')}});
  const std::string cut = test_support::cut_in_last_record(path("RENTA15.DBF"));
  bank(st,
       "2"
       "91{Enter}2100{Enter}0418{Enter}4502{Enter}0005{Enter}9999{Enter}{Space}"  // refused
       "{Enter}{Esc}"                                                           // the message; left
       "1+{Enter*5}7777{Enter}{Space}"                                          // the declarant's changed
       "-");
  const Shot* refusal = waiting_at("¡ RENTA15.DBF NO ADMITE ALTAS !");
  ASSERT_NE(refusal, nullptr);
  const Shot* again = refusal + 1;
  EXPECT_EQ(again->prompt(), "ES+2 nuevos dígitos");
  EXPECT_EQ(again->at(10, 34, 27), "91 2100 0418 4502 0005 9999");
  const std::vector<StoredAccount> stored = accounts();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].declanum, 1);
  EXPECT_EQ(stored[0].texto, std::string(kAccount).substr(0, 18) + "7777");
  const std::string now = read("RENTA15.DBF");
  EXPECT_EQ(now.size(), cut.size()) << "no record added";
}

// The declarant's account record taken by the spouse while it is shown (only a
// break of the family's reservation does that), on an item table cut short:
// the changed account would be appended and is refused, and the record found,
// locked to read it again, is let go before the message waits for its key, so
// that the station that holds it now can lock it meanwhile.
TEST_F(BankAccountTest, ARefusalLetsGoOfTheRecordFoundBeforeItWaits) {
  Station& st = family({{1, kAccount}, {3, "00" + std::string(20, '1')}});
  Station& other = started();
  xb::WorkArea& renta = other.s.areas.area(app::kAreaRenta);
  renta.set_order(3);
  ASSERT_TRUE(renta.seek("  51BA"));
  const std::uint32_t declarant = renta.recno();
  bool taken = false;
  bool locked_meanwhile = false;
  bank(st, "1+{Enter*5}7777{Enter}{Space}{Enter}{Esc}-", [&](const Shot& shot) {
    if (!taken && shot.prompt().starts_with("¿ CORRECTO ?")) {
      taken = true;
      renta.go_to(declarant);
      ASSERT_TRUE(renta.lock_record());
      renta.set_number("DECLANUM", 2);
      renta.flush();
      renta.unlock_all();
      test_support::cut_in_last_record(path("RENTA15.DBF"));
    }
    if (shot.prompt().starts_with("¡ RENTA15.DBF NO ADMITE ALTAS !")) {
      locked_meanwhile = renta.lock_record(declarant);
      renta.unlock_all();
    }
  });
  ASSERT_TRUE(taken);
  ASSERT_NE(waiting_at("¡ RENTA15.DBF NO ADMITE ALTAS !"), nullptr);
  EXPECT_TRUE(locked_meanwhile);
}

// The reader puts the item table back as the writer had it.
TEST_F(BankAccountTest, TheReaderLeavesTheItemTableWhereItWas) {
  Station& st = family({{2, kAccount}});
  xb::WorkArea& renta = st.s.areas.area(app::kAreaRenta);
  renta.set_order(2);
  renta.go_top();
  const std::uint32_t recno = renta.recno();
  st.s.areas.select(app::kAreaLista);
  EXPECT_EQ(app::finish::stored_account(st.s, 5, '2'), kAccount);
  EXPECT_EQ(renta.order(), 2);
  EXPECT_EQ(renta.recno(), recno);
  EXPECT_EQ(st.s.areas.selected(), app::kAreaLista);
}

}  // namespace

// The bank accounts of a family: a screen of one six-group account per person
// (and for the couple), each "BA" item found by its key in the item table,
// rewritten under its lock, appended when new and deleted when blanked; and the
// readers that give the import files the stored account and the payment field.
#include "app/finish/bank_account.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/register/declarant_chooser.hpp"
#include "app/shell/input_fields.hpp"
#include "app/shell/locks.hpp"
#include "app/shell/screen_table.hpp"
#include "app/shell/tables.hpp"
#include "app/shell/toolkit.hpp"
#include "console/keys.hpp"
#include "console/screen.hpp"
#include "xbase/cp850/cp850.hpp"
#include "xbase/num/format.hpp"
#include "xbase/num/strings.hpp"

namespace app::finish {

using namespace xb::cp850::literals;

namespace {

constexpr std::string_view kClave = "BA";
constexpr int kItemsByClass = 3;  // order of RENTA15: str(RENTANUM,3)+str(DECLANUM,1)+CLAVE
constexpr int kItemsByPerson = 1;

constexpr std::string_view kTitle = " 1.4.- ACABAR DECLARACIONES : DOMICILIACION BANCARIA ";
constexpr int kFieldRow = 10;
constexpr std::string_view kHintCheck = "ES+2 nuevos dígitos"_cp850;
constexpr std::string_view kHintBank = "Entidad Bancaria";
constexpr std::string_view kHintBranch = "Sucursal";
constexpr std::string_view kHintNumber = "Numero de Cuenta";
constexpr std::string_view kGuardando = "GUARDANDO . . . ";

struct Label {
  int row;
  std::string_view text;
};
constexpr Label kLabels[] = {
    {10, "IBAN Cuenta Bancaria: ES"},
    {13, "1.- Es obligatoria la Cuenta Bancaria para Rentas a devolver."},
    {15, "2.- En PDF, en caso de Rentas o Patrimonios a Ingresar, si no"},
    {16, "    figura Cuenta Bancaria es obligatorio el pago en Efectivo."},
    {18, "3.- El programa de la AEAT en PDF controla la validez del IBAN."},
};
constexpr int kLabelCol = 10;

// The six groups as the screen edits them.
struct BankWork {
  std::string MIBANDC, MBANCO, MSUCURSAL, MCUENTA1, MCUENTA2, MCUENTA3;

  AccountGroups groups() const { return {MIBANDC, MBANCO, MSUCURSAL, MCUENTA1, MCUENTA2, MCUENTA3}; }
  void set(const AccountGroups& g) {
    MIBANDC = g[0];
    MBANCO = g[1];
    MSUCURSAL = g[2];
    MCUENTA1 = g[3];
    MCUENTA2 = g[4];
    MCUENTA3 = g[5];
  }
};

using F = FieldSpec<BankWork>;

const Group<BankWork>& account_group() {
  static const Group<BankWork> g{{
      F{kFieldRow, 34, member("MIBANDC", &BankWork::MIBANDC), "##", hint(1, std::string(kHintCheck))},
      F{kFieldRow, 37, member("MBANCO", &BankWork::MBANCO), "####", hint(1, std::string(kHintBank))},
      F{kFieldRow, 42, member("MSUCURSAL", &BankWork::MSUCURSAL), "####", hint(1, std::string(kHintBranch))},
      F{kFieldRow, 47, member("MCUENTA1", &BankWork::MCUENTA1), "####", hint(1, std::string(kHintNumber))},
      F{kFieldRow, 52, member("MCUENTA2", &BankWork::MCUENTA2), "####", hint(1, std::string(kHintNumber))},
      F{kFieldRow, 57, member("MCUENTA3", &BankWork::MCUENTA3), "####", hint(1, std::string(kHintNumber))},
  }};
  return g;
}

con::Screen& screen(Session& s) { return s.console.screen(); }

std::string account_key(const xb::Decimal& family, char digit) {
  return xb::str(family, 3) + digit + std::string(kClave);
}

// The record still holds the account of `family` and `digit` (read again
// after its lock).
bool is_account(const xb::WorkArea& a, const xb::Decimal& family, char digit) {
  return !a.eof() && !a.deleted() && a.number("RENTANUM") == family &&
         a.number("DECLANUM") == xb::Decimal(digit - '0') && xb::padr(a.text("CLAVE"), 2) == kClave;
}

// Writes the joined groups for person `digit`: an all-blank value deletes the
// record found, any other value replaces it or is appended. False, nothing
// written, when it was to be appended and the item table takes no record now
// (the message naming the file shown). Area 3 is current.
bool save_account(Session& s, const xb::Decimal& family, char digit, std::optional<std::uint32_t> found,
                  const std::string& account) {
  clear_message_line(s);
  screen(s).say(23, 4, kGuardando);
  xb::WorkArea& a = s.areas.current();
  bool locked = false;
  if (found) {
    a.go_to(*found);
    RECLOCK(s, 0);
    a.go_to(*found);  // as it stands now that it is locked
    locked = is_account(a, family, digit);
  }
  // A record found that holds the account no longer is left alone, and its
  // lock goes before a refusal waits for its key.
  if (found && !locked) UNLOCK(s);
  const bool blank = xb::rtrim(account).empty();
  if (!locked && !blank && appends_refused(s, kAreaRenta)) {
    clear_message_line(s);
    return false;
  }
  if (blank) {
    if (locked) {
      a.delete_record();
      a.flush();
    }
  } else {
    if (!locked) {
      ADDREC(s, 0);
      a.set_text("APARTADO", "  ");
    }
    a.set_number("RENTANUM", family);
    a.set_text("CLAVE", kClave);
    a.set_number("DECLANUM", xb::Decimal(digit - '0'));
    a.set_text("TEXTO", account);
    a.flush();
  }
  commit_tables(s);
  clear_message_line(s);
  return true;
}

// One person's account: shown when recorded, edited when not or after "+",
// saved after an edit confirmed with " ".
void person_account(Session& s, char digit) {
  xb::WorkArea& a = s.areas.current();
  const xb::Decimal family = s.MNUMERO;
  BankWork w;
  std::optional<std::uint32_t> found;
  if (a.seek(account_key(family, digit))) {
    found = a.recno();
    w.set(split_account(a.text("TEXTO")));
    s.MPASA = "+";
  } else {
    w.set(split_account(""));
    s.MPASA = "-";
  }
  for (;;) {
    const PageOutcome outcome = run_page(s, [&s, &w](bool edit) {
      if (edit) set_key(s, con::key::kEsc, F_ESCAREN);
      run_group(s, w, account_group(), edit);
      return !(edit && s.MPASA == "+");
    });
    clear_message_line(s);
    if (outcome != PageOutcome::kAcceptedEdit) return;
    if (save_account(s, family, digit, found, join_account(w.groups()))) return;
    s.MPASA = "-";  // refused: the account is edited again as typed
  }
}

}  // namespace

AccountGroups split_account(std::string_view account) {
  const std::string full = xb::padr(account, static_cast<long>(kAccountWidth));
  AccountGroups g;
  std::size_t at = 0;
  for (std::size_t i = 0; i < g.size(); ++i) {
    g[i] = full.substr(at, kGroupWidths[i]);
    at += kGroupWidths[i];
  }
  return g;
}

std::string join_account(const AccountGroups& groups) {
  std::string joined;
  for (std::size_t i = 0; i < groups.size(); ++i) joined += xb::padr(groups[i], static_cast<long>(kGroupWidths[i]));
  return joined;
}

std::string stored_account(Session& s, const xb::Decimal& family, char digit) {
  xb::WorkArea& a = s.areas.area(kAreaRenta);
  const int order = a.order();
  const std::uint32_t recno = a.recno();
  a.set_order(kItemsByClass);
  std::string account(kAccountWidth, ' ');
  if (a.seek(account_key(family, digit))) account = xb::padr(a.text("TEXTO"), static_cast<long>(kAccountWidth));
  a.set_order(order);
  a.go_to(recno);
  return account;
}

std::string payment_field(std::string_view account) {
  const std::string acc = xb::padr(account, static_cast<long>(kAccountWidth));
  if (xb::rtrim(acc).empty()) return std::string(kPaymentWidth, ' ');
  return "ES" + acc + std::string(kPaymentWidth - 2 - kAccountWidth, ' ');
}

std::string payment_field(Session& s, const xb::Decimal& family, char digit) {
  return payment_field(stored_account(s, family, digit));
}

void PREPABAN(Session& s) {
  const std::string pass = s.MPASA;
  screen(s).restore(s.MPANTAMENU);
  F_CENTRA(s, 3, 1, 78, kTitle);
  s.areas.select(kAreaRenta);
  s.areas.current().set_order(kItemsByClass);

  ChooserVars v;
  v.MMENUVAL = xb::alltrim(s.MMENUDECLA);
  if (v.MMENUVAL.find('0') == std::string::npos) v.MMENUVAL.insert(0, "0");
  s.MMENSAJE = "/ [" + F_DECLA(v.MMENUVAL) + "] Declarantes";
  for (const Label& l : kLabels) screen(s).say(l.row, kLabelCol, l.text);
  clear_message_line(s);
  v.MPANTAENTR = screen(s).save(2, 0, 24, 79);

  for (;;) {
    F_DECLARAN(s, v, kClave);
    if (v.MDECLAR == "-") break;
    person_account(s, v.MDECLAR.empty() ? '1' : v.MDECLAR[0]);
  }
  s.MMENSAJE.clear();
  s.MPASA = pass;
  clear_message_line(s);
  s.areas.area(kAreaRenta).set_order(kItemsByPerson);
  s.areas.select(kAreaLista);
}

}  // namespace app::finish

// Family-menu option 4 in its steps: ACABARE calculates each filing member in
// two passes (the first calculation, then the liquidation from what it stored)
// and the couple jointly, then asks the choice and the instalment and refund
// questions; ACABAPA stores the wealth bases and quotas, then the tax to pay.
#include "app/finish/finishing.hpp"

#include <string>
#include <string_view>

#include "app/calc/calculation.hpp"
#include "app/data/result_slots.hpp"
#include "app/finish/bank_account.hpp"
#include "app/finish/comparison.hpp"
#include "app/finish/print_states.hpp"
#include "app/office/office.hpp"
#include "app/shell/family_records.hpp"
#include "app/shell/locks.hpp"
#include "app/shell/menus.hpp"
#include "app/shell/messages.hpp"
#include "app/shell/tables.hpp"
#include "app/shell/toolkit.hpp"
#include "console/field_editor.hpp"
#include "xbase/cp850/cp850.hpp"
#include "xbase/num/decimal.hpp"
#include "xbase/num/format.hpp"
#include "xbase/num/strings.hpp"
#include "xbase/workarea/work_area.hpp"

namespace app::finish {

namespace {

using namespace xb::cp850::literals;
using xb::Decimal;

constexpr std::string_view kTitleIncome = " 1.4.- ACABAR RENTA : ELECCION DECLARACION ";
constexpr std::string_view kTitleWealth = " 1.4.- ACABAR PATRIMONIO : ELECCION ";
constexpr std::string_view kTitleCompensation = " 1.4.- ACABAR DECLARACIONES : COMPENSACION ENTRE CONYUGES ";
constexpr std::string_view kTitleFinishing = " 1.4.- ACABAR DECLARACIONES ";
constexpr std::string_view kCalculating = "CALCULANDO . . .";
constexpr std::string_view kIncomeHeading = "CUOTA DIF.    CLASE     OBLIG.";
constexpr std::string_view kWealthHeading = "A INGRESAR    OBLIGACION";
constexpr std::string_view kSumLine = "SUMAN LAS CUOTAS INDIVIDUALES . . . . . .";
constexpr std::string_view kJointLine = "DECLARACION CONJUNTA  . . . . . . . . . .";
constexpr std::string_view kChoiceSingle = "DECLARACION   [ ]  [I] Individual / [-] No Acabar";
constexpr std::string_view kChoiceCouple = "DECLARACION   [ ]  [S] Separada / [C] Conjunta / [-] No Acabar";
constexpr std::string_view kAttention = "¡ ATENCION !"_cp850;
constexpr std::string_view kAttention1 = "Si hay Otros Miembros de la Unidad Familiar declarantes sin obligación"_cp850;
constexpr std::string_view kAttention2 = "de declarar, que presenten declaración o pidan la devolución, tienen"_cp850;
constexpr std::string_view kAttention3 = "que marcar con \"-\" el campo de Convivencia para un cálculo correcto."_cp850;
constexpr std::string_view kSplitHead = "¿FRACCIONAR "_cp850;
constexpr std::string_view kSplitTail = "?[ ]  [+] Sí / [-] No"_cp850;
constexpr std::string_view kRefundHead = "¿DEVOLUCION "_cp850;
constexpr std::string_view kRefundTail = "?[ ]  [+] Sí / [-] Renuncia"_cp850;
constexpr std::string_view kCompensate = "¿ COMPENSA ?  [ ]  [+] Sí /[-] No"_cp850;
constexpr std::string_view kFinish = "¿ ACABAR ?    [ ]  [+] Si / [-] No"_cp850;

struct Line {
  int row;
  std::string_view text;
};
constexpr Line kCompensationText[] = {
    {10, "Los cónyuges tienen declaraciones con cuotas diferenciales"_cp850},
    {11, "de signo contrario."},
    {13, "Si desea compensar entre sí, ambas declaraciones mediante la"_cp850},
    {14, "suspensión parcial o total de la declaración a ingresar con"_cp850},
    {15, "la renuncia total o parcial de la declaración a devolver,"_cp850},
    {16, "marque con el signo [+], en caso contrario marque [-]"},
    {18, "¡ IMPORTANTE ! No es aplicable a declaraciones Complementarias"_cp850},
};

constexpr std::string_view kIncomePicture = "9999,999.99";
constexpr std::string_view kWealthPicture = "99,999,999.99";
constexpr int kAmountCol = 45;
constexpr int kClassCol = 60;
constexpr int kIncomeDutyCol = 73;
constexpr int kWealthDutyCol = 65;
constexpr int kAnswerCol = 19;
constexpr int kCommunities = 17;  // communities with a wealth-tax scale of their own

con::Screen& screen(Session& s) { return s.console.screen(); }

// A one-character field as stored (blank when empty).
std::string flag(const xb::WorkArea& a, std::string_view field) { return xb::padr(a.text(field), 1).substr(0, 1); }

// Area 5 on the record of member `digit` of the open family, locked; false
// (nothing locked) when the family has no such record.
bool lock_member(Session& s, char digit) {
  family_record(s);
  if (!find_person(s, digit - '0')) return false;
  RECLOCK(s, 0);
  return true;
}

// Area 5 on the family record, locked.
xb::WorkArea& lock_family(Session& s) {
  family_record(s);
  RECLOCK(s, 0);
  return s.areas.current();
}

// A one-character answer at row 23, column 19, accepted from `allowed`.
std::string ask(Session& s, std::string_view prompt, std::string answer, std::string_view allowed) {
  screen(s).say(23, 4, prompt);
  return read_one_key(s, 23, kAnswerCol, std::move(answer), allowed, "!");
}

void say_amount(Session& s, int row, const Decimal& v, std::string_view picture) {
  screen(s).say(row, kAmountCol, xb::transform(v, picture));
}

void say_name(Session& s, int row, char digit) {
  screen(s).say(row, 2, std::string(1, digit) + ".- " + s.areas.current().text("DECLANOM"));
}

void say_class(Session& s, int row) {
  if (s.MCLADEC == "O") screen(s).say(row, kClassCol, "ORDINARIA");
  if (s.MCLADEC == "S") screen(s).say(row, kClassCol, "SIMPLIFIC");
}

void say_duty(Session& s, int row, int col, bool obliged) { screen(s).say(row, col, obliged ? "SI" : "NO"); }

Decimal income_result(const Session& s) { return s.A_LIQUI[slot::kResult] - s.A_LIQUI[slot::kPreviousResult]; }

// Before the first result is stored, in one write: the income return made
// pending when it stands finished, and the wealth return too when it is
// activated and not pending, since its limit reads the income results. A
// station stopped half-way through the passes then leaves no return finished
// over results part old, part new; the choice is written back once all its
// answers are stored.
void reopen_before_results(Session& s) {
  const xb::WorkArea& family = family_record(s);
  const std::string patimpres = family.text("PATIMPRES");
  const bool income = flag(family, "ELEDECLAR") != " " && flag(family, "ELEDECLAR") != "0";
  const bool wealth = patimpres != "  " && !patimpres.starts_with('0');
  if (!income && !wealth) return;
  xb::WorkArea& f = lock_family(s);
  if (income) f.set_text("ELEDECLAR", " ");
  if (wealth) f.set_text("PATIMPRES", "  ");
  f.flush();
}

// The choice of the income return on the family record ("-": pending, with no
// compensation).
void store_choice(Session& s, const std::string& choice) {
  xb::WorkArea& f = lock_family(s);
  f.set_text("ELEDECLAR", choice == "-" ? " " : choice);
  if (choice == "-") f.set_text("SUSPENDE", " ");
  f.flush();
}

// The fields of the first pass on the current (locked) record.
void store_first_pass(Session& s) {
  xb::WorkArea& a = s.areas.current();
  const auto& L = s.A_LIQUI;
  a.set_text("TIPDECLAR", s.MCLADEC);
  a.set_text("RENIMPRES", "- ");
  a.set_text("OBLDEC", s.MOBLDEC);
  a.set_number("BASEREN", L[slot::kGeneralIncomeBalance]);
  a.set_number("GANAGEN", L[slot::kGeneralGainsF2] + L[slot::kGeneralGainsF4] - L[slot::kGeneralLosses]);
  a.set_number("BASEGEN", L[slot::kGeneralTaxableBase]);
  a.set_number("ANUHIJOS", L[slot::kChildAnnuities]);
  a.set_number("REDULIM", L[slot::kProtectedAssetsReduction] + L[slot::kPlanReduction] + L[slot::kSpousePlanReduction] +
                              L[slot::kDisabledPlanReduction]);
  a.set_number("REDULIQ", L[slot::kSportsmenReduction]);
  a.set_number("GANAESP", L[slot::kSavingsGains] - L[slot::kSavingsLosses]);
  a.set_number("BASEESP", L[slot::kSavingsTaxableBase]);
  a.set_number("RETENCION", L[slot::kWithholdings]);
  a.set_number("PENSIEXE", L[slot::kExemptPensionsMark]);
  a.flush();
}

// The fields of the second pass on the current (locked) record.
void store_second_pass(Session& s) {
  xb::WorkArea& a = s.areas.current();
  const auto& L = s.A_LIQUI;
  a.set_number("TIPOMED", s.MTIPMEDA);
  a.set_number("CUOTAREN", L[slot::kFullQuota]);
  a.set_number("CUOTALIQ", L[slot::kLiquidQuota]);
  a.set_number("CUOTA", income_result(s));
  a.set_number("PATGENER", L[slot::kGeneralTaxableBase] + L[slot::kSavingsTaxableBase]);
  a.set_number("PATCUOTR", L[slot::kAnnuitiesQuotaState] + L[slot::kAnnuitiesQuotaRegional] +
                               L[slot::kGeneralQuotaState] + L[slot::kGeneralQuotaRegional] -
                               L[slot::kMinimumQuotaState] - L[slot::kMinimumQuotaRegional] +
                               L[slot::kSavingsQuotaState] - L[slot::kSavingsMinimumQuotaState] +
                               L[slot::kSavingsQuotaRegional] - L[slot::kSavingsMinimumQuotaRegional]);
  a.flush();
}

// The screen of both finishings: frame, title, headings.
void finishing_screen(Session& s, std::string_view title, std::string_view heading) {
  screen(s).restore(s.MPANTAMENU);
  F_CENTRA(s, 3, 1, 78, title);
  screen(s).say(23, 4, kCalculating);
  screen(s).say(5, 6, "DECLARANTE");
  screen(s).say(5, 47, heading);
  s.MDECLAEXT = family_record(s).text("DECLAEXT");
}

// The instalment or refund question of the current record (locked by the
// caller) for return `digit`; the record's result, nothing asked when it is 0.
Decimal split_question(Session& s, char digit) {
  xb::WorkArea& a = s.areas.current();
  const Decimal result = a.number("CUOTA");
  if (result.is_zero()) return result;
  a.set_text("FRACCIONAR", " ");
  a.flush();
  ring_bell(s);
  clear_message_line(s);
  const bool pays = result > 0;
  const std::string prompt = std::string(pays ? kSplitHead : kRefundHead) + digit +
                             std::string(pays ? kSplitTail : kRefundTail);
  const std::string answer = ask(s, prompt, " ", "+-");
  a.set_text("FRACCIONAR", answer);
  a.flush();
  clear_message_line(s);
  return result;
}

// The compensation flag after the question of member `digit` with `result`.
void compensation_walk(std::string& flag_value, char digit, const Decimal& result, bool spouse_files) {
  if (digit == '1') {
    if (result.is_zero()) flag_value = " ";
    else if (spouse_files) flag_value = result > 0 ? "+" : "-";
  } else if (digit == '2') {
    if (result.is_zero()) flag_value = " ";
    else if (result > 0) flag_value = flag_value == "-" ? "+" : " ";
    else flag_value = flag_value == "+" ? "+" : " ";
  }
}

}  // namespace

void ACABARE(Session& s) {
  s.MCLADEC = "O";
  s.MOBLDEC = "-";
  finishing_screen(s, kTitleIncome, kIncomeHeading);
  const std::string stored_choice = flag(family_record(s), "ELEDECLAR");  // offered again at the choice
  reopen_before_results(s);
  const std::string members = filing_members(s.MMENUDECLA);
  Decimal total;
  bool free_child_files = false;

  // First pass: the calculation alone, its fields stored.
  int row = 5;
  for (const char digit : members) {
    ++row;
    family_record(s);
    find_person(s, digit - '0');
    say_name(s, row, digit);
    calc::F_ZULCALRE(s, std::string(1, digit), kAreaRenta);
    say_class(s, row);
    if (lock_member(s, digit)) store_first_pass(s);
    s.MCLADEC = "O";
    say_duty(s, row, kIncomeDutyCol, s.MOBLDEC == "+");
    if (s.MOBLDEC != "+" && digit > '2') free_child_files = true;
    s.MOBLDEC = "-";
  }

  // Second pass: the liquidation from the stored fields.
  row = 5;
  for (const char digit : members) {
    ++row;
    family_record(s);
    find_person(s, digit - '0');
    say_name(s, row, digit);
    const std::string one(1, digit);
    calc::F_ZULCALRE(s, one, kAreaRenta);
    calc::F_CALCUDED(s, one, kAreaRenta, calc::PlanSource::kStored, false);
    say_amount(s, row, income_result(s), kIncomePicture);
    total += income_result(s);
    if (lock_member(s, digit)) store_second_pass(s);
  }

  const xb::WorkArea& family = family_record(s);
  int children = 0;
  for (int n = 1; n <= 6; ++n)
    if (flag(family, "HIJO" + std::to_string(n) + "CLA") != " ") ++children;
  const std::string conyucla = flag(family, "CONYUCLA");
  if (conyucla == "+" || children > 0) {
    row += 2;
    screen(s).say(row, 4, kSumLine);
    say_amount(s, row, total, kIncomePicture);
  }
  const bool couple = conyucla == "+" || (children > 0 && conyucla == " ");
  if (couple) {
    row += 2;
    screen(s).say(row, 4, kJointLine);
    calc::F_ZULCALRE(s, members, kAreaRenta);
    say_class(s, row);
    say_duty(s, row, kIncomeDutyCol, s.MOBLDEC == "+");
    lock_family(s);
    store_first_pass(s);
    calc::F_CALCUDED(s, members, kAreaRenta, calc::PlanSource::kStored, true);
    xb::WorkArea& f = lock_family(s);
    store_second_pass(s);
    f.set_number("CUOTAEFE", Decimal());
    f.flush();
    say_amount(s, row, income_result(s), kIncomePicture);
  }

  // The choice of the return.
  s.MCLADEC = "O";
  s.MOBLDEC = "-";
  {
    xb::WorkArea& f = lock_family(s);
    f.set_text("SUSPENDE", " ");
    f.flush();
  }
  std::string MSUSPENDE = " ";  // the working copy of the compensation flag
  clear_message_line(s);
  const bool window = couple && free_child_files;
  if (window) {
    F_ABRECUAD(s, 17, 3, 22, 75, kAttention);
    screen(s).say(19, 5, kAttention1);
    screen(s).say(20, 5, kAttention2);
    screen(s).say(21, 5, kAttention3);
  }
  const std::string choice = ask(s, couple ? kChoiceCouple : kChoiceSingle, stored_choice, couple ? "SC-" : "I-");
  if (window) F_CIERCUAD(s);
  if (choice == "-") store_choice(s, choice);
  clear_message_line(s);
  if (choice == "-") return;

  if (choice == "C") {
    lock_family(s);
    split_question(s, '0');
  } else {
    const bool spouse_files = members.find('2') != std::string::npos;
    for (const char digit : members) {
      if (!lock_member(s, digit)) continue;
      const Decimal result = split_question(s, digit);
      compensation_walk(MSUSPENDE, digit, result, spouse_files);
    }
  }
  family_record(s);
  if (MSUSPENDE == "+") SUSPENDE(s);
  // The return finished once its instalment answers and the compensation are stored.
  store_choice(s, choice);
  family_record(s);
}

void SUSPENDE(Session& s) {
  screen(s).restore(s.MPANTAMENU);
  F_CENTRA(s, 3, 1, 78, kTitleCompensation);
  for (const Line& l : kCompensationText) screen(s).say(l.row, 10, l.text);
  clear_message_line(s);
  const std::string answer = ask(s, kCompensate, " ", "+-");
  xb::WorkArea& f = lock_family(s);
  f.set_text("SUSPENDE", answer);
  f.flush();
  clear_message_line(s);
}

void ACABAPA(Session& s) {
  finishing_screen(s, kTitleWealth, kWealthHeading);
  const std::string members = filing_members(s.MMENUDECLA);
  s.MOBLDEC = "-";
  Decimal base, quota, taxable, to_pay;

  // The family's wealth return pending before its figures change; finished
  // again only when confirmed below.
  {
    xb::WorkArea& f = lock_family(s);
    f.set_text("PATIMPRES", "  ");
    f.flush();
  }

  // First pass: bases and quotas per member, their sums on the family record.
  for (const char digit : members) {
    calc::F_ZULCALPA(s, std::string(1, digit), kAreaRenta);
    if (!lock_member(s, digit)) continue;
    xb::WorkArea& a = s.areas.current();
    a.set_number("BASEPAT", s.MBASLIQ);
    a.set_text("PATOBLIG", s.MOBLDEC);
    a.set_number("CUOTAPAT", s.MCUOINT);
    a.set_number("IMPOPAT", s.MBASIMP);
    a.flush();
    base += s.MBASLIQ;
    quota += s.MCUOINT;
    taxable += s.MBASIMP;
  }
  {
    xb::WorkArea& f = lock_family(s);
    f.set_number("BASEPAT", base);
    f.set_number("CUOTAPAT", quota);
    f.set_number("IMPOPAT", taxable);
    f.flush();
  }

  // Second pass: the tax to pay of each member from what was stored.
  const Decimal family_community = family_record(s).number("COMUNIDAD");
  int row = 5;
  for (const char digit : members) {
    ++row;
    family_record(s);
    if (!find_person(s, digit - '0')) continue;
    const xb::WorkArea& a = s.areas.current();
    say_name(s, row, digit);
    s.MBASLIQ = a.number("BASEPAT");
    s.MCUOINT = a.number("CUOTAPAT");
    s.MBASIMP = a.number("IMPOPAT");
    // Each member's own community (the children's: the family's).
    const Decimal community = digit > '2' ? family_community : a.number("COMUNIDAD");
    s.MCATALAN = community >= 1 && community <= kCommunities ? community : Decimal();
    s.MOBLDEC = "-";
    calc::F_PATINGRE(s, std::string(1, digit));
    if (s.MOBLDEC == "+" && lock_member(s, digit)) {
      s.areas.current().set_text("PATOBLIG", "+");
      s.areas.current().flush();
    }
    say_amount(s, row, s.MCUOING, kWealthPicture);
    to_pay += s.MCUOING;
    if (lock_member(s, digit)) {
      xb::WorkArea& m = s.areas.current();
      say_duty(s, row, kWealthDutyCol, flag(m, "PATOBLIG") == "+" || s.MCUOING > 0);
      m.set_text("PATIMPRES", "- ");
      m.flush();
    }
  }
  row += 2;
  screen(s).say(row, 4, kSumLine);
  say_amount(s, row, to_pay, kWealthPicture);

  ring_bell(s);
  clear_message_line(s);
  const std::string answer = ask(s, kFinish, " ", "+-");
  if (answer == "+") {
    xb::WorkArea& f = lock_family(s);
    f.set_text("PATIMPRES", "- ");
    f.flush();
  }
  screen(s).restore(s.MPANTAMENU);
  family_record(s);
}

void ENTRAACA(Session& s) {
  // Every return of a family stands on all its members' records: without one of
  // them the joint return would be calculated without that member and stored
  // over the family's, so nothing of the family is finished.
  if (const std::string missing = missing_members(s, filing_members(s.MMENUDECLA)); !missing.empty()) {
    screen(s).restore(s.MPANTAMENU);
    F_CENTRA(s, 3, 1, 78, kTitleFinishing);
    show_family_line(s);
    show_message(s, msg::nothing_finished(missing.front()));
    return;
  }
  if (flag(family_record(s), "ELEDECLAR") != "0") {
    ACABARE(s);
    if (flag(family_record(s), "ELEDECLAR") != " ") ESTADRE(s);
  }
  if (xb::rtrim(family_record(s).text("PATIMPRES")) != "0") {
    ACABAPA(s);
    if (family_record(s).text("PATIMPRES") != "  " && !xb::rtrim(family_record(s).text("PATIMPRES")).empty())
      ESTADPA(s);
  }
  PREPABAN(s);
  if (s.MMEMFACTUR == "+") office::PREPAFAC(s);
  IMPRCOMP(s);
  family_record(s);
}

}  // namespace app::finish

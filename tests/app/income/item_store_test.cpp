// The item store's records: a scope found, added up, its items found by
// number, loaded, written, appended and deleted, on an office built for the
// test; two stations writing the items of two families at once.
#include "app/income/item_store.hpp"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "../calc/calc_test_support.hpp"
#include "app/shell/tables.hpp"
#include "xbase/num/decimal.hpp"

namespace app::income {
namespace {

using namespace xb::literals;
using calc::test::CalcOffice;
using xb::Decimal;

constexpr int kOffset = 10;  // VALOR1 is field 11
constexpr int kAmounts = 18;  // section A

std::string text(std::string_view t) {
  std::string out(t);
  out.resize(70, ' ');
  return out;
}

// A visit of person 1 to section A of the current family.
ItemWork visit(Session& s, std::string person = "1", std::string section = "A ") {
  ItemWork w;
  w.MDECLAR = std::move(person);
  w.MAPARTADO = std::move(section);
  open_scope(s, w);
  F_SUMAS(s, w, kAmounts);
  return w;
}

// A new item with `main` text and amount 4, saved.
void add(Session& s, ItemWork& w, std::string_view main, const Decimal& v4, std::string_view clave = "  ") {
  w.MREGISELE = 0;
  F_INICIELE(s, w, kOffset, kAmounts);
  w.MTEXTO = text(main);
  w.MCLAVE = std::string(clave);
  w.A_ELEMENTO[4] = v4;
  store_item(s, w, kOffset, kAmounts);
}

// The record numbers of the items of `key` under order `order` of the item table.
std::vector<std::uint32_t> found(Session& s, int order, const std::string& key) {
  xb::WorkArea& a = s.areas.area(kAreaRenta);
  a.set_order(order);
  std::vector<std::uint32_t> out;
  for (bool on = a.seek(key); on && !a.eof() && a.key().starts_with(key); a.skip(1)) out.push_back(a.recno());
  a.set_order(1);
  return out;
}

TEST(ItemStore, ScopeKeyEndsWithTheSectionWithoutBlanks) {
  EXPECT_EQ(scope_key(7, "1", "A "), "  71A");
  EXPECT_EQ(scope_key(123, "0", "C1"), "1230C1");
}

TEST(ItemStore, ItemsAreAppendedNumberedFoundAndAddedUp) {
  CalcOffice o;
  o.b.family(7).declarant("GARCÍA, JUAN", "12345678Z").set("PATIMPRES", "0 ");
  o.b.item(7, 1, "A ").valor(4, "1000.00").texto("EMPRESA UNO");
  o.b.item(7, 1, "B ").valor(4, "50.00").texto("PISO");  // another section
  o.open(7);

  ItemWork w = visit(o.s);
  EXPECT_NE(o.s.MREGIS, 0);
  EXPECT_EQ(w.MNUEVOELE, 1);
  EXPECT_EQ(w.A_SUM[4], "1000.00"_dec);

  add(o.s, w, "EMPRESA DOS", "2000.50"_dec);
  EXPECT_EQ(w.MELEMENTO, 2);
  EXPECT_EQ(w.MLISTAELE, 1);
  EXPECT_EQ(w.MGUARDA, "+");
  // Area 5 on the person's own record, the item area current.
  xb::WorkArea& lista = o.s.areas.area(kAreaLista);
  EXPECT_EQ(lista.number("DECLANUM"), 1);
  EXPECT_EQ(o.s.areas.selected(), kAreaRenta);
  // An item without a wealth class leaves a wealth return not activated as it is.
  lista.go_to(static_cast<std::uint32_t>(o.s.MREGISLIS));
  EXPECT_EQ(lista.text("PATIMPRES"), "0 ");

  // Found through all three orders.
  EXPECT_EQ(found(o.s, 1, "  71A ").size(), 2u);
  EXPECT_EQ(found(o.s, 2, "  7A 1").size(), 2u);
  EXPECT_EQ(found(o.s, 3, "  71  ").size(), 3u);

  ItemWork again = visit(o.s);
  EXPECT_EQ(again.A_SUM[4], "3000.50"_dec);
  EXPECT_EQ(again.MNUEVOELE, 2);
  ASSERT_TRUE(find_item(o.s, again, 2));
  F_INICIELE(o.s, again, kOffset, kAmounts);
  EXPECT_EQ(again.MTEXTO, text("EMPRESA DOS"));
  EXPECT_EQ(again.A_ELEMENTO[4], "2000.50"_dec);
  EXPECT_EQ(again.A_ELEANTE[4], "2000.50"_dec);
  EXPECT_FALSE(find_item(o.s, again, 3));
}

TEST(ItemStore, ANewItemWithABlankMainTextWritesNothing) {
  CalcOffice o;
  o.b.family(8).declarant("RUIZ, EVA", "12345678Z");
  o.open(8);
  ItemWork w = visit(o.s);
  EXPECT_EQ(o.s.MREGIS, 0);
  add(o.s, w, " EMPRESA", "10.00"_dec);
  EXPECT_EQ(w.MNUEVOELE, 0);
  EXPECT_EQ(w.MGUARDA, "-");
  EXPECT_TRUE(found(o.s, 1, "  81").empty());
  EXPECT_FALSE(find_item(o.s, w, 1));
}

TEST(ItemStore, BlankingTheFirstItemDeletesItAndTheScopeStartsAtTheNext) {
  CalcOffice o;
  o.b.family(9).declarant("GIL, ANA", "12345678Z").set("PATIMPRES", "I ");
  o.b.item(9, 1, "A ").valor(4, "1.00").texto("UNO");
  o.b.item(9, 1, "A ").valor(4, "2.00").texto("DOS");
  o.open(9);
  ItemWork w = visit(o.s);
  const long first = o.s.MREGIS;
  ASSERT_TRUE(find_item(o.s, w, 1));
  EXPECT_EQ(w.MREGISELE, first);
  F_INICIELE(o.s, w, kOffset, kAmounts);
  w.MTEXTO = text("");
  store_item(o.s, w, kOffset, kAmounts);
  EXPECT_EQ(w.MREGISELE, 0);
  EXPECT_NE(o.s.MREGIS, first);
  EXPECT_EQ(found(o.s, 1, "  91A").size(), 1u);
  // A finished wealth return becomes pending after any change of the items.
  xb::WorkArea& lista = o.s.areas.area(kAreaLista);
  lista.go_to(static_cast<std::uint32_t>(o.s.MREGISLIS));
  EXPECT_EQ(lista.text("PATIMPRES"), "  ");

  ItemWork rest = visit(o.s);
  EXPECT_EQ(rest.A_SUM[4], "2.00"_dec);
  ASSERT_TRUE(find_item(o.s, rest, 2));
  F_INICIELE(o.s, rest, kOffset, kAmounts);
  rest.MTEXTO = text("");
  store_item(o.s, rest, kOffset, kAmounts);
  EXPECT_EQ(o.s.MREGIS, 0);  // the only one gone
}

TEST(ItemStore, AnItemOfAWealthClassActivatesTheWealthReturnAndStoresTheClassCode) {
  CalcOffice o;
  o.b.family(10).declarant("PAZ, LUIS", "12345678Z").set("PATIMPRES", "0 ");
  o.open(10);
  ItemWork w = visit(o.s, "1", "C1");
  add(o.s, w, "CUENTA", "5.00"_dec, "E ");  // menu code E: stored D
  EXPECT_EQ(w.MCLAVE, "D ");
  xb::WorkArea& lista = o.s.areas.area(kAreaLista);
  lista.go_to(static_cast<std::uint32_t>(o.s.MREGISLIS));
  EXPECT_EQ(lista.text("PATIMPRES"), "  ");
  ItemWork again = visit(o.s, "1", "C1");
  ASSERT_TRUE(find_item(o.s, again, 1));
  F_INICIELE(o.s, again, kOffset, kAmounts);
  EXPECT_EQ(again.MCLAVE, "E ");  // shown by its menu code
}

// Insert at the item prompt of an activity section imports a client's line;
// without the other programs' table a new blank item is offered.
TEST(ItemStore, AnImportWithoutItsTableOffersANewBlankItem) {
  CalcOffice o;
  o.b.family(13).declarant("SOLA, ANA", "12345678Z");
  o.b.item(13, 1, "D1").texto("TIENDA").valor(1, "10.00");
  o.open(13);
  ItemWork w = visit(o.s, "1", "D1");
  w.MELEMENTO = kImportAnswer;
  w.MREGISELE = 0;
  o.backend.type(" ");  // the key the message waits for
  F_INICIELE(o.s, w, kOffset, 31);
  EXPECT_EQ(w.MELEMENTO, 2);
  EXPECT_EQ(w.MTEXTO, std::string(70, ' '));
  EXPECT_EQ(w.A_ELEMENTO[1], 0);
  EXPECT_EQ(o.s.areas.selected(), kAreaRenta);
}

// An item of a wealth class keeps the class's text whole: a blank first code
// (no tenure) does not delete it; only a text blank throughout does.
TEST(ItemStore, AnItemOfAWealthClassIsBlankOnlyWhenItsWholeTextIs) {
  CalcOffice o;
  o.b.family(14).declarant("PONS, LUIS", "12345678Z");
  o.open(14);
  ItemWork w = visit(o.s, "1", "B ");
  add(o.s, w, " V1234567890ABCDEFGHIJPISO EN MADRID", "800.00"_dec, "A ");
  EXPECT_EQ(found(o.s, 1, " 141B").size(), 1u);
  ASSERT_TRUE(find_item(o.s, w, 1));
  F_INICIELE(o.s, w, kOffset, kAmounts);
  EXPECT_EQ(w.MTEXTO, text(" V1234567890ABCDEFGHIJPISO EN MADRID"));
  w.MTEXTO = text("");
  store_item(o.s, w, kOffset, kAmounts);
  EXPECT_TRUE(found(o.s, 1, " 141B").empty());
}

// Two stations add items to two families at once: every item is there after,
// found through all three orders.
TEST(ItemStore, TwoStationsAddingItemsToTwoFamiliesLoseNone) {
  CalcOffice a;
  a.b.family(11).declarant("UNO, ANA", "12345678Z");
  a.b.family(12).declarant("DOS, LUIS", "87654321X");
  a.open(11);
  calc::test::CalcSession second_console;
  Session b(second_console.console, a.dir.path());
  ASSERT_TRUE(open_tables(b.dir, b.areas).ok);
  xb::WorkArea& lista = b.areas.area(kAreaLista);
  ASSERT_TRUE(lista.seek(Decimal(12)));
  b.MNUMERO = 12;
  b.MREGISLIS = static_cast<long>(lista.recno());
  b.MMENUDECLA = "1";

  constexpr int kEach = 60;
  const auto station = [](Session& s) {
    ItemWork w = visit(s);
    for (int i = 1; i <= kEach; ++i) add(s, w, "ITEM " + std::to_string(i), Decimal(i));
  };
  std::thread other([&] { station(b); });
  station(a.s);
  other.join();
  b.areas.close_all();

  for (const int family : {11, 12}) {
    SCOPED_TRACE(family);
    const std::string f = " " + std::to_string(family);
    EXPECT_EQ(found(a.s, 1, f + "1A ").size(), static_cast<std::size_t>(kEach));
    EXPECT_EQ(found(a.s, 2, f + "A 1").size(), static_cast<std::size_t>(kEach));
    EXPECT_EQ(found(a.s, 3, f + "1  ").size(), static_cast<std::size_t>(kEach));
  }
  a.open(11, "1");
  ItemWork w = visit(a.s);
  EXPECT_EQ(w.MNUEVOELE, kEach);
  EXPECT_EQ(w.A_SUM[4], Decimal(kEach * (kEach + 1) / 2));
}

}  // namespace
}  // namespace app::income

// The return lists of main option 4 as an office runs them: main menu "4", the
// list's option, the range of families, the order, "¿ CORRECTO ?", and the text
// file shown in the viewer (or the printer port); what a second workstation
// sees while a list runs.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "../register/family_test_support.hpp"
#include "app/lists/lists.hpp"
#include "app/maint/maintenance.hpp"
#include "app/shell/menus.hpp"
#include "support/captured_port.hpp"
#include "support/golden.hpp"
#include "support/office_builder.hpp"
#include "support/temp_dir.hpp"
#include "xbase/dbf/table.hpp"

namespace {

using app::test::Shot;
using app::test::Station;

constexpr const char* kCorrecto = "¿ CORRECTO ?  [ ]  [+] Revisar / [-] Salir  ¡ PREPARE LA IMPRESORA !";

const std::array<app::EntryPoint, 1> kEntries{{{"ENTRALIS", &app::lists::ENTRALIS}}};
const app::Dispatch kDispatch{kEntries, {}};

// Main menu "4", the list `option`, the list's keys; then "-" leaves the list
// menu, "-" the main menu and "+" the program.
std::string list(char option, const std::string& keys) { return std::string("4") + option + keys + "--+"; }
// Both limits kept, the order, "¿ CORRECTO ?" answered with Enter.
std::string whole(char order) { return std::string("{Enter}{Enter}") + order + "{Enter}{Enter}"; }

// How often `what` occurs in `text`.
std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

class ReturnListsTest : public app::test::RegisterFixture {
 protected:
  ReturnListsTest() {
    const std::string stub = tools.file("view.sh");
    test_support::write_bytes(stub, "#!/bin/sh\ncp \"$1\" \"" + tools.file("viewed") + "\"\n");
    ::chmod(stub.c_str(), 0755);
  }

  // A small office: one family in each income state.
  static void office_families(test_support::OfficeBuilder& b) {
    b.family(1).declarant("MORENO SAEZ, ANA", "12345678Z");  // unfinished
    b.family(2).declarant("ZAPATA GIL, LUIS", "12345678Z").set("ELEDECLAR", "0");
    b.family(3)  // individual returns of the declarant and a child, unprinted
        .declarant("GARCIA PEREZ, JUAN", "12345678Z")
        .child(1, "GARCIA LOPEZ, PEDRO", true)
        .set("ELEDECLAR", "I")
        .set_person(1, "TIPDECLAR", "O")
        .set_person(1, "RENIMPRES", "- ")
        .set_person(3, "TIPDECLAR", "O")
        .set_person(3, "RENIMPRES", "- ");
    b.family(4)  // separate returns: the declarant's printed, the spouse's not
        .declarant("BLANCO RUIZ, EVA", "12345678Z")
        .spouse("ALONSO DIAZ, RAUL", "87654321X")
        .set("ELEDECLAR", "S")
        .set_person(1, "TIPDECLAR", "O")
        .set_person(1, "RENIMPRES", "+ ")
        .set_person(2, "TIPDECLAR", "O")
        .set_person(2, "RENIMPRES", "- ");
    b.family(6)  // a joint return, finished and never printed
        .declarant("NUÑEZ CANO, ROSA", "12345678Z")
        .spouse("ORTIZ MAS, IVAN", "87654321X")
        .set("ELEDECLAR", "C")
        .set("TIPDECLAR", "O")
        .set("RENIMPRES", "- ");
    b.family(7)  // a joint return printed
        .declarant("CASAS LUNA, MARIA", "12345678Z")
        .spouse("DURAN PONS, JOSE", "87654321X")
        .set("ELEDECLAR", "C")
        .set("TIPDECLAR", "O")
        .set("RENIMPRES", "+O");
    b.family(8)  // a simplified individual return: in no list of ordinary returns
        .declarant("ESTEBAN RIOS, LUZ", "12345678Z")
        .set("ELEDECLAR", "I")
        .set_person(1, "TIPDECLAR", "S")
        .set_person(1, "RENIMPRES", "- ");
    b.family(9)  // an individual return printed
        .declarant("ABAD SOLER, TEO", "12345678Z")
        .set("ELEDECLAR", "I")
        .set_person(1, "TIPDECLAR", "O")
        .set_person(1, "RENIMPRES", "+ ");
  }

  Station& office(const std::function<void(test_support::OfficeBuilder&)>& families = office_families) {
    test_support::OfficeBuilder b(dir.path());
    families(b);
    b.build();
    Station& st = started();
    prepare(st);
    return st;
  }

  // A station printing to the text file, with the viewer stub and a fixed date.
  void prepare(Station& st) {
    st.s.dispatch = &kDispatch;
    st.s.MMENSAJE.clear();
    st.s.MMEMCONFIR = "+";  // every field waits for Enter
    st.s.editor.set_confirm(true);
    st.s.MMEMIMPWIN = "+";
    st.s.MMEMIMPRE = "+";
    st.s.MMEMDIRWIN = tools.file("view.sh");
    st.s.MLONG = 72;
    st.s.MFECHA = xb::Date::from_ymd(2016, 3, 15);
  }

  // What the viewer was shown (empty when it did not run); forgotten after.
  std::string viewed() {
    const std::string file = tools.file("viewed");
    if (!std::filesystem::exists(file)) return {};
    std::string bytes = test_support::read_bytes(file);
    std::filesystem::remove(file);
    return bytes;
  }

  // The work table can be taken exclusively: no station holds it.
  bool work_table_free() const {
    try {
      xb::Table::open(path("RENALFAB.DBF"), xb::OpenMode::exclusive).close();
      return true;
    } catch (const xb::DbfError&) {
      return false;
    }
  }

  test_support::TempDir tools;
};

struct ListCase {
  char option;
  char order;  // "+" by name, "-" by number
  std::string file;
  std::string golden;
  std::string total;  // the total line, without its leading blanks; empty: none
  friend void PrintTo(const ListCase& c, std::ostream* os) { *os << c.option << c.order; }
};

class ListFileTest : public ReturnListsTest, public ::testing::WithParamInterface<ListCase> {};

// Each list of the office on the text file, shown in the viewer, with its
// header at the top and its total line; the work table is empty and free after.
TEST_P(ListFileTest, TheListIsWrittenAndShown) {
  const ListCase& c = GetParam();
  Station& st = office();
  const auto seen = drive(st, list(c.option, whole(c.order)));

  const std::string bytes = read(c.file);
  test_support::expect_golden("lists", c.golden, bytes);
  EXPECT_EQ(viewed(), bytes);
  // No printer codes in the file, and no ruler closing it.
  EXPECT_EQ(bytes.find_first_of("\x0E\x0F\x12\x14"), std::string::npos);
  EXPECT_EQ(bytes.find(std::string(79, '-')), std::string::npos);
  if (!c.total.empty()) {
    EXPECT_NE(bytes.find(c.total + "\r\n"), std::string::npos) << bytes;
  }
  EXPECT_NE(first(seen, kCorrecto), nullptr);
  EXPECT_TRUE(work_table_free());
  EXPECT_EQ(xb::Table::open(path("RENALFAB.DBF"), xb::OpenMode::shared).record_count(), 0u);
  EXPECT_FALSE(exists("RENALFAB.NDX"));
  EXPECT_TRUE(st.s.MMENSAJE.empty());
}

INSTANTIATE_TEST_SUITE_P(
    ReturnLists, ListFileTest,
    ::testing::Values(ListCase{'1', '-', "LISPENDI.TXT", "unfinished_by_number.TXT", "1    TOTAL INACABADAS"},
                      // Family 3's two individual returns, family 4's spouse and family 6's joint one.
                      ListCase{'2', '-', "LISPENDI.TXT", "pending_by_number.TXT", "4     DECLARACIONES PENDIENTES"},
                      ListCase{'4', '-', "LISIMPRE.TXT", "printed_by_number.TXT", "3     DECLARACIONES IMPRESAS"},
                      ListCase{'4', '+', "LISIMPRE.TXT", "printed_by_name.TXT", "3     DECLARACIONES IMPRESAS"},
                      ListCase{'6', '-', "LISTOTAL.TXT", "everyone_by_number.TXT", ""},
                      ListCase{'6', '+', "LISTOTAL.TXT", "everyone_by_name.TXT", ""}));

// An individual family takes every member's return, as a separate one does:
// the declarant and a child who files are two pending lines.
TEST_F(ReturnListsTest, AnIndividualFamilyListsEveryMember) {
  Station& st = office([](test_support::OfficeBuilder& b) {
    b.family(3)
        .declarant("GARCIA PEREZ, JUAN", "12345678Z")
        .child(1, "GARCIA LOPEZ, PEDRO", true)
        .set("ELEDECLAR", "I")
        .set_person(1, "TIPDECLAR", "O")
        .set_person(1, "RENIMPRES", "- ")
        .set_person(3, "TIPDECLAR", "O")
        .set_person(3, "RENIMPRES", "- ");
  });
  drive(st, list('2', whole('-')));
  const std::string bytes = read("LISPENDI.TXT");
  EXPECT_NE(bytes.find("  3      1       GARCIA PEREZ, JUAN\r\n  "), std::string::npos) << bytes;
  EXPECT_NE(bytes.find("  3      3       GARCIA LOPEZ, PEDRO\r\n"), std::string::npos) << bytes;
  EXPECT_NE(bytes.find("  2     DECLARACIONES PENDIENTES"), std::string::npos) << bytes;
}

// A spouse's record its family record does not name (a cover save appended it
// and ended before the family named her) is on no list: the family is the
// declarant's individual return alone.
TEST_F(ReturnListsTest, ARecordTheFamilyDoesNotNameIsOnNoList) {
  Station& st = office([](test_support::OfficeBuilder& b) {
    b.family(3)
        .declarant("GARCIA PEREZ, JUAN", "12345678Z")
        .spouse_not_named("LOPEZ RUIZ, ANA", "87654321X")
        .set("ELEDECLAR", "I")
        .set_person(1, "TIPDECLAR", "O")
        .set_person(1, "RENIMPRES", "- ")
        .set_person(2, "TIPDECLAR", "O")
        .set_person(2, "RENIMPRES", "- ");
  });
  for (const char option : {'2', '6'}) {
    SCOPED_TRACE(option);
    drive(st, list(option, whole('-')));
    const std::string bytes = read(option == '2' ? "LISPENDI.TXT" : "LISTOTAL.TXT");
    EXPECT_NE(bytes.find("GARCIA PEREZ, JUAN"), std::string::npos) << bytes;
    EXPECT_EQ(bytes.find("LOPEZ RUIZ, ANA"), std::string::npos) << bytes;
  }
  EXPECT_NE(read("LISPENDI.TXT").find("  1     DECLARACIONES PENDIENTES"), std::string::npos);
}

// A start number no family has shows "LIMITE INFERIOR" and the list starts at
// the next family; an end that exists shows its name; an inverted range is
// refused and asked again.
TEST_F(ReturnListsTest, TheRangeNotesAndLimits) {
  Station& st = office();
  const auto seen = drive(st, list('6', "7{Enter}3{Enter}5{Enter}6{Enter}-{Enter}{Enter}"));

  const Shot* bad = nullptr;
  for (const Shot& shot : seen)
    if (shot.at(10, 10, 22) == "¡ LIMITES NO VALIDOS !") bad = &shot;
  ASSERT_NE(bad, nullptr);
  const Shot* confirm = first(seen, kCorrecto);
  ASSERT_NE(confirm, nullptr);
  EXPECT_EQ(confirm->at(3, 21, 36), " 4.6.- LISTADO TOTAL DE DECLARANTES ");
  EXPECT_EQ(confirm->at(8, 10, 23), "Desde el Cliente :    5");
  EXPECT_EQ(app::test::trimmed(confirm->at(8, 35, 44)), "LIMITE INFERIOR");
  EXPECT_EQ(app::test::trimmed(confirm->at(9, 35, 44)), "NUÑEZ CANO, ROSA");
  EXPECT_EQ(app::test::trimmed(confirm->at(10, 1, 78)), "");

  const std::string bytes = read("LISTOTAL.TXT");
  EXPECT_EQ(bytes.find("  4/"), std::string::npos);
  EXPECT_NE(bytes.find("  6/1"), std::string::npos);
  EXPECT_EQ(bytes.find("  7/"), std::string::npos);
}

// The notes of the whole range.
TEST_F(ReturnListsTest, TheWholeRangeNotes) {
  Station& st = office();
  const auto seen = drive(st, list('1', "{Enter}{Enter}+{Enter}-"));
  const Shot* confirm = first(seen, kCorrecto);
  ASSERT_NE(confirm, nullptr);
  EXPECT_EQ(app::test::trimmed(confirm->at(8, 35, 44)), "DESDE EL CLIENTE INICIAL");
  EXPECT_EQ(app::test::trimmed(confirm->at(9, 35, 44)), "HASTA EL CLIENTE FINAL");
  EXPECT_EQ(confirm->at(12, 10, 42), "Orden Alfabético : + (+) Si / (-) Numérico");
  EXPECT_FALSE(exists("LISPENDI.TXT"));  // "-" at ¿ CORRECTO ? lists nothing
  EXPECT_FALSE(exists("RENALFAB.DBF"));
}

struct EmptyCase {
  char option;
  std::string range;  // the keys of the range
  std::string message;
  friend void PrintTo(const EmptyCase& c, std::ostream* os) { *os << c.option << " " << c.range; }
};

class EmptyListTest : public ReturnListsTest, public ::testing::WithParamInterface<EmptyCase> {};

// A list with nothing to show says so, writes no file and runs no viewer.
TEST_P(EmptyListTest, NothingListedShowsTheMessage) {
  const EmptyCase& c = GetParam();
  Station& st = office();
  const auto seen = drive(st, list(c.option, c.range + "-{Enter}{Enter}{Enter}"));
  const Shot* message = first(seen, c.message);
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(message->prompt(), c.message);
  EXPECT_FALSE(exists("LISPENDI.TXT"));
  EXPECT_FALSE(exists("LISTOTAL.TXT"));
  EXPECT_EQ(viewed(), "");
  EXPECT_TRUE(work_table_free());
}

INSTANTIATE_TEST_SUITE_P(ReturnLists, EmptyListTest,
                         ::testing::Values(EmptyCase{'1', "2{Enter}{Enter}", "¡ NO HAY INACABADAS !"},
                                           EmptyCase{'2', "7{Enter}8{Enter}", "¡ NO HAY RENTAS PENDIENTES !"},
                                           EmptyCase{'6', "10{Enter}{Enter}", "¡ NO HAY DECLARANTES !"}));

// On the printer port every page has its header with the page number; a text
// file holds one header however long the list.
TEST_F(ReturnListsTest, PagesOfThePortAndOneHeaderInTheFile) {
  Station& st = office();
  st.s.MLONG = 17;  // three lines a page
  drive(st, list('6', whole('-')));
  const std::string text = read("LISTOTAL.TXT");
  std::size_t headers = 0;
  for (std::size_t at = text.find("Fecha : "); at != std::string::npos; at = text.find("Fecha : ", at + 1)) ++headers;
  EXPECT_EQ(headers, 1u);
  EXPECT_EQ(viewed(), text);

  const std::string port = tools.file("port.prn");
  ASSERT_EQ(::setenv("QUIRMEDA_PRINTER", ("capture:" + port).c_str(), 1), 0);
  st.s.MMEMIMPWIN = "-";
  drive(st, list('6', whole('-')));
  ::unsetenv("QUIRMEDA_PRINTER");
  const std::string bytes = test_support::read_bytes(port);
  // 16 persons listed: 6 pages, 5 ejects between them and 1 at the end; the
  // page length set with CR after it, the title condensed and wide on each page.
  EXPECT_EQ(bytes.substr(0, 4),
            "\x1B"
            "C\x11\r");
  EXPECT_EQ(count(bytes, "\x0F\x0E 4.6.- LISTADO TOTAL DE DECLARANTES \x12\x14"), 6u);
  EXPECT_NE(bytes.find("P\xA0gina :  6"), std::string::npos);
  EXPECT_EQ(bytes.find("P\xA0gina :  7"), std::string::npos);
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\x0C'), 6);
  EXPECT_NE(bytes.find("\xB3   R E N T A    \xB3"), std::string::npos);
  EXPECT_EQ(viewed(), "");
}

// On the printer the page length is followed by CR, and the title and the
// subtitle of the header go condensed and double width (SI SO before, DC2 DC4
// after); the rest of the header is plain.
TEST_F(ReturnListsTest, OnThePrinterTheTitlesAreCondensedAndWide) {
  Station& st = office();
  st.s.MMEMIMPWIN = "-";
  const test_support::CapturedPort port(tools.file("port.prn"));
  drive(st, list('2', whole('-')));

  const std::string margin(13, ' ');
  const std::string date = "Fecha : 15-03-16";
  const std::string head = std::string("\x1B" "CH\r") + "\r\n" + std::string(5, ' ') + date +
                           std::string(60 - 5 - date.size(), ' ') + "P\xA0gina :  1" + "\r\n\r\n" + margin +
                           "\x0F\x0E 4.2.- LISTADO DE RENTAS PENDIENTES DE IMPRIMIR \x12\x14" + "\r\n\r\n" + margin +
                           "\x0F\x0E" "DECLARACIONES ORDINARIAS\x12\x14" + "\r\n\r\n" + margin +
                           "NUMERO  DECLAR.   NOMBRE \r\n" + margin + std::string(53, '-') + "\r\n";
  const std::string bytes = port.bytes();
  EXPECT_EQ(bytes.substr(0, head.size()), head);
  EXPECT_EQ(count(bytes, "\x0F\x0E"), 2u);
  EXPECT_EQ(bytes.substr(bytes.size() - 2), "\x0C\r");  // the one eject, at the end
  EXPECT_EQ(viewed(), "");
}

// PATH with `folder` in front of it for the life of the object.
class PathInFront {
 public:
  explicit PathInFront(const std::string& folder) {
    const char* old = std::getenv("PATH");
    old_ = old != nullptr ? old : "";
    ::setenv("PATH", (folder + ":" + old_).c_str(), 1);
  }
  ~PathInFront() { ::setenv("PATH", old_.c_str(), 1); }
  PathInFront(const PathInFront&) = delete;
  PathInFront& operator=(const PathInFront&) = delete;

 private:
  std::string old_;
};

struct ViewerCase {
  std::string typed;    // typed at the viewer field of 5.4; empty: the office's setting kept
  std::string stored;   // the setting afterwards, without its blanks
  bool pager;           // the pager ran (the "less" on PATH)
  std::string message;  // row 23 after the list; empty: none
  friend void PrintTo(const ViewerCase& c, std::ostream* os) { *os << (c.typed.empty() ? "kept" : c.typed); }
};

class ViewerTest : public ReturnListsTest, public ::testing::WithParamInterface<ViewerCase> {};

// The viewer typed at the settings screen (5.4) keeps the case typed, and the
// next list's file is shown with it: "less" runs the pager (a stub on PATH that
// notes its environment and ends with status 3, which is not reported), as the
// office's Windows editor does through the stand-in, both with the pager's
// commands that reach a shell turned off (LESSSECURE=1); a program that is not
// there is named on row 23, and the list's file stays.
TEST_P(ViewerTest, TheViewerOfTheSettingsShowsTheList) {
  const ViewerCase& c = GetParam();
  const std::string bin = tools.file("bin");
  std::filesystem::create_directory(bin);
  test_support::write_bytes(bin + "/less", "#!/bin/sh\ncp \"$1\" \"" + tools.file("viewed") +
                                               "\"\nprintf %s \"$LESSSECURE/$LESSCHARSET\" > \"" +
                                               tools.file("pager-env") + "\"\nexit 3\n");
  ::chmod((bin + "/less").c_str(), 0755);
  const PathInFront path_in_front(bin);

  Station& st = office();
  std::array<app::EntryPoint, 2> entries{{{"ENTRALIS", &app::lists::ENTRALIS}, {"ENTRAMAN", &app::maint::ENTRAMAN}}};
  const app::Dispatch dispatch{entries, {}};
  st.s.dispatch = &dispatch;
  st.s.MMEMDIRWIN = "C:\\WINDOWS\\NOTEPAD" + std::string(21, ' ');
  const std::string settings = c.typed.empty()
                                   ? "54{Enter}-"  // Enter at the question: saved as it is
                                   : "54+{Enter}{Enter}" + c.typed + "{Ctrl+Y}{PgDn}{Enter}-";
  const auto seen = drive(st, settings + list('2', whole('-') + (c.message.empty() ? "" : "{Enter}")));

  EXPECT_EQ(st.s.MMEMDIRWIN, c.stored + std::string(39 - c.stored.size(), ' '));
  EXPECT_EQ(*read_settings().text("MMEMDIRWIN"), st.s.MMEMDIRWIN);
  const std::string file = read("LISPENDI.TXT");
  EXPECT_NE(file.find("4     DECLARACIONES PENDIENTES"), std::string::npos);
  if (c.pager) {
    EXPECT_NE(viewed().find("4     DECLARACIONES PENDIENTES"), std::string::npos);
    EXPECT_EQ(test_support::read_bytes(tools.file("pager-env")), "1/utf-8");
  } else {
    EXPECT_EQ(viewed(), "");
  }
  const Shot* message = first(seen, "¡ NO SE PUEDE EJECUTAR");
  if (c.message.empty()) {
    EXPECT_EQ(message, nullptr) << message->prompt();
  } else {
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->prompt(), c.message);
    // The list's screen is back under the message.
    EXPECT_NE(message->row(3).find(" 4.2.- LISTADO DE RENTAS PENDIENTES DE IMPRIMIR "), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(ReturnLists, ViewerTest,
                         ::testing::Values(ViewerCase{"less", "less", true, ""},
                                           ViewerCase{"", "C:\\WINDOWS\\NOTEPAD", true, ""},
                                           ViewerCase{"Less", "Less", false, "¡ NO SE PUEDE EJECUTAR Less !"},
                                           ViewerCase{"/nohay/visor -R", "/nohay/visor -R", false,
                                                      "¡ NO SE PUEDE EJECUTAR /nohay/visor !"}));

// While one station waits for its printer the work table is held: a list at a
// second station is refused and prints nothing. Giving the printer up ("-")
// frees the table and the second station's list runs.
TEST_F(ReturnListsTest, OneListAtATimeInTheOffice) {
  Station& st = office();
  st.s.MMEMIMPWIN = "-";
  Station& other = started();
  prepare(other);
  ASSERT_EQ(::setenv("QUIRMEDA_PRINTER", "device:/nonexistent/lp0", 1), 0);
  std::vector<Shot> refused;
  bool done = false;
  const auto seen = drive(st, list('2', whole('-') + "-"), [&](const Shot& shot) {
    if (done || !shot.prompt().starts_with("¡ IMPRESORA NO PREPARADA !")) return;
    done = true;
    refused = drive(other, list('2', whole('+') + "{Enter}"));
  });
  ::unsetenv("QUIRMEDA_PRINTER");

  ASSERT_TRUE(done);
  const Shot* message = first(refused, "¡ HAY OTRO USUARIO EN LISTADOS. NO PUEDE CONTINUAR");
  ASSERT_NE(message, nullptr);
  EXPECT_FALSE(exists("LISPENDI.TXT"));
  EXPECT_EQ(viewed(), "");
  EXPECT_TRUE(work_table_free());

  drive(other, list('2', whole('+')));
  EXPECT_NE(read("LISPENDI.TXT").find("4     DECLARACIONES PENDIENTES"), std::string::npos);
}

// A damaged work table is made anew: the list runs.
TEST_F(ReturnListsTest, ADamagedWorkTableIsMadeAnew) {
  Station& st = office();
  write("RENALFAB.DBF", "not a table");
  drive(st, list('4', whole('+')));
  EXPECT_NE(read("LISIMPRE.TXT").find("3     DECLARACIONES IMPRESAS"), std::string::npos);
  EXPECT_TRUE(work_table_free());
}

}  // namespace

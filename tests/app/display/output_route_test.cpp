// The output routes: the bytes of positioned writes on the screen, the printer
// port and the text file; the readiness wait; the text file refused when it is a
// symbolic link or cannot be created; two stations printing the same file; one
// break at the end of a run; data texts made safe.
#include "app/display/output_route.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/shell/shell_test_support.hpp"
#include "platform/text_files.hpp"
#include "support/screen_text.hpp"
#include "support/temp_dir.hpp"
#include "support/wait_for.hpp"

namespace app::display {
namespace {

using app::test::Station;

const std::string kRuler(79, '-');

class RouteTest : public app::test::StationsFixture {
 protected:
  RouteTest() {
    const std::string stub = tools / "view.sh";
    test_support::write_bytes(stub, "#!/bin/sh\ncp \"$1\" \"$(mktemp " + (tools / "seen.XXXXXX") + ")\"\n");
    ::chmod(stub.c_str(), 0755);
  }

  // A station with the viewer stub, printing to the text file.
  Station& printing_station() {
    Station& st = station();
    st.s.MMEMDIRWIN = tools / "view.sh";
    st.s.MMEMIMPWIN = "+";
    st.s.MMEMIMPRE = "+";
    st.s.MLONG = 72;
    return st;
  }

  // What the viewer stub was shown, one text per run, sorted.
  std::vector<std::string> seen() const {
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(tools.path())) {
      if (e.path().filename().string().rfind("seen.", 0) == 0) files.push_back(test_support::read_bytes(e.path()));
    }
    std::sort(files.begin(), files.end());
    return files;
  }

  plat::PrinterPort capture() const { return plat::PrinterPort::from_setting("capture:" + (tools / "port.prn")); }
  std::string port_bytes() const { return test_support::read_bytes(tools / "port.prn"); }

  test_support::TempDir tools;
};

// Back a column on the same row, forward a row, back a row: the stream of each route.
void positioned_writes(OutputRoute& out) {
  out.say(1, 5, "AB");
  out.say(1, 2, "C");  // an earlier column: CR, the line overprinted
  out.say(2, 3, "D");  // the next row
  out.say(1, 0, "E");  // an earlier row: a new sheet
}

TEST_F(RouteTest, PositionedWritesOnTheThreeRoutes) {
  Station& st = printing_station();

  OutputRoute screen = OutputRoute::screen(st.s);
  positioned_writes(screen);
  EXPECT_EQ(st.at(1, 0, 8), "E C  AB ");
  EXPECT_EQ(st.at(2, 0, 5), "   D ");

  st.s.MMEMIMPWIN = "-";
  std::optional<OutputRoute> port = OutputRoute::open_print(st.s, "VISRENTA.TXT", capture());
  ASSERT_TRUE(port);
  EXPECT_TRUE(port->on_port());
  positioned_writes(*port);
  port->close();
  EXPECT_EQ(port_bytes(),
            "\x1B"
            "CH"                // the page length, 72 lines
            "\r\n     AB\r  C"  // row 1; back to column 2 with CR
            "\r\n   D"          // row 2
            "\x0C\r\r\nE"       // row 1 again: a new sheet
            "\x0C\r");          // one eject at the end
  EXPECT_TRUE(seen().empty());

  st.s.MMEMIMPWIN = "+";
  std::optional<OutputRoute> file = OutputRoute::open_print(st.s, "VISRENTA.TXT", capture());
  ASSERT_TRUE(file);
  EXPECT_TRUE(file->on_file());
  positioned_writes(*file);
  file->close();
  const std::string expected = "\r\n     AB\r  C\r\n   D\r\n\r\nE\r\n" + kRuler + "\r\n";
  EXPECT_EQ(read("VISRENTA.TXT"), expected);
  EXPECT_EQ(seen(), std::vector<std::string>{expected});  // the viewer ran after the file was written
  EXPECT_EQ(st.s.MCCOMMAND, tools / "view.sh VISRENTA.TXT");
}

// One break at the end of a run: a break already made is not made again.
TEST_F(RouteTest, ARunEndsWithOneBreak) {
  Station& st = printing_station();
  std::optional<OutputRoute> file = OutputRoute::open_print(st.s, "VISRENTA.TXT", capture());
  ASSERT_TRUE(file);
  file->say(1, 1, "PAGINA 1");
  file->page_break();
  file->close();
  EXPECT_EQ(read("VISRENTA.TXT"), "\r\n PAGINA 1\r\n" + kRuler + "\r\n");

  st.s.MMEMIMPWIN = "-";
  std::optional<OutputRoute> port = OutputRoute::open_print(st.s, "VISRENTA.TXT", capture());
  ASSERT_TRUE(port);
  port->say(1, 1, "PAGINA 1");
  port->page_break();
  EXPECT_EQ(st.s.MLIN, 0);
  port->say(1, 1, "PAGINA 2");
  port->close();
  const std::string bytes = port_bytes();
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\x0C'), 2);
  EXPECT_EQ(bytes.substr(bytes.size() - 2), "\x0C\r");
}

// What each style adds to the route's own bytes: the CR after the page length
// on the port, the ruler that ends the text file.
TEST_F(RouteTest, EachRunStyleAddsItsOwnBytes) {
  struct Case {
    const char* name;
    RunStyle style;
    std::string port_start;
    std::string file;
  };
  const std::string length = "\x1B" "CH";  // the page length, 72 lines
  const std::vector<Case> cases{
      {"displays", kDisplayRun, length + "\r\n PAGINA 1", "\r\n PAGINA 1\r\n" + kRuler + "\r\n"},
      {"lists", kListRun, length + "\r\r\n PAGINA 1", "\r\n PAGINA 1\r\n"},
      {"statistics", kStatisticsRun, length + "\r\n PAGINA 1", "\r\n PAGINA 1\r\n"},
  };
  Station& st = printing_station();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string capture_file = tools / (std::string(c.name) + ".prn");
    const plat::PrinterPort port = plat::PrinterPort::from_setting("capture:" + capture_file);
    st.s.MMEMIMPWIN = "-";
    std::optional<OutputRoute> printed = OutputRoute::open_print(st.s, "VISRENTA.TXT", c.style, port);
    ASSERT_TRUE(printed);
    printed->say(1, 1, "PAGINA 1");
    printed->close();
    EXPECT_EQ(test_support::read_bytes(capture_file), c.port_start + "\x0C\r");

    st.s.MMEMIMPWIN = "+";
    std::optional<OutputRoute> file = OutputRoute::open_print(st.s, "VISRENTA.TXT", c.style, port);
    ASSERT_TRUE(file);
    file->say(1, 1, "PAGINA 1");
    file->close();
    EXPECT_EQ(read("VISRENTA.TXT"), c.file);
  }
}
// Stored texts reach the port and the screen without their control bytes; the
// route's own ESC "C" and FF are the only ones.
TEST_F(RouteTest, ControlBytesOfDataTextsBecomeBlanks) {
  EXPECT_EQ(safe_text(std::string("A\x1B"
                                  "B\x0C"
                                  "C\x7F"
                                  "\x00"
                                  "\xA5",
                                  8)),
            "A B C  \xA5");
  Station& st = printing_station();
  st.s.MMEMIMPWIN = "-";
  std::optional<OutputRoute> port = OutputRoute::open_print(st.s, "VISRENTA.TXT", capture());
  ASSERT_TRUE(port);
  port->say(3, 1,
            "PISO\x1B"
            "E\x0C"
            "CENTRO");
  port->close();
  const std::string bytes = port_bytes();
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\x1B'), 1);
  EXPECT_EQ(bytes.find('\x1B'), 0u);
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\x0C'), 1);
  EXPECT_NE(bytes.find("PISO E CENTRO"), std::string::npos);

  OutputRoute screen = OutputRoute::screen(st.s);
  screen.say(5, 1, "X\x07Y");
  EXPECT_EQ(st.at(5, 1, 3), "X Y");
}

// A symbolic link planted under the output's name: the file it points to stays
// as it was, the run does not start and the viewer is not called.
TEST_F(RouteTest, ASymbolicLinkIsRefused) {
  Station& st = printing_station();
  const std::string elsewhere = tools / "LISTA15.DBF";
  test_support::write_bytes(elsewhere, "DATOS");
  std::filesystem::create_symlink(elsewhere, path("VISRENTA.TXT"));
  st.type("x");
  EXPECT_FALSE(OutputRoute::open_print(st.s, "VISRENTA.TXT", capture()));
  EXPECT_EQ(test_support::read_bytes(elsewhere), "DATOS");
  EXPECT_EQ(test_support::prompt_line(st.console.screen()), "¡ NO SE PUEDE CREAR VISRENTA.TXT !");
  EXPECT_TRUE(st.backend.finished());  // the key was awaited
  EXPECT_TRUE(seen().empty());
  EXPECT_TRUE(std::filesystem::is_symlink(path("VISRENTA.TXT")));

  std::filesystem::remove(path("VISRENTA.TXT"));
  std::filesystem::create_directory(path("VISRENTA.TXT"));  // nor a folder
  st.type("x");
  EXPECT_FALSE(OutputRoute::open_print(st.s, "VISRENTA.TXT", capture()));
  EXPECT_EQ(test_support::prompt_line(st.console.screen()), "¡ NO SE PUEDE CREAR VISRENTA.TXT !");
}

// A folder where the file cannot be created: the message, a key, no viewer.
TEST_F(RouteTest, AFileThatCannotBeCreatedIsReportedAndNotShown) {
  Station& st = printing_station();
  const std::string locked = path("SOLOLECTURA");
  std::filesystem::create_directory(locked);
  ::chmod(locked.c_str(), 0555);
  st.type("x");
  // Root may write anyway; the file name inside a missing folder cannot be created by anyone.
  const std::string name = ::geteuid() == 0 ? "FALTA/VISRENTA.TXT" : "SOLOLECTURA/VISRENTA.TXT";
  EXPECT_FALSE(OutputRoute::open_print(st.s, name, capture()));
  EXPECT_EQ(test_support::prompt_line(st.console.screen()), "¡ NO SE PUEDE CREAR " + name + " !");
  EXPECT_TRUE(st.backend.finished());
  EXPECT_TRUE(seen().empty());
  ::chmod(locked.c_str(), 0755);
}

// The printer port is tested before the run when MMEMIMPRE is "+": any key tests
// again, "-" gives the run up. With "-" no test is made, and a port that then
// refuses the run is reported.
TEST_F(RouteTest, ThePrinterIsWaitedForOrGivenUp) {
  Station& st = printing_station();
  st.s.MMEMIMPWIN = "-";
  st.s.MMEMAVISO = "\a";
  std::vector<std::string> shown;  // the message line at each key wait
  st.backend.set_trace([&](const con::Screen* screen, int, bool, int) {
    shown.push_back(screen ? test_support::prompt_line(*screen) : "");
  });
  const plat::PrinterPort off = plat::PrinterPort::from_setting("device:" + (tools / "falta/lp0"));
  st.type("x-");
  EXPECT_FALSE(OutputRoute::open_print(st.s, "VISRENTA.TXT", off));
  EXPECT_EQ(shown, std::vector<std::string>(2, "¡ IMPRESORA NO PREPARADA !  (-) No Imprimir"));
  EXPECT_EQ(st.console.bells(), 2);

  shown.clear();
  st.s.MMEMIMPRE = "-";
  std::optional<OutputRoute> run = OutputRoute::open_print(st.s, "VISRENTA.TXT", off);
  ASSERT_TRUE(run);
  EXPECT_TRUE(shown.empty());
  run->say(1, 1, "LINEA");
  st.type("x");
  run->close();
  EXPECT_EQ(shown, std::vector<std::string>{"¡ ERROR AL IMPRIMIR !"});
  EXPECT_FALSE(run->is_open());
}

// Another station holds the file: the message on row 23, a new try at each
// timed wait, "-" gives the run up and leaves the other station's file alone.
TEST_F(RouteTest, AFileInUseIsWaitedForOrGivenUp) {
  Station& st = printing_station();
  write("VISRENTA.TXT", "OTRA FAMILIA\r\n");
  plat::LockedOutputFile other(path("VISRENTA.TXT"));
  ASSERT_TRUE(other.try_lock());
  std::vector<std::string> shown;
  st.backend.set_trace([&](const con::Screen* screen, int, bool timed, int) {
    if (timed) shown.push_back(screen ? test_support::prompt_line(*screen) : "");
  });
  st.type("{Wait}-");
  EXPECT_FALSE(OutputRoute::open_print(st.s, "VISRENTA.TXT", capture()));
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.front(), "¡ FICHERO EN USO POR OTRO USUARIO !  (-) No Imprimir");
  EXPECT_EQ(read("VISRENTA.TXT"), "OTRA FAMILIA\r\n");
  EXPECT_TRUE(seen().empty());
}

// Two stations print the same display at once: the second waits while the first
// writes its file and its viewer shows it; each viewer sees only its own family.
TEST_F(RouteTest, TwoStationsPrintingTheSameFileEachSeeTheirOwn) {
  Station& a = printing_station();
  Station& b = printing_station();
  std::optional<OutputRoute> run_a = OutputRoute::open_print(a.s, "VISRENTA.TXT", capture());
  ASSERT_TRUE(run_a);
  run_a->say(1, 1, "FAMILIA 11 UNO");

  std::atomic<bool> b_waiting{false};
  b.backend.set_trace([&](const con::Screen*, int, bool timed, int) {
    if (timed) b_waiting = true;
  });
  std::thread second([&] {
    std::optional<OutputRoute> run_b = OutputRoute::open_print(b.s, "VISRENTA.TXT", capture());
    if (!run_b) return;
    run_b->say(1, 1, "FAMILIA 12 DOS");
    run_b->close();
  });
  ASSERT_TRUE(test_support::wait_for([&] { return b_waiting.load(); }));  // b meets a's lock
  run_a->say(2, 1, "RESTO DE LA 11");
  run_a->close();
  second.join();

  const std::vector<std::string> files = seen();
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0], "\r\n FAMILIA 11 UNO\r\n RESTO DE LA 11\r\n" + kRuler + "\r\n");
  EXPECT_EQ(files[1], "\r\n FAMILIA 12 DOS\r\n" + kRuler + "\r\n");
}

}  // namespace
}  // namespace app::display

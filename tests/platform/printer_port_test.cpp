// The printer port: settings, readiness, and the hand-over of a run.
#include "platform/printer_port.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include "platform/platform_error.hpp"
#include "platform/print_stream.hpp"
#include "platform_test_support.hpp"

namespace plat {
namespace {

using plat_test::read_bytes;
using plat_test::TempDir;
using plat_test::write_bytes;
using Words = std::vector<std::string>;

// An executable script in the test folder standing in for the spooler.
std::string script(const TempDir& dir, const std::string& name, const std::string& body) {
  const std::string path = dir / name;
  write_bytes(path, "#!/bin/sh\n" + body);
  ::chmod(path.c_str(), 0755);
  return path;
}

TEST(PrinterPort, SettingsNameASpoolerADeviceOrACapture) {
  struct Case {
    const char* setting;
    PrinterKind kind;
    Words command;
    const char* path;
  } cases[] = {
      {"", PrinterKind::spooler, {"lp", "-o", "raw"}, ""},
      {"   ", PrinterKind::spooler, {"lp", "-o", "raw"}, ""},
      {" lp -d OFICINA\t-o raw ", PrinterKind::spooler, {"lp", "-d", "OFICINA", "-o", "raw"}, ""},
      {"spool: lpr -l", PrinterKind::spooler, {"lpr", "-l"}, ""},
      {"/dev/usb/lp0", PrinterKind::device, {}, "/dev/usb/lp0"},
      {"  /dev/lp0  ", PrinterKind::device, {}, "/dev/lp0"},
      {"DEVICE:/srv/printer", PrinterKind::device, {}, "/srv/printer"},
      {"capture: /tmp/run.bin", PrinterKind::capture, {}, "/tmp/run.bin"},
  };
  for (const Case& c : cases) {
    const PrinterPort port = PrinterPort::from_setting(c.setting);
    EXPECT_EQ(port.kind, c.kind) << c.setting;
    EXPECT_EQ(port.command, c.command) << c.setting;
    EXPECT_EQ(port.path, c.path) << c.setting;
  }
  EXPECT_EQ(PrinterPort::from_setting("/dev/usb/lp0").describe(), "the printer device /dev/usb/lp0");
  EXPECT_EQ(PrinterPort::from_setting("").describe(), "the print command lp -o raw");
  for (const char* empty : {"capture:", "device:  ", "spool:"}) {
    EXPECT_THROW(PrinterPort::from_setting(empty), PlatformError) << empty;
  }

  ::setenv(kPrinterEnvironment, "capture:/tmp/x.bin", 1);
  EXPECT_EQ(PrinterPort::from_environment("/dev/lp0").kind, PrinterKind::capture);
  ::setenv(kPrinterEnvironment, "  ", 1);
  EXPECT_EQ(PrinterPort::from_environment("/dev/lp0").kind, PrinterKind::device);
  ::unsetenv(kPrinterEnvironment);
  EXPECT_EQ(PrinterPort::from_environment().command, (Words{"lp", "-o", "raw"}));
}

// The run reaches the spool command's standard input whole; the setting is an
// argument vector, never a shell command line.
TEST(PrinterPort, SpoolCommandGetsTheRunOnItsInputWithoutAShell) {
  TempDir dir;
  const std::string lp = script(dir, "fake-lp", "cat > \"$1\"\necho 'request id is OFICINA-7 (1 file(s))'\n");
  const std::string odd = dir / "job;touch$IFSx$(id)";  // a shell would run these
  const std::string run_bytes = std::string("\x1B\x43\x48" "CP850 \xA4\xA5\r\n\x0C\x0D\0end", 19);
  send_to_printer(PrinterPort::from_setting(lp + " " + odd), run_bytes);
  EXPECT_EQ(read_bytes(odd), run_bytes);
  EXPECT_EQ(plat_test::entries(dir.path()), (Words{"fake-lp", "job;touch$IFSx$(id)"}));

  // Through the positioned writer.
  const std::string out = dir / "JOB2";
  PrintStream run = PrintStream::to_port(PrinterPort::from_setting("spool:" + lp + " " + out));
  run.say(1, 2, "Hola");
  run.eject();
  run.close();
  EXPECT_EQ(read_bytes(out), "\r\n  Hola\x0C\r");
}

TEST(PrinterPort, SpoolerFailuresAreReportedWithWhatItSaid) {
  TempDir dir;
  const std::string refusing =
      script(dir, "lp-refuses", "cat > /dev/null\necho 'lp: The printer or class does not exist.' >&2\nexit 1\n");
  try {
    send_to_printer(PrinterPort::from_setting(refusing + " -o raw"), "x");
    FAIL() << "no error";
  } catch (const PlatformError& e) {
    const std::string what = e.what();
    EXPECT_NE(what.find("exit status 1"), std::string::npos) << what;
    EXPECT_NE(what.find("lp: The printer or class does not exist."), std::string::npos) << what;
  }
  EXPECT_THROW(send_to_printer(PrinterPort::from_setting("/nonexistent/lp -o raw"), "x"), PlatformError);
  // A run the writer abandons on that error prints nothing and leaves no file.
  PrintStream run = PrintStream::to_port(PrinterPort::from_setting(refusing));
  run.say(0, 0, "x");
  EXPECT_THROW(run.close(), PlatformError);
  EXPECT_FALSE(run.is_open());
}

TEST(PrinterPort, DevicesAreWrittenAndTestedForReadiness) {
  TempDir dir;
  const PrinterPort null_device = PrinterPort::from_setting("/dev/null");
  EXPECT_TRUE(printer_ready(null_device));  // no printer status: writable is ready
  send_to_printer(null_device, "x");

  const PrinterPort unplugged = PrinterPort::from_setting("/dev/quirmeda-no-such-printer");
  EXPECT_FALSE(printer_ready(unplugged));
  EXPECT_THROW(send_to_printer(unplugged, "x"), PlatformError);
  EXPECT_FALSE(std::filesystem::exists("/dev/quirmeda-no-such-printer"));  // a device is never created

  const std::string fifo = dir / "lp-fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(printer_ready(PrinterPort::from_setting("device:" + fifo)));  // nobody at the other end

  write_bytes(dir / "port.bin", "A");
  send_to_printer(PrinterPort::from_setting("device:" + (dir / "port.bin")), "BC");
  EXPECT_EQ(read_bytes(dir / "port.bin"), "ABC");

  // Spoolers and captures queue the run: always ready.
  EXPECT_TRUE(printer_ready(PrinterPort::from_setting("")));
  EXPECT_TRUE(printer_ready(PrinterPort::from_setting("capture:" + (dir / "none/x.bin"))));
  EXPECT_THROW(send_to_printer(PrinterPort::from_setting("capture:" + (dir / "none/x.bin")), "x"), PlatformError);
}

}  // namespace
}  // namespace plat

// The printer port on Linux.
//
// The program writes its print runs to "the printer", the parallel port of an
// office PC. Here a station setting says where the bytes of a run go:
//
//   "lp -o raw"              a raw spool command (the default; a blank setting
//                            means it): split at blanks into an argument vector,
//                            run WITHOUT a shell, the bytes of the run on its
//                            standard input; its own output is kept from the
//                            screen and shown only when it fails
//   "spool:<command>"        the same, said explicitly
//   "/dev/usb/lp0"           a printer device: one word beginning with "/dev/"
//   "device:<path>"          the same, for any path (never created)
//   "capture:<file>"         test capture: every run appended to <file>
//                            (created when missing)
//
// The bytes go out exactly as the program wrote them: code page 850 text and the
// printer's control codes, nothing translated, nothing added.
//
// Readiness (ISPRINTER): a device is ready when it opens for writing without
// waiting and, where its driver reports a status (the parallel and USB printer
// drivers, LPGETSTATUS), the printer is selected, has paper and reports no
// error; a device whose driver has no status is ready once it opens. A spooler
// queues the run, so it is always ready; so is a capture file.
//
// Errors: a setting that cannot be used, and a run that cannot be handed over (the
// device does not open or refuses the bytes, the spool command does not start or
// ends with a non-zero status, the capture file cannot be written) throw
// PlatformError with a message for the user.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace plat {

inline constexpr std::string_view kDefaultPrinterSetting = "lp -o raw";
// The environment variable that overrides the station's printer setting.
inline constexpr const char* kPrinterEnvironment = "QUIRMEDA_PRINTER";

enum class PrinterKind { spooler, device, capture };

struct PrinterPort {
  PrinterKind kind = PrinterKind::spooler;
  std::vector<std::string> command;  // spooler: the argument vector
  std::string path;                  // device or capture file

  // The port a setting names (see above). Throws PlatformError for a prefix
  // without a path or command ("capture:", "device:", "spool:").
  static PrinterPort from_setting(std::string_view setting);
  // The port of the environment variable QUIRMEDA_PRINTER, or of `fallback` when
  // that is unset or blank.
  static PrinterPort from_environment(std::string_view fallback = kDefaultPrinterSetting);

  // "the printer device /dev/usb/lp0", "the print command lp -o raw", ...
  std::string describe() const;
};

// ISPRINTER: whether a run may start now (see above). Never throws.
bool printer_ready(const PrinterPort& port);

// Hands the bytes of one whole run to the port; an empty run sends nothing.
// Throws PlatformError when they cannot be handed over.
void send_to_printer(const PrinterPort& port, std::string_view bytes);

}  // namespace plat

// The whole program run as a clerk meets it: a data folder prepared by the
// test (the register fixture's shipped files and office), one station started
// from its title screen with a key script, the screen of every key wait kept,
// and the tables cut short as a copy or a disk may leave them between two runs.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "../register/family_test_support.hpp"
#include "app/program/program.hpp"
#include "support/table_cuts.hpp"
#include "xbase/dbf/table.hpp"

namespace app::test {

// The title of the window that tells what was repaired or found damaged in the files.
inline const std::string kRepairWindowTitle = " FICHEROS REPARADOS Y AVISOS ";

// That window's lines for the item table cut in its second record, at the
// start: one whole record read (to be put back from a copy with its indexes),
// and its three indexes, which named the record cut, rebuilt.
inline const std::vector<std::string> kItemTableCutToOneRecord = {
    "RENTA15.DBF   Fichero cortado: sólo se lee 1 registro entero",
    "              No admite altas: recupérelo de una copia de seguridad",
    "              junto con sus índices RENTA15.NDX, IMPRE15.NDX y PATRI15.NDX",
    "RENTA15.NDX   Índice dañado: reconstruido",
    "IMPRE15.NDX   Índice dañado: reconstruido",
    "PATRI15.NDX   Índice dañado: reconstruido",
};

// How a start ended, as the exit code of the child it ran in.
inline constexpr int kReachedTheTitle = 0;
inline constexpr int kRefusedOtherUser = 2;
inline constexpr int kOtherwise = 4;

// The program started on `folder` as far as its title screen (Alt+C there):
// how it ended.
inline int start_on(const std::string& folder) {
  Station st(folder);
  st.type("{Alt+C}");
  app::run_program(st.s);
  const std::string prompt = trimmed(st.at(23, 4, 70));
  if (prompt.starts_with("Pulse cualquier tecla")) return kReachedTheTitle;
  if (prompt.starts_with("¡ HAY OTRO USUARIO EN RED")) return kRefusedOtherUser;
  return kOtherwise;
}

class WholeProgramFixture : public RegisterFixture {
 protected:
  // The whole program on a new station with `keys`; its exit code. `hook` sees
  // the screen of every key wait before its key is given.
  int start(const std::string& keys, const std::function<void(const Shot&)>& hook = {}) {
    Station& st = station();
    return run(st, keys, [&] { return app::run_program(st.s, &detail_); }, hook);
  }

  // The key wait after the first one whose prompt line is `text`: where the
  // program went on after that message; nullptr when there is none.
  const Shot* after(const std::string& text) const {
    for (std::size_t i = 0; i + 1 < shots.size(); ++i)
      if (shots[i].prompt() == text) return &shots[i + 1];
    return nullptr;
  }

  // The key waits whose prompt line is `text`.
  std::vector<const Shot*> all_with_prompt(const std::string& text) const {
    std::vector<const Shot*> found;
    for (const Shot& shot : shots)
      if (shot.prompt() == text) found.push_back(&shot);
    return found;
  }

  // The key waits that show the window of the files repaired or found damaged.
  std::vector<const Shot*> repair_windows() const {
    std::vector<const Shot*> out;
    for (const Shot& shot : shots)
      if (shot.at(6, 25, static_cast<int>(kRepairWindowTitle.size())) == kRepairWindowTitle) out.push_back(&shot);
    return out;
  }

  // The lines of that window (rows 9 to 17 from column 3), without the empty ones.
  static std::vector<std::string> window_lines(const Shot& shot) {
    std::vector<std::string> out;
    for (int r = 9; r <= 17; ++r) {
      std::string line = trimmed(shot.at(r, 3, 74));
      if (!line.empty()) out.push_back(line);
    }
    return out;
  }

  // `file` of the data folder cut in the middle of its last record, as a copy
  // or a disk may leave it; the bytes left.
  std::string cut_in_last_record(const std::string& file) { return test_support::cut_in_last_record(path(file)); }

  // The bytes of `files` now, by name.
  std::map<std::string, std::string> bytes_of(const std::vector<std::string>& files) const {
    std::map<std::string, std::string> out;
    for (const std::string& f : files) out[f] = read(f);
    return out;
  }

  std::string detail_;
};

// Two file images equal byte for byte; otherwise where they part (binary files
// are not printed).
inline ::testing::AssertionResult same_bytes(const std::string& got, const std::string& wanted) {
  if (got == wanted) return ::testing::AssertionSuccess();
  const auto at = std::mismatch(got.begin(), got.end(), wanted.begin(), wanted.end());
  return ::testing::AssertionFailure() << got.size() << " bytes against " << wanted.size()
                                       << ", the first difference at byte " << (at.first - got.begin());
}

// The same for every file of two images taken by bytes_of.
inline ::testing::AssertionResult same_files(const std::map<std::string, std::string>& got,
                                             const std::map<std::string, std::string>& wanted) {
  for (const auto& [name, bytes] : wanted) {
    const auto it = got.find(name);
    if (it == got.end()) return ::testing::AssertionFailure() << name << " not taken";
    if (::testing::AssertionResult same = same_bytes(it->second, bytes); !same)
      return ::testing::AssertionFailure() << name << ": " << same.message();
  }
  return ::testing::AssertionSuccess();
}

}  // namespace app::test

// A Session for the calculation tests: its own temporary data folder and a
// scripted console that nothing is typed into (the calculation shows nothing).
//
// CalcOffice adds an office: the shipped tables in the folder, families and
// items written with the OfficeBuilder, then the tables opened as the program
// opens them and one family made current:
//
//   CalcOffice o;
//   o.b.family(7).declarant("GARCÍA, JUAN", "12345678Z").spouse("LÓPEZ, ANA");
//   o.b.item(7, 1, "A ").valor(4, "20000.00");
//   o.open(7);                          // MNUMERO, MREGISLIS, MMENUDECLA "012"
//   F_ZULCALRE(o.s, "12"); ...
#pragma once

#include <stdexcept>
#include <string>

#include "app/shell/session.hpp"
#include "app/shell/tables.hpp"
#include "console/console.hpp"
#include "console/scripted_backend.hpp"
#include "support/office_builder.hpp"
#include "support/shipped_files.hpp"
#include "support/temp_dir.hpp"

namespace app::calc::test {

struct CalcSession {
  test_support::TempDir dir;
  con::ScriptedBackend backend;
  con::Console console{backend};
  Session s{console, dir.path()};
};

struct CalcOffice : CalcSession {
  test_support::OfficeBuilder b{(test_support::copy_shipped_files(dir.path()), dir.path())};

  ~CalcOffice() { s.areas.close_all(); }

  // The first time, builds what was given and opens the tables; then makes
  // `family` current (give `persons` for any family but the first one opened),
  // its persons `MMENUDECLA` as the family register leaves them ("012..." with a
  // spouse who files, "1..." without), or `persons` when given.
  void open(long family, std::string persons = "") {
    if (persons.empty()) {
      for (int p : b.family(family).persons()) persons += std::to_string(p);
      if (persons.size() > 1 && persons[1] == '2') persons = "0" + persons;
    }
    if (!opened_) {
      b.build();
      const OpenResult r = open_tables(s.dir, s.areas);
      if (!r.ok) throw std::runtime_error(r.message + ": " + r.detail);
      opened_ = true;
    }
    xb::WorkArea& lista = s.areas.area(kAreaLista);
    if (!lista.seek(xb::Decimal(family))) throw std::runtime_error("no family " + std::to_string(family));
    s.MNUMERO = family;
    s.MREGISLIS = static_cast<long>(lista.recno());
    s.MMENUDECLA = persons;
    s.MCLADEC = "O";
    s.MOBLDEC = "-";
  }

 private:
  bool opened_ = false;
};

}  // namespace app::calc::test

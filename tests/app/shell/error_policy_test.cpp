// The error policy's reading of the runtime's errors: which file, which fault,
// and whether the tables can still be trusted.
#include "app/shell/error_policy.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "app/shell/messages.hpp"
#include "xbase/cp850/cp850.hpp"
#include "xbase/dbf/dbf_error.hpp"
#include "xbase/ntx/ntx_error.hpp"

namespace {

TEST(ErrorPolicy, TheFileIsTakenFromTheRuntimesMessage) {
  const struct {
    const char* message;
    const char* file;
  } cases[] = {
      {"cannot write to /data/LISTA15.DBF: No space left on device", "LISTA15.DBF"},
      {"cannot write to /data/RENTA15.NDX: Input/output error", "RENTA15.NDX"},
      {"cannot open /home/office/Mis Datos/RENTEXTO.DBF: Permission denied", "RENTEXTO.DBF"},
      {"/data/LISTA15.DBF is not a dBase table", "LISTA15.DBF"},
      {"work area LISTA15 is past its last record: nothing to change", ""},
      // A table's own messages may give its name bare.
      {"LISTA15.DBF: the header counts 2 records but the file is shorter; nothing appended", "LISTA15.DBF"},
      {"field VALOR of RENTA15.DBF is numeric, not character", "RENTA15.DBF"},
      {"1234567.79 does not fit field VALOR N(9,2)", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(app::file_in_message(c.message), c.file) << c.message;
}

TEST(ErrorPolicy, AFailedWriteOfATableIsShownWithTheOfficesWordsAndKeepsTheTablesTrusted) {
  const xb::DbfError full(xb::DbfErrc::io, "cannot write to /d/LISTA15.DBF: No space left on device", ENOSPC);
  const app::ScreenFault f = app::describe_fault(full);
  EXPECT_EQ(f.file, "LISTA15.DBF");
  EXPECT_EQ(f.fault, "DISCO LLENO");
  EXPECT_TRUE(f.trusted);
  EXPECT_EQ(app::msg::error_in_file(f.file, f.fault), "\xAD ERROR EN LISTA15.DBF: DISCO LLENO !");

  // A failed index update or a damaged file: the run ends, the next start checks.
  const xb::NtxError index(xb::NtxError::Kind::io, "cannot write to /d/LISTA15.NDX: Input/output error", EIO);
  EXPECT_FALSE(app::describe_fault(index).trusted);
  EXPECT_EQ(app::describe_fault(index).fault, "ERROR DE LECTURA O ESCRITURA");
  EXPECT_FALSE(app::describe_fault(xb::DbfError(xb::DbfErrc::corrupt, "/d/LISTA15.DBF is damaged")).trusted);
}

// A family added to a family table cut short: the runtime's message gives the
// file's name bare, its error the file's path; the row-23 message names it.
// Nothing was appended, so the tables stand as the start found them.
TEST(ErrorPolicy, AnErrorNamesItsFileWhateverTheRuntimesMessageSays) {
  const xb::DbfError cut(xb::DbfErrc::cut_short,
                         "LISTA15.DBF: the header counts 2 records but the file is shorter; nothing appended", 0,
                         "/datos/LISTA15.DBF");
  const app::ScreenFault f = app::describe_fault(cut);
  EXPECT_EQ(app::msg::error_in_file(f.file, f.fault),
            xb::cp850::from_utf8("¡ ERROR EN LISTA15.DBF: NO ADMITE ALTAS !").text);
  EXPECT_TRUE(f.trusted);

  // A message that names no file at all: the error's path still does.
  const xb::DbfError wide(xb::DbfErrc::overflow, "1234567.79 does not fit field VALOR N(9,2)", 0,
                          "/datos/RENTA15.DBF");
  EXPECT_EQ(app::describe_fault(wide).file, "RENTA15.DBF");
  EXPECT_EQ(app::describe_fault(wide).fault, "VALOR DEMASIADO GRANDE");
}

}  // namespace

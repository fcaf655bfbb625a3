// Names taken from data that decide which file is touched.
//
// The lists of prepared form files (tables INTERREN and INTERPAT) hold one logical
// path per row, "\AEAT\100\100007_0.REN" or "\AEAT\714\714007_1.PAT", and the next
// run erases those files. A row is trusted only when it has exactly that form:
//   form 100: "\AEAT\100\" + 100nnn_d.REN   (nnn three digits, d one of 0-8)
//   form 714: "\AEAT\714\" + 714nnn_d.PAT
// in upper case, optionally followed by blanks (the rest of the table field).
// Anything else is refused with a reason and nothing is erased.
//
// Circular letters are files <NAME>.TXT in the data directory, NAME being 1 to 8
// characters of 0-9, A-Z and "_".
#pragma once

#include <string>
#include <string_view>

#include "platform/drive.hpp"

namespace plat {

enum class FormKind {
  income,  // form 100, files 100nnn_d.REN in \AEAT\100\ .
  wealth,  // form 714, files 714nnn_d.PAT in \AEAT\714\ .
};

// "\AEAT\100\" or "\AEAT\714\" (10 characters).
std::string_view form_folder(FormKind kind);

// The 12-character file name alone matches 100nnn_d.REN / 714nnn_d.PAT.
bool is_form_file_name(std::string_view name, FormKind kind);

// The text of a list row names a form file of `kind` in exactly the form above
// (blanks after it allowed): the rows whose file erase_form_file may erase.
bool is_form_file(std::string_view stored, FormKind kind);

struct FormErase {
  enum class Outcome {
    erased,   // the file existed and is gone
    absent,   // the name was valid but there was no such file
    refused,  // nothing erased: the stored text has not the exact form, or the system refused
  };
  Outcome outcome = Outcome::refused;
  std::string reason;  // why it was refused ("" otherwise)
};

// Erases the form file named by `stored` (the text of a list row) on `drive`, only
// when the text has exactly the form above for `kind`. Never throws for a bad text
// or a failed erase: both come back as `refused` with the reason.
FormErase erase_form_file(const Drive& drive, std::string_view stored, FormKind kind);

// A circular's name: 1 to 8 characters of 0-9, A-Z, "_".
bool is_circular_name(std::string_view name);

}  // namespace plat

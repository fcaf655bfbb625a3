// What the office's print tests share: a station made ready to print, and a
// print run of the printer port split as the paper shows it.
#pragma once

#include <string>
#include <vector>

#include "../register/family_test_support.hpp"
#include "xbase/num/date.hpp"

namespace app::test {

// A station that prints on a fixed day (12-05-2016, also its today) on sheets
// of 72 lines, the printer tested before each run, every field waiting for Enter.
inline void ready_to_print(Station& st) {
  st.s.MMEMCONFIR = "+";
  st.s.editor.set_confirm(true);
  st.s.MMEMIMPRE = "+";
  st.s.MLONG = 72;
  st.s.MFECHA = xb::Date::from_ymd(2016, 5, 12);
  st.s.today = st.s.MFECHA;
}

// The sheets of a print run (each ends with FF CR), each as its rows (CR LF).
inline std::vector<std::vector<std::string>> sheets(const std::string& bytes) {
  std::vector<std::vector<std::string>> out;
  std::size_t from = 0;
  while (from < bytes.size()) {
    const std::size_t end = bytes.find("\x0C\x0D", from);
    const std::string sheet = bytes.substr(from, end == std::string::npos ? std::string::npos : end - from);
    std::vector<std::string> rows;
    std::size_t at = 0;
    for (std::size_t nl; (nl = sheet.find("\r\n", at)) != std::string::npos; at = nl + 2)
      rows.push_back(sheet.substr(at, nl - at));
    rows.push_back(sheet.substr(at));
    out.push_back(rows);
    if (end == std::string::npos) break;
    from = end + 2;
  }
  return out;
}

}  // namespace app::test

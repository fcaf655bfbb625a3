// The form-714 file on the form-100 envelope: its auxiliary block, the table of
// its pages with their record numbers and writers, and prepare_wealth_file, the
// wealth calculation followed by the file of one declarant.
#include "app/efile/wealth_file.hpp"

#include <string>

#include "app/calc/calculation.hpp"
#include "app/data/table_layouts.hpp"
#include "app/efile/wealth_pages.hpp"

namespace app::efile {

namespace {

// The auxiliary block: the form's language, the version of the record design
// and the software maker's tax number.
std::string wealth_aux(const Session& s) {
  std::string b = "<AUX>";
  b.append(30, ' ');
  b += text_field(s.MMEMLENGU, 1);
  b.append(39, ' ');
  b += "1.00";
  b.append(4, ' ');
  b += text_field(s.MMEMNIFSOF, 9);
  b.append(213, ' ');
  b += "</AUX>";
  return b;
}

// The page's flag set by the calculation; page D always.
bool wealth_page_wanted(const Session& s, std::string_view code) {
  if (code == "D ") return true;
  const auto n = static_cast<std::size_t>(std::stoi(std::string(code)));
  return n < s.A_PAGINAPA.size() && !s.A_PAGINAPA[n].is_zero();
}

constexpr PageSpec kWealthPages[] = {
    {"1 ", 1, 809, IMPPA1},  {"2 ", 2, 1485, IMPPA2},  {"3 ", 3, 1731, IMPPA3}, {"4 ", 4, 2146, IMPPA4},
    {"5 ", 5, 2083, IMPPA5}, {"6 ", 6, 1263, IMPPA6},  {"7 ", 7, 1754, IMPPA7}, {"8 ", 8, 1796, IMPPA8},
    {"9 ", 9, 408, IMPPA9},  {"10", 10, 321, IMPPA10}, {"D ", 11, 145, IMPPAD},
};

}  // namespace

const FormSpec& wealth_form() {
  static constexpr FormSpec kWealth{
      "714", kWealthFolder, ".PAT",     kInterpatFile,     plat::FormKind::wealth, "1 2 3 4 5 6 7 8 9 10D ",
      "",    "4",           wealth_aux, wealth_page_wanted};
  return kWealth;
}

std::span<const PageSpec> wealth_pages() { return kWealthPages; }

Written F_FICHEPAT(Declaration& d, const PrepRun& run) { return F_FICHEPAT(d, run, wealth_pages()); }

Written F_FICHEPAT(Declaration& d, const PrepRun& run, std::span<const PageSpec> pages) {
  return write_form_file(d, run, wealth_form(), pages);
}

std::string wealth_printed_state(const Session& s, bool printed) {
  if (!printed) return "- ";
  return "+" + (s.MMEMHACI.empty() ? std::string(" ") : s.MMEMHACI.substr(0, 1));
}

Written prepare_wealth_file(Declaration& d, const PrepRun& run) {
  Session& s = d.s;
  s.MCATALAN = 0;
  s.MSUMVIVHAB = 0;
  s.MSUMVIVEXE = 0;
  s.MOBLDEC = "-";
  calc::F_ZULCALPA(s, d.MDECLAR, kAreaRenta);
  calc::F_PATINGRE(s, d.MDECLAR);
  return F_FICHEPAT(d, run);
}

}  // namespace app::efile

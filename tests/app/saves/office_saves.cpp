// The rows of the office utilities: the letterhead, the invoice numbering, the concept table, the circulars.
#include <algorithm>
#include <filesystem>
#include <functional>

#include "app/office/office_common.hpp"
#include "killed_saves.hpp"
#include "support/key_scripts.hpp"
#include "support/temp_dir.hpp"
#include "xbase/mem/mem_file.hpp"

namespace app::test::saves {

using test_support::keys::open_family;

namespace {

// The settings file of `folder` with the fields waiting for Enter and `more`.
void settings(const std::string& folder, const std::function<void(xb::MemVars&)>& more) {
  const std::string file = folder + "/RENMEMOR.MEM";
  xb::MemVars v =
      xb::decode_mem(test_support::read_bytes(std::filesystem::exists(file) ? file : folder + "/RENMEMOR.RES"), "");
  v.set("MMEMCONFIR", "+");
  more(v);
  test_support::write_bytes(file, xb::encode_mem(v));
}

// The last invoice 41 of 10-05-2016.
void invoice_counter(xb::MemVars& v) {
  v.set("MMEMNUMERO", xb::Decimal(41));
  v.set("MMEMFECHA", xb::Date::from_ymd(2016, 5, 10));
}

void one_family(test_support::OfficeBuilder& b) { b.family(5).declarant("GARCÍA, JUAN", "12345678Z"); }

std::string prepared(std::string_view concept_text) {
  return office::invoice_text(0, "10-05-16", concept_text, '+', '-');
}

// The live records of the item table, sorted, with the number of each invoice line blanked.
std::vector<std::string> without_invoice_numbers(const TableImage& t) {
  const auto texto = std::find_if(t.fields.begin(), t.fields.end(), [](const auto& f) { return f.name == "TEXTO"; });
  std::vector<std::string> out;
  for (std::size_t r = 0; r < t.size(); ++r) {
    if (!t.live(r)) continue;
    std::string record(t.records[r]);
    if (t.text(r, "CLAVE") == "FA") record.replace(texto->offset, 4, 4, ' ');
    out.push_back(record);
  }
  std::sort(out.begin(), out.end());
  return out;
}

// The numbering typed again after a kill that skipped numbers gives the next
// ones: the item table as after the first run but for the invoice numbers,
// every invoice line numbered, the numbers' rules held, and the settings as
// after the first run but for the counter.
void numbered_again(const Moment& m, Faults& faults) {
  const TableImage& now = m.now.tables.at("RENTA15.DBF");
  if (without_invoice_numbers(now) != without_invoice_numbers(m.after.tables.at("RENTA15.DBF")))
    faults.push_back("RENTA15.DBF does not hold the records of the first run, the invoice numbers apart");
  for (const std::size_t r : rows::live_where(now, "CLAVE", "FA"))
    if (office::parse_invoice_text(now.text(r, "TEXTO")).number == 0)
      faults.push_back("RENTA15.DBF record " + std::to_string(r + 1) + " is left prepared");
  for (const std::string& f : number_faults(m.now)) faults.push_back(f);
  xb::MemVars settings = xb::decode_mem(m.now.files.at("RENMEMOR.MEM"), "");
  const xb::MemVars first = xb::decode_mem(m.after.files.at("RENMEMOR.MEM"), "");
  settings.set("MMEMNUMERO", *first.number("MMEMNUMERO"));
  if (!(settings == first)) faults.push_back("RENMEMOR.MEM is not as after the first run, the counter apart");
}

// Option 6.2 over family 3: the declarant's prepared invoice of two lines and
// the spouse's of one take 42 and 43. Typed again after a kill that skipped
// numbers, the run gives the next ones.
SaveCase numbering() {
  SaveCase c{.name = "Numbering_TwoInvoices",
             .build =
                 [](const std::string& folder) {
                   rows::build_office(folder, [](auto& b) {
                     b.family(3).declarant("GARCÍA, JUAN", "12345678Z").spouse("LÓPEZ, ANA", "87654321X");
                     b.item(3, 1, "  ").clave("FA").texto(prepared("DECLARACION RENTA")).valor("100.00");
                     b.item(3, 1, "  ").clave("FA").texto(prepared("PATRIMONIO")).valor("50.00");
                     b.item(3, 2, "  ").clave("FA").texto(prepared("DECLARACION RENTA")).valor("60.00");
                   });
                   settings(folder, invoice_counter);
                 },
             .keys = "62{Enter}120516{Enter}{Enter}{Enter}{Enter}{Enter}--",
             .save = {"¿ CORRECTO ?", 1},
             .whole_rule = numbered_again};
  c.whole_by_rule = {"RENTA15.DBF", "RENMEMOR.MEM"};
  return c;
}

// Option 6.1 with the place of issue changed: the settings file saved.
SaveCase letterhead() {
  return {.name = "Letterhead_PlaceChanged",
          .build = [](const std::string& folder) { rows::build_office(folder, one_family); },
          .keys = "61+" + enters(6) + "{Ctrl+Y}SEVILLA{Enter}" + enters(4) + "{Enter}--",
          .save = {"¿ CORRECTO ?", 2}};
}

// Option 6.3 with a line added to the circular OFERTA: its file saved.
SaveCase circular() {
  return {.name = "Circular_Edited",
          .build =
              [](const std::string& folder) {
                rows::build_office(folder, one_family);
                test_support::write_bytes(folder + "/OFERTA.TXT", "UNO\r\nDOS\r\n\x1A");
              },
          .keys = "63OFERTA{Enter}{Ctrl+PgDn}TRES{Ctrl+W}+{Enter}-{Enter}{Enter}--",
          .save = {"¿ CORRECTO ?", 1},
          .leftovers = {".~OFERTA.TXT.*"}};
}

}  // namespace

// The concept table editor, reached from the invoice entry, is a row of the
// finishing's (finish_saves.cpp).
std::vector<SaveCase> office_saves() { return {letterhead(), numbering(), circular()}; }

}  // namespace app::test::saves

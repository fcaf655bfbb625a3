// The grid and the field editor on a long scripted entry: an item screen of
// twelve fields (texts, amounts, a date) filled in again and again by a script,
// every key drawn on the grid and presented to the (scripted) backend.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "console/console.hpp"
#include "console/field_editor.hpp"
#include "console/scripted_backend.hpp"
#include "xbase/num/decimal.hpp"
#include "xbase/num/date.hpp"

namespace {

void BM_FieldEditorScriptedEntry(benchmark::State& state) {
  // One pass over the screen: every field typed, Enter between them, PgDn at the end.
  const std::string pass =
      "BANCO DE PRUEBA SA{Enter}MADRID{Enter}28001{Enter}1234567.89{Enter}-150{Enter}"
      "99.5{Enter}31-12-15{Enter}B12345678{Enter}{Down}{Up}{Right*3}{Left*2}{Del}X{Home}"
      "{End}{Enter}0.01{Enter}DESCRIPCION LARGA DEL ELEMENTO{PgDn}";
  constexpr int kPasses = 200;
  std::int64_t keys = 0;
  for (auto _ : state) {
    std::string script;
    for (int i = 0; i < kPasses; ++i) script += pass;
    con::ScriptedBackend backend(script);
    con::Console console(backend);
    con::FieldEditor editor(console);
    editor.set_confirm(true);  // a full field waits for Enter, so the script stays in step
    std::string payer(30, ' '), town(18, ' '), postcode(5, ' '), nif(10, ' '), text(40, ' ');
    std::vector<xb::Decimal> amounts(5);
    xb::Date date;
    for (int i = 0; i < kPasses; ++i) {
      console.screen().box(2, 0, 24, 79, "\xC9\xCD\xBB\xBA\xBC\xCD\xC8\xBA ");
      editor.get(5, 2, con::var("PAYER", payer), std::string(30, '!'));
      editor.get(6, 2, con::var("TOWN", town), std::string(18, '!'));
      editor.get(7, 2, con::var("POSTCODE", postcode), "99999");
      for (int k = 0; k < 3; ++k)
        editor.get(8 + k, 2, con::element("AMOUNT", amounts, [k] { return k; }), "9999,999.99");
      editor.get(11, 2, con::var("DATE", date));
      editor.get(12, 2, con::var("NIF", nif), std::string(10, '!'));
      editor.get(13, 2, con::element("AMOUNT", amounts, [] { return 3; }), "9999,999.99");
      editor.get(14, 2, con::element("AMOUNT", amounts, [] { return 4; }), "9999,999.99");
      editor.get(15, 2, con::var("TEXT", text), "@!");
      editor.read();
    }
    keys += backend.keys_read();
    state.counters["keys_left"] = static_cast<double>(backend.keys_left());
  }
  state.counters["keys_per_s"] = benchmark::Counter(static_cast<double>(keys), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FieldEditorScriptedEntry)->Unit(benchmark::kMillisecond);

}  // namespace

// run_section_screen: the summary pass, or the item loaded, its text split into
// pieces and its groups read in turn, each field checked by the screen's
// derive, then the save's "¿ CORRECTO ?" and the running totals; a second page
// runs next. Also the helpers the screens are built from.
#include "app/income/section_screen.hpp"

#include <string>

#include "app/data/item_codes.hpp"
#include "app/data/table_layouts.hpp"
#include "app/income/wealth_band.hpp"
#include "app/shell/input_fields.hpp"
#include "app/shell/locks.hpp"
#include "app/shell/tables.hpp"
#include "app/shell/toolkit.hpp"
#include "console/keys.hpp"
#include "xbase/num/format.hpp"
#include "xbase/num/strings.hpp"

namespace app::income {

namespace {

con::Screen& screen(Session& s) { return s.console.screen(); }

constexpr std::string_view kNinguno = " NINGUNO";
constexpr std::string_view kResumen = " RESUMEN DE TODOS";

bool blank(const std::string& t) { return t.find_first_not_of(' ') == std::string::npos; }

// The pieces of the item's text, 1-based.
void split(ItemWork& w) {
  std::vector<std::string> pieces = split_text(w.MAPARTADO, w.MTEXTO);
  w.A_TEXTOELE.assign(1, std::string());
  w.A_TEXTOELE.insert(w.A_TEXTOELE.end(), pieces.begin(), pieces.end());
}

// The screen's groups with the screen's own calculation as the last check of
// every field.
std::vector<Group<ItemWork>> groups_of(const SectionScreenDef& def, ItemWork& w) {
  std::vector<Group<ItemWork>> groups = def.groups(w);
  for (Group<ItemWork>& g : groups)
    for (FieldSpec<ItemWork>& f : g.fields) {
      const std::string name = f.target.name;
      f.rules.emplace_back(checked_by([&def, &w, name](Session& s) {
        def.derive(s, w, name);
        return true;
      }));
    }
  return groups;
}

// F_GRUPO, and the read of the save's group: read in an edit pass with Esc
// ending it, shown only otherwise. True when the pass was ended by Esc.
bool read_group(Session& s, ItemWork& w, const Group<ItemWork>& g) {
  const bool edit = s.MPASA == "-" && w.MELIMINA == "-";
  if (!edit) {
    run_group(s, w, g, false);
    return false;
  }
  set_key(s, con::key::kEsc, F_ESCAREN);
  run_group(s, w, g, true);
  unset_key(s, con::key::kEsc);
  return s.MPASA == "+";
}

// F_FINALELE: true when the item is done with (saved, discarded, or left by
// Esc), false to edit it again.
bool finish_item(Session& s, ItemWork& w, const SectionScreenDef& def, const Group<ItemWork>& last, bool escaped) {
  escaped = read_group(s, w, last) || escaped;
  if (escaped) {
    if (w.MREGISELE == 0) w.MELEMENTO = 0;
    return true;
  }
  if (s.MPASA == "-") w.MTEXTO = item_text(w);
  if (w.MELIMINA == "+") {
    w.MELIMINA = ".";
    return false;
  }
  if (w.MELIMINA == ".") w.MELIMINA = "-";
  F_CORRECTO(s, " +-");
  if (s.MOPCION == "+") return false;
  if (s.MOPCION == "-" || s.MPASA == "+") {
    if (w.MREGISELE == 0) w.MELEMENTO = 0;
    return true;
  }
  // A new item on an item table that takes no record: nothing is written, and
  // the item is edited again as typed.
  if (item_adds_record(w) && appends_refused(s, kAreaRenta)) return false;
  store_item(s, w, kValorFieldBase, def.amounts);
  return true;
}

void show_summary(Session& s, ItemWork& w, const SectionScreenDef& def) {
  if (def.summary_clears_row5) screen(s).clear_area(5, 11, 5, 78);
  screen(s).say(5, 11, s.MREGIS == 0 ? kNinguno : kResumen);
  def.summary(s, w);
}

}  // namespace

std::string item_text(ItemWork& w) {
  if (is_wealth_class(F_ADAPPA(w.MCLAVE))) {
    std::string text = xb::padr(w.MTEXTO, kItemTextWidth).substr(0, kItemTextWidth);
    if (w.MAPARTADO == "B " && w.A_TEXTOELE.size() > 4)
      text.replace(60, 10, xb::padr(w.A_TEXTOELE[4], 10).substr(0, 10));
    return text;
  }
  if (w.A_TEXTOELE.size() < 2) return w.MTEXTO;
  std::string& main = w.A_TEXTOELE[1];
  main = xb::padr(xb::ltrim(main), static_cast<long>(main.size()));
  return pack_text(w.MAPARTADO, std::vector<std::string>(w.A_TEXTOELE.begin() + 1, w.A_TEXTOELE.end()));
}

FieldRule deletion_check(ItemWork& w) {
  return checked_by([&w](Session& s) {
    unset_key(s, '+');
    if (s.MPASA == "-" && w.MELIMINA == "-" && w.A_TEXTOELE.size() > 1 && blank(w.A_TEXTOELE[1])) {
      for (std::size_t k = 2; k < w.A_TEXTOELE.size(); ++k) w.A_TEXTOELE[k] = " ";
      for (xb::Decimal& v : w.A_ELEMENTO) v = 0;
      w.MELIMINA = "+";
      screen(s).restore(w.MPANTAENTR);
      s.editor.end_read();
    }
    return true;
  });
}

int amount_number(std::string_view field) {
  const std::size_t open = field.find('[');
  if (open == std::string_view::npos || !field.starts_with("A_ELEMENTO[")) return 0;
  int n = 0;
  for (std::size_t k = open + 1; k < field.size() && field[k] >= '0' && field[k] <= '9'; ++k)
    n = n * 10 + (field[k] - '0');
  return n;
}

Target<ItemWork> amount(int n) {
  return {"A_ELEMENTO[" + std::to_string(n) + "]",
          [n](ItemWork& w, int) { return con::element("A_ELEMENTO", w.A_ELEMENTO, [n] { return long{n}; }); }};
}

Target<ItemWork> piece(int n) {
  return {"A_TEXTOELE[" + std::to_string(n) + "]",
          [n](ItemWork& w, int) { return con::element("A_TEXTOELE", w.A_TEXTOELE, [n] { return long{n}; }); }};
}

void show_item_row(Session& s, const ItemWork& w, int clear_to) {
  if (clear_to > 0) screen(s).clear_area(5, 1, 5, clear_to);
  screen(s).say(5, 1, "ELEMENTO: ");
  screen(s).say(5, 11, xb::transform(xb::Decimal(w.MELEMENTO), "999"));
}

void show_amount(Session& s, int row, int col, const xb::Decimal& value) {
  screen(s).say(row, col, xb::transform(value, kAmountPicture));
}

ScreenLayout section_layout(const SectionScreenDef& def, std::string name,
                            const std::function<void(ItemWork&)>& prepare) {
  ItemWork w;
  w.MAPARTADO = std::string(def.section);
  w.A_ELEMENTO.assign(static_cast<std::size_t>(def.amounts) + 1, xb::Decimal());
  split(w);
  if (prepare) prepare(w);
  ScreenLayout l = caption_page(std::move(name), def.section, 0);
  for (const Group<ItemWork>& g : def.groups(w)) add_places(l.fields, layout(g, w));
  if (def.wealth_band) l.prompts = wealth_band_prompts();
  return l;
}

bool read_in_window(Session& s, const std::function<void()>& declare) {
  const con::Console::HotKey* bound = s.console.hot_key(con::key::kEsc);
  const con::Console::HotKey outer = bound != nullptr ? *bound : con::Console::HotKey{};
  const std::string pass = s.MPASA;
  set_key(s, con::key::kEsc, F_ESCAREN);
  declare();
  s.console.set_last_key(0);
  s.editor.read();
  const bool escaped = s.console.last_key() == con::key::kEsc;
  s.MPASA = pass;
  if (outer) {
    s.console.bind(con::key::kEsc, outer);
  } else {
    unset_key(s, con::key::kEsc);
  }
  return !escaped;
}

void run_section_screen(Session& s, ItemWork& w, const SectionScreenDef& def) {
  s.areas.select(kAreaRenta);
  if (s.MPASA == " ") {
    F_SUMAS(s, w, def.amounts);
    show_summary(s, w, def);
    return;
  }
  w.MELIMINA = "-";
  s.MOPCION = "?";
  F_INICIELE(s, w, kValorFieldBase, def.amounts);
  if (w.MREGISELE == 0 && def.new_item) def.new_item(w);
  const std::vector<Group<ItemWork>> groups = groups_of(def, w);
  for (;;) {
    const bool editing = s.MPASA == "-";
    if (def.wealth_band) F_PATRI(s, w);
    split(w);
    screen(s).say(5, def.number_col, xb::transform(xb::Decimal(w.MELEMENTO), "999"));
    if (def.before_groups) def.before_groups(s, w);
    bool escaped = def.wealth_band && editing && s.MPASA == "+";
    AfterGroup next = AfterGroup::kGoOn;
    for (std::size_t g = 0; g + 1 < groups.size() && next == AfterGroup::kGoOn; ++g) {
      escaped = read_group(s, w, groups[g]) || escaped;
      if (!escaped && def.after_group) next = def.after_group(s, w, g);
    }
    if (next == AfterGroup::kAbandon) {
      s.MPASA = "+";
      if (w.MREGISELE == 0) w.MELEMENTO = 0;
      break;
    }
    if (s.MPASA == "+" || w.MELIMINA != "-") def.derive(s, w, "");
    if (finish_item(s, w, def, next == AfterGroup::kToSave ? Group<ItemWork>{} : groups.back(), escaped)) break;
    s.MPASA = "-";
  }
  screen(s).restore(w.MPANTAENTR);
  if (s.MOPCION == " " && s.MPASA == "-")
    for (int i = 1; i <= def.amounts; ++i) {
      const auto k = static_cast<std::size_t>(i);
      w.A_SUM[k] += w.A_ELEMENTO[k] - w.A_ELEANTE[k];
    }
  if (def.next_page && w.MREGISELE > 0) {
    s.MPASA = "+";
    s.areas.area(kAreaRenta).go_to(static_cast<std::uint32_t>(w.MREGISELE));
    run_section_screen(s, w, def.next_page());
    return;
  }
  show_summary(s, w, def);
}

}  // namespace app::income

// Writes every figure the tax calculation leaves in the Session, for every
// family of the synthetic office of calc_office.hpp and every member who files,
// as text: one line per array slot and per result variable. Two builds of the
// program that calculate alike write the same text, so a change meant to keep
// the calculation as it is can be checked by diffing the output of the build
// before it and after it.
//
// Per family: the joint income-tax return over MMENUDECLA (F_ZULCALRE, then
// F_CALCUDED with the plan reductions as calculated); then per member who
// files, the member's own income-tax return (the same two calls on its digit
// alone) and its wealth tax (F_ZULCALPA, then F_PATINGRE). After each return
// every slot of the result arrays, of the per-member arrays, and the result
// variables and flags are written.
//
// Usage: quirmeda_calc_dump OUTPUT-FILE (the office of $QUIRMEDA_CALC_FAMILIES /
// $QUIRMEDA_CALC_ITEMS, the full one by default, made when missing). The last
// line counts the families, members and slots written.
#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/calc/calculation.hpp"
#include "app/shell/session.hpp"
#include "app/shell/tables.hpp"
#include "calc_office.hpp"
#include "console/console.hpp"
#include "console/scripted_backend.hpp"
#include "xbase/cp850/cp850.hpp"
#include "xbase/num/decimal.hpp"

namespace {

struct Counts {
  long families = 0;
  long members = 0;
  long slots = 0;
};

class Dump {
 public:
  explicit Dump(std::ofstream& out) : out_(out) {}

  void number(std::string_view name, const xb::Decimal& v) {
    out_ << name << ' ' << v.to_string() << '/' << v.scale() << '\n';
    ++counts.slots;
  }
  void text(std::string_view name, const std::string& v) {
    out_ << name << " \"" << v << "\"\n";
    ++counts.slots;
  }
  void slots(std::string_view name, const std::vector<xb::Decimal>& a) {
    out_ << name << " size " << a.size() << '\n';
    for (std::size_t i = 0; i < a.size(); ++i) number(std::string(name) + '[' + std::to_string(i) + ']', a[i]);
  }
  void heading(const std::string& line) { out_ << "== " << line << '\n'; }

  void session(const app::Session& s) {
    slots("A_LIQUI", s.A_LIQUI);
    slots("A_LIQUIPAT", s.A_LIQUIPAT);
    slots("A_FAMI", s.A_FAMI);
    slots("A_APARTADO", s.A_APARTADO);
    slots("A_CLAVE", s.A_CLAVE);
    slots("A_PAGINA", s.A_PAGINA);
    slots("A_PAGINAPA", s.A_PAGINAPA);
    slots("A_DED_SDO", s.A_DED_SDO);
    slots("A_DED_APL", s.A_DED_APL);
    slots("A_OD_BASE", s.A_OD_BASE);
    slots("A_DC", s.A_DC);
    slots("A_TRA_REG", s.A_TRA_REG);
    slots("A_PRO", s.A_PRO);
    slots("A_EMP", s.A_EMP);
    slots("A_PLAN", s.A_PLAN);
    slots("A_DEDU", s.A_DEDU);
    const std::vector<xb::Decimal>* plans[] = {&s.A_PLAN0, &s.A_PLAN1, &s.A_PLAN2, &s.A_PLAN3,
                                               &s.A_PLAN4, &s.A_PLAN5, &s.A_PLAN6, &s.A_PLAN7,
                                               &s.A_PLAN8, &s.A_PLAN9, &s.A_PLAND};
    const char* plan_names[] = {"A_PLAN0", "A_PLAN1", "A_PLAN2", "A_PLAN3", "A_PLAN4", "A_PLAN5",
                                "A_PLAN6", "A_PLAN7", "A_PLAN8", "A_PLAN9", "A_PLAND"};
    for (std::size_t i = 0; i < std::size(plans); ++i) slots(plan_names[i], *plans[i]);
    const std::pair<const char*, const xb::Decimal*> vars[] = {
        {"MTIPMEDA", &s.MTIPMEDA},     {"MTIPMEDB", &s.MTIPMEDB},     {"MTIPMEDC", &s.MTIPMEDC},
        {"MTOTBIE", &s.MTOTBIE},       {"MBASIMP", &s.MBASIMP},       {"MDEDGEN", &s.MDEDGEN},
        {"MBASLIQ", &s.MBASLIQ},       {"MCUOINT", &s.MCUOINT},       {"MCUOEXT", &s.MCUOEXT},
        {"MPOREXT", &s.MPOREXT},       {"MDEDEXT", &s.MDEDEXT},       {"MBASCEU", &s.MBASCEU},
        {"MPORCEU", &s.MPORCEU},       {"MDEDCEU", &s.MDEDCEU},       {"MDEDLIM", &s.MDEDLIM},
        {"MDEDEFE", &s.MDEDEFE},       {"MCUOEFE", &s.MCUOEFE},       {"MCUOIRP", &s.MCUOIRP},
        {"MPARINT", &s.MPARINT},       {"MSUMCUO", &s.MSUMCUO},       {"MLIMIRP", &s.MLIMIRP},
        {"MDEDEXC", &s.MDEDEXC},       {"MCUOING", &s.MCUOING},       {"MTIPMED", &s.MTIPMED},
        {"MPATGENER", &s.MPATGENER},   {"MPATDIVIR", &s.MPATDIVIR},   {"MCUOMIN", &s.MCUOMIN},
        {"MBIENCAT", &s.MBIENCAT},     {"MBIENVAL", &s.MBIENVAL},     {"MBIENEXTR", &s.MBIENEXTR},
        {"MBASAHORRO", &s.MBASAHORRO}, {"MCUOAHORRO", &s.MCUOAHORRO}, {"MCUOBONIF", &s.MCUOBONIF},
        {"MSUMVIVHAB", &s.MSUMVIVHAB}, {"MSUMVIVEXE", &s.MSUMVIVEXE}, {"MPART", &s.MPART},
        {"MCATALAN", &s.MCATALAN},     {"MCOMUNIDAD", &s.MCOMUNIDAD}, {"MCONYUCOM", &s.MCONYUCOM},
        {"MPATOBLBIE", &s.MPATOBLBIE}, {"MPATDEDGEN", &s.MPATDEDGEN},
    };
    for (const auto& [name, v] : vars) number(name, *v);
    text("MCLADEC", s.MCLADEC);
    text("MOBLDEC", s.MOBLDEC);
    text("MDECLAEXT", s.MDECLAEXT);
  }

  Counts counts;

 private:
  std::ofstream& out_;
};

void income_return(app::Session& s, Dump& d, const bench::OfficeFamily& f, const std::string& digits, bool joint) {
  make_current(s, f);
  const bool calculated = app::calc::F_ZULCALRE(s, digits);
  app::calc::F_CALCUDED(s, digits, app::kAreaRenta, app::calc::PlanSource::kCalculated, joint);
  d.heading("family " + std::to_string(f.number) + " income " + digits + (calculated ? " calculated" : " not calculated"));
  d.session(s);
}

void wealth_return(app::Session& s, Dump& d, const bench::OfficeFamily& f, const std::string& person) {
  make_current(s, f);
  const bool base = app::calc::F_ZULCALPA(s, person);
  const bool to_pay = app::calc::F_PATINGRE(s, person);
  d.heading("family " + std::to_string(f.number) + " wealth " + person + (base ? " +" : " -") + (to_pay ? "+" : "-"));
  d.session(s);
}

int run(const std::string& output) {
  const std::string dir = bench::calc_office_dir();
  bench::ensure_calc_office(dir, bench::calc_office_size_from_env());
  con::ScriptedBackend backend;
  con::Console console{backend};
  app::Session s(console, dir);
  const app::OpenResult opened = app::open_tables(s.dir, s.areas);
  if (!opened.ok)
    throw std::runtime_error("the office does not open: " + xb::cp850::to_utf8(opened.message) + " (" +
                             opened.detail + ")");
  const std::vector<bench::OfficeFamily> families = bench::office_families(s.areas.area(app::kAreaLista));
  std::ofstream out(output, std::ios::binary);
  Dump d(out);
  for (const bench::OfficeFamily& f : families) {
    const std::string digits = f.digits();
    if (digits.empty()) continue;
    ++d.counts.families;
    income_return(s, d, f, digits, /*joint=*/true);
    for (const char p : digits) {
      const std::string person(1, p);
      ++d.counts.members;
      income_return(s, d, f, person, /*joint=*/false);
      wealth_return(s, d, f, person);
    }
  }
  s.areas.close_all();
  out << "families " << d.counts.families << " members " << d.counts.members << " slots " << d.counts.slots << '\n';
  out.close();
  if (!out) throw std::runtime_error("cannot write " + output);
  std::printf("families %ld members %ld slots %ld\n", d.counts.families, d.counts.members, d.counts.slots);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT-FILE\n", argv[0]);
    return 2;
  }
  try {
    return run(argv[1]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}

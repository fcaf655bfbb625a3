// The 2015 income and wealth scales as constexpr bracket tables, one per
// community that has its own, the lookups that choose a table by community code
// and apply it to a base, and check_scales(), which finds brackets that do not
// follow on from one another.
#include "app/calc/scales.hpp"

#include <string>

namespace app::calc {

using xb::Decimal;
using namespace xb::literals;

namespace {

// The upper bound of the last bracket of an income scale.
constexpr std::nullopt_t kAbove = std::nullopt;

// ---- Income tax: general scales (2015) ---------------------------------------------------
// Columns: base up to, quota at the lower bound, lower bound, rate.

// State scale; also the regional scale of Cantabria (6).
constexpr IncomeBracket kState[] = {
    {"12450.00"_dec, "0.00"_dec, "0.00"_dec, "0.09500"_dec},
    {"20200.00"_dec, "1182.75"_dec, "12450.00"_dec, "0.12000"_dec},
    {"34000.00"_dec, "2112.75"_dec, "20200.00"_dec, "0.15000"_dec},
    {"60000.00"_dec, "4182.75"_dec, "34000.00"_dec, "0.18500"_dec},
    {kAbove, "8992.75"_dec, "60000.00"_dec, "0.22500"_dec},
};

// 1 Andalucía.
constexpr IncomeBracket kAndalucia[] = {
    {"17707.20"_dec, "0.00"_dec, "0.00"_dec, "0.12000"_dec},
    {"33007.20"_dec, "2124.86"_dec, "17707.20"_dec, "0.14000"_dec},
    {"53407.20"_dec, "4266.86"_dec, "33007.20"_dec, "0.18500"_dec},
    {"60000.00"_dec, "8040.86"_dec, "53407.20"_dec, "0.21500"_dec},
    {"120000.00"_dec, "9458.31"_dec, "60000.00"_dec, "0.23500"_dec},
    {kAbove, "23558.31"_dec, "120000.00"_dec, "0.25500"_dec},
};

// 2 Aragón.
constexpr IncomeBracket kAragon[] = {
    {"12450.00"_dec, "0.00"_dec, "0.00"_dec, "0.10000"_dec},
    {"20200.00"_dec, "1245.00"_dec, "12450.00"_dec, "0.12500"_dec},
    {"34000.00"_dec, "2213.75"_dec, "20200.00"_dec, "0.15500"_dec},
    {"60000.00"_dec, "4352.75"_dec, "34000.00"_dec, "0.19000"_dec},
    {kAbove, "9292.75"_dec, "60000.00"_dec, "0.21500"_dec},
};

// 3 Asturias. The quota at 70000.00 is 11359.32 as published, a cent above the
// run of the 21.5 % bracket (11359.31).
constexpr IncomeBracket kAsturias[] = {
    {"12450.00"_dec, "0.00"_dec, "0.00"_dec, "0.10000"_dec},
    {"17707.20"_dec, "1245.00"_dec, "12450.00"_dec, "0.12000"_dec},
    {"33007.20"_dec, "1875.86"_dec, "17707.20"_dec, "0.14000"_dec},
    {"53407.20"_dec, "4017.86"_dec, "33007.20"_dec, "0.18500"_dec},
    {"70000.00"_dec, "7791.86"_dec, "53407.20"_dec, "0.21500"_dec},
    {"90000.00"_dec, "11359.32"_dec, "70000.00"_dec, "0.22500"_dec},
    {"175000.00"_dec, "15859.32"_dec, "90000.00"_dec, "0.25000"_dec},
    {kAbove, "37109.32"_dec, "175000.00"_dec, "0.25500"_dec},
};

// 4 Illes Balears.
constexpr IncomeBracket kIllesBalears[] = {
    {"10000.00"_dec, "0.00"_dec, "0.00"_dec, "0.09500"_dec},
    {"18000.00"_dec, "950.00"_dec, "10000.00"_dec, "0.11750"_dec},
    {"30000.00"_dec, "1890.00"_dec, "18000.00"_dec, "0.14750"_dec},
    {"48000.00"_dec, "3660.00"_dec, "30000.00"_dec, "0.17750"_dec},
    {"70000.00"_dec, "6855.00"_dec, "48000.00"_dec, "0.19250"_dec},
    {"90000.00"_dec, "11090.00"_dec, "70000.00"_dec, "0.22000"_dec},
    {"120000.00"_dec, "15490.00"_dec, "90000.00"_dec, "0.23000"_dec},
    {"175000.00"_dec, "22390.00"_dec, "120000.00"_dec, "0.24000"_dec},
    {kAbove, "35590.00"_dec, "175000.00"_dec, "0.25000"_dec},
};

// 5 Canarias: its bounds lie a cent above the usual ones (12450.01, not 12450.00).
constexpr IncomeBracket kCanarias[] = {
    {"12450.01"_dec, "0.00"_dec, "0.00"_dec, "0.09500"_dec},
    {"17707.21"_dec, "1182.75"_dec, "12450.01"_dec, "0.12000"_dec},
    {"33007.21"_dec, "1813.61"_dec, "17707.21"_dec, "0.14000"_dec},
    {"53407.21"_dec, "3955.61"_dec, "33007.21"_dec, "0.18500"_dec},
    {"90000.01"_dec, "7729.61"_dec, "53407.21"_dec, "0.23500"_dec},
    {kAbove, "16328.92"_dec, "90000.01"_dec, "0.24000"_dec},
};

// 7 Castilla-La Mancha.
constexpr IncomeBracket kCastillaLaMancha[] = {
    {"12450.00"_dec, "0.00"_dec, "0.00"_dec, "0.09500"_dec},
    {"20200.00"_dec, "1182.75"_dec, "12450.00"_dec, "0.12000"_dec},
    {"35200.00"_dec, "2112.75"_dec, "20200.00"_dec, "0.15000"_dec},
    {"60000.00"_dec, "4362.75"_dec, "35200.00"_dec, "0.18500"_dec},
    {kAbove, "8950.75"_dec, "60000.00"_dec, "0.22500"_dec},
};

// 8 Castilla y León.
constexpr IncomeBracket kCastillaLeon[] = {
    {"12450.00"_dec, "0.00"_dec, "0.00"_dec, "0.10000"_dec},
    {"17707.20"_dec, "1245.00"_dec, "12450.00"_dec, "0.12000"_dec},
    {"33007.20"_dec, "1875.86"_dec, "17707.20"_dec, "0.14000"_dec},
    {"53407.20"_dec, "4017.86"_dec, "33007.20"_dec, "0.18500"_dec},
    {kAbove, "7791.86"_dec, "53407.20"_dec, "0.21500"_dec},
};

// 9 Cataluña.
constexpr IncomeBracket kCatalunya[] = {
    {"17707.20"_dec, "0.00"_dec, "0.00"_dec, "0.12000"_dec},
    {"33007.20"_dec, "2124.86"_dec, "17707.20"_dec, "0.14000"_dec},
    {"53407.20"_dec, "4266.86"_dec, "33007.20"_dec, "0.18500"_dec},
    {"120000.20"_dec, "8040.86"_dec, "53407.20"_dec, "0.21500"_dec},
    {"175000.20"_dec, "22358.36"_dec, "120000.20"_dec, "0.23500"_dec},
    {kAbove, "35283.36"_dec, "175000.20"_dec, "0.25500"_dec},
};

// 10 Extremadura.
constexpr IncomeBracket kExtremadura[] = {
    {"12450.00"_dec, "0.00"_dec, "0.00"_dec, "0.10500"_dec},
    {"20200.00"_dec, "1307.25"_dec, "12450.00"_dec, "0.12500"_dec},
    {"24200.00"_dec, "2276.00"_dec, "20200.00"_dec, "0.15500"_dec},
    {"35200.00"_dec, "2896.00"_dec, "24200.00"_dec, "0.16500"_dec},
    {"60000.00"_dec, "4711.00"_dec, "35200.00"_dec, "0.20500"_dec},
    {"80200.00"_dec, "9795.00"_dec, "60000.00"_dec, "0.23500"_dec},
    {"99200.00"_dec, "14542.00"_dec, "80200.00"_dec, "0.24000"_dec},
    {"120200.00"_dec, "19102.00"_dec, "99200.00"_dec, "0.24500"_dec},
    {kAbove, "24247.00"_dec, "120200.00"_dec, "0.25000"_dec},
};

// 11 Galicia. The first bracket is held at 12 %, the rate that the quotas at the
// later lower bounds carry (2124.86 is 12 % of 17707.20), so the scale runs on
// without a step at 17707.20. The press of the time reports the Xunta lowering
// this band from 12 % to 11.5 % in its 2014 budget and keeping 11.5 % for 2015:
//   "Feijóo apuesta por bajar impuestos", elEconomista.es, October 2013,
//   https://www.eleconomista.es/seleccion-ee/noticias/5228740/10/13/Feijoo-apuesta-por-bajar-impuestos.html
//   La Opinión A Coruña, economy, 30 October 2014,
//   http://www.laopinioncoruna.es/economia/2014/10/30/irpf-autonomico-vez-desigual/893816.html
// while the savings announced for 2016 put the 2015 regional quota on a base of
// 17707 euros at about 2124, the quota held here at that bound ("La rebaja del
// IRPF supondrá un ahorro de entre 249 y 380 euros por declarante en 2016",
// 20minutos.es, https://www.20minutos.es/noticia/2582995/0/rebaja-irpf-supondra-ahorro-entre-249-380-euros-por-declarante-2016/).
// No published table of the 2015 Galician scale was found to settle the first
// rate; at 11.5 % the quota on 17707.20 would be 2036.33, 88.53 below the next
// bracket's quota.
constexpr IncomeBracket kGalicia[] = {
    {"17707.20"_dec, "0.00"_dec, "0.00"_dec, "0.12000"_dec},
    {"33007.20"_dec, "2124.86"_dec, "17707.20"_dec, "0.14000"_dec},
    {"53407.20"_dec, "4266.86"_dec, "33007.20"_dec, "0.18500"_dec},
    {kAbove, "8040.86"_dec, "53407.20"_dec, "0.21500"_dec},
};

// 12 Madrid.
constexpr IncomeBracket kMadrid[] = {
    {"12450.00"_dec, "0.00"_dec, "0.00"_dec, "0.09500"_dec},
    {"17707.20"_dec, "1182.75"_dec, "12450.00"_dec, "0.11200"_dec},
    {"33007.20"_dec, "1771.56"_dec, "17707.20"_dec, "0.13300"_dec},
    {"53407.20"_dec, "3806.46"_dec, "33007.20"_dec, "0.17900"_dec},
    {kAbove, "7458.06"_dec, "53407.20"_dec, "0.21000"_dec},
};

// 13 Región de Murcia; also Ceuta (18), Melilla (19) and non-residents (20).
constexpr IncomeBracket kMurcia[] = {
    {"12450.00"_dec, "0.00"_dec, "0.00"_dec, "0.10000"_dec},
    {"20200.00"_dec, "1245.00"_dec, "12450.00"_dec, "0.12500"_dec},
    {"34000.00"_dec, "2213.75"_dec, "20200.00"_dec, "0.15500"_dec},
    {"60000.00"_dec, "4352.75"_dec, "34000.00"_dec, "0.19500"_dec},
    {kAbove, "9422.75"_dec, "60000.00"_dec, "0.23500"_dec},
};

// 16 La Rioja.
constexpr IncomeBracket kLaRioja[] = {
    {"12450.00"_dec, "0.00"_dec, "0.00"_dec, "0.09500"_dec},
    {"20200.00"_dec, "1182.75"_dec, "12450.00"_dec, "0.12500"_dec},
    {"34000.00"_dec, "2151.50"_dec, "20200.00"_dec, "0.15500"_dec},
    {"60000.00"_dec, "4290.50"_dec, "34000.00"_dec, "0.19500"_dec},
    {kAbove, "9360.50"_dec, "60000.00"_dec, "0.23500"_dec},
};

// 17 Comunitat Valenciana.
constexpr IncomeBracket kValenciana[] = {
    {"17707.20"_dec, "0.00"_dec, "0.00"_dec, "0.11900"_dec},
    {"33007.20"_dec, "2107.16"_dec, "17707.20"_dec, "0.13920"_dec},
    {"53407.20"_dec, "4236.92"_dec, "33007.20"_dec, "0.18450"_dec},
    {"120000.20"_dec, "8000.72"_dec, "53407.20"_dec, "0.21480"_dec},
    {"175000.20"_dec, "22304.90"_dec, "120000.20"_dec, "0.22480"_dec},
    {kAbove, "34668.90"_dec, "175000.20"_dec, "0.23480"_dec},
};

// 21 Change of residence.
constexpr IncomeBracket kChangeOfResidence[] = {
    {"600000.00"_dec, "0.00"_dec, "0.00"_dec, "0.24000"_dec},
    {kAbove, "144000.00"_dec, "600000.00"_dec, "0.47000"_dec},
};

// ---- Income tax: savings scales ------------------------------------------------------

constexpr IncomeBracket kStateSavings[] = {
    {"6000.00"_dec, "0.00"_dec, "0.00"_dec, "0.09500"_dec},
    {"50000.00"_dec, "570.00"_dec, "6000.00"_dec, "0.10500"_dec},
    {kAbove, "5190.00"_dec, "50000.00"_dec, "0.11500"_dec},
};

// Codes 20 and 21: the state savings scale that carries the regional part too.
constexpr IncomeBracket kStateSavingsWhole[] = {
    {"6000.00"_dec, "0.00"_dec, "0.00"_dec, "0.19500"_dec},
    {"50000.00"_dec, "1170.00"_dec, "6000.00"_dec, "0.21500"_dec},
    {kAbove, "10630.00"_dec, "50000.00"_dec, "0.23500"_dec},
};

constexpr IncomeBracket kRegionalSavings[] = {
    {"6000.00"_dec, "0.00"_dec, "0.00"_dec, "0.10000"_dec},
    {"50000.00"_dec, "600.00"_dec, "6000.00"_dec, "0.11000"_dec},
    {kAbove, "5440.00"_dec, "50000.00"_dec, "0.12000"_dec},
};

// ---- Wealth tax (accrued 31 December 2015) ---------------------------------------------
// Columns: from base, quota at that base, rate on the rest in percent.

constexpr WealthBracket kWealthGeneral[] = {
    {"0.00"_dec, "0.00"_dec, "0.20"_dec},
    {"167129.45"_dec, "334.26"_dec, "0.30"_dec},
    {"334252.88"_dec, "835.63"_dec, "0.50"_dec},
    {"668499.75"_dec, "2506.86"_dec, "0.90"_dec},
    {"1336999.51"_dec, "8523.36"_dec, "1.30"_dec},
    {"2673999.01"_dec, "25904.35"_dec, "1.70"_dec},
    {"5347998.03"_dec, "71362.33"_dec, "2.10"_dec},
    {"10695996.06"_dec, "183670.29"_dec, "2.50"_dec},
};

// 1 Andalucía.
constexpr WealthBracket kWealthAndalucia[] = {
    {"0.00"_dec, "0.00"_dec, "0.24"_dec},
    {"167129.45"_dec, "401.11"_dec, "0.36"_dec},
    {"334252.88"_dec, "1002.75"_dec, "0.61"_dec},
    {"668499.75"_dec, "3041.66"_dec, "1.09"_dec},
    {"1336999.51"_dec, "10328.31"_dec, "1.57"_dec},
    {"2673999.01"_dec, "31319.20"_dec, "2.06"_dec},
    {"5347998.03"_dec, "86403.58"_dec, "2.54"_dec},
    {"10695996.06"_dec, "222242.73"_dec, "3.03"_dec},
};

// 3 Asturias.
constexpr WealthBracket kWealthAsturias[] = {
    {"0.00"_dec, "0.00"_dec, "0.22"_dec},
    {"167129.45"_dec, "367.68"_dec, "0.33"_dec},
    {"334252.88"_dec, "919.19"_dec, "0.56"_dec},
    {"668499.75"_dec, "2790.97"_dec, "1.02"_dec},
    {"1336999.51"_dec, "9609.67"_dec, "1.48"_dec},
    {"2673999.01"_dec, "29397.26"_dec, "1.97"_dec},
    {"5347998.03"_dec, "82075.05"_dec, "2.48"_dec},
    {"10695996.06"_dec, "214705.40"_dec, "3.00"_dec},
};

// 4 Illes Balears, as published for the tax accrued on 31 December 2015:
//   "Impuesto de Patrimonio", Foz Assessors,
//   https://fozassessors.com/informaciones/impuesto-de-patrimonio/
//   (date of effect: "Impost sobre el Patrimoni", Agència Tributària de les
//   Illes Balears, http://www.atib.es/TA/contenido.aspx?Id=9856).
// The 1.24 % bracket runs over 654869.76, to 1336739.51; its quotas 11649.06
// and 36543.30 follow from that bound (1363739.51, as the bound is sometimes
// written, would make the quota drop by 334.79 there).
constexpr WealthBracket kWealthIllesBalears[] = {
    {"0.00"_dec, "0.00"_dec, "0.28"_dec},
    {"170472.04"_dec, "477.32"_dec, "0.41"_dec},
    {"340937.94"_dec, "1176.23"_dec, "0.69"_dec},
    {"681869.75"_dec, "3528.67"_dec, "1.24"_dec},
    {"1336739.51"_dec, "11649.06"_dec, "1.79"_dec},  // published scale (above)
    {"2727479.00"_dec, "36543.30"_dec, "2.35"_dec},
    {"5454958.00"_dec, "100639.06"_dec, "2.90"_dec},
    {"10909915.99"_dec, "258832.84"_dec, "3.45"_dec},
};

// 9 Cataluña.
constexpr WealthBracket kWealthCatalunya[] = {
    {"0.00"_dec, "0.00"_dec, "0.210"_dec},
    {"167129.45"_dec, "350.97"_dec, "0.315"_dec},
    {"334252.88"_dec, "877.41"_dec, "0.525"_dec},
    {"668499.75"_dec, "2632.21"_dec, "0.945"_dec},
    {"1336999.51"_dec, "8949.54"_dec, "1.365"_dec},
    {"2673999.01"_dec, "27199.58"_dec, "1.785"_dec},
    {"5347998.03"_dec, "74930.46"_dec, "2.205"_dec},
    {"10695996.06"_dec, "192853.82"_dec, "2.750"_dec},
};

// 10 Extremadura.
constexpr WealthBracket kWealthExtremadura[] = {
    {"0.00"_dec, "0.00"_dec, "0.30"_dec},
    {"167129.45"_dec, "501.39"_dec, "0.45"_dec},
    {"334252.88"_dec, "1253.44"_dec, "0.75"_dec},
    {"668499.75"_dec, "3760.30"_dec, "1.35"_dec},
    {"1336999.51"_dec, "12785.04"_dec, "1.95"_dec},
    {"2673999.01"_dec, "38856.53"_dec, "2.55"_dec},
    {"5347998.03"_dec, "107043.51"_dec, "3.15"_dec},
    {"10695996.06"_dec, "275505.45"_dec, "3.75"_dec},
};

// Every regional general scale by community code, for the lookup and the check.
struct RegionalEntry {
  int community;
  IncomeScale scale;
};
const RegionalEntry kRegional[] = {
    {1, kAndalucia},       {2, kAragon},         {3, kAsturias},      {4, kIllesBalears},
    {5, kCanarias},        {6, kState},          {7, kCastillaLaMancha}, {8, kCastillaLeon},
    {9, kCatalunya},       {10, kExtremadura},   {11, kGalicia},      {12, kMadrid},
    {13, kMurcia},         {16, kLaRioja},       {17, kValenciana},   {18, kMurcia},
    {19, kMurcia},         {20, kMurcia},        {21, kChangeOfResidence},
};

struct WealthEntry {
  int community;
  WealthScale scale;
};
const WealthEntry kWealthOwn[] = {
    {1, kWealthAndalucia}, {3, kWealthAsturias},   {4, kWealthIllesBalears},
    {9, kWealthCatalunya}, {10, kWealthExtremadura},
};

bool is_whole_savings_code(int community) { return community == 20 || community == 21; }

void check_income(const std::string& name, IncomeScale scale, std::vector<std::string>& out) {
  const auto problem = [&](std::size_t row, const std::string& what) {
    out.push_back(name + ", bracket " + std::to_string(row + 1) + ": " + what);
  };
  if (scale.empty()) {
    out.push_back(name + ": no brackets");
    return;
  }
  if (scale[0].floor != Decimal(0) || scale[0].floor_quota != Decimal(0)) {
    problem(0, "does not start at 0 with quota 0");
  }
  for (std::size_t i = 0; i < scale.size(); ++i) {
    const IncomeBracket& b = scale[i];
    const bool last = i + 1 == scale.size();
    if (b.up_to.has_value() == last) problem(i, last ? "the last bracket has an upper bound" : "open before the last");
    if (b.up_to && *b.up_to <= b.floor) problem(i, "upper bound not above the lower bound");
    if (b.rate <= Decimal(0) || b.rate >= Decimal(1) || b.rate.round(5) != b.rate) {
      problem(i, "rate not a fraction between 0 and 1 with at most 5 decimals");
    }
    if (i == 0) continue;
    const IncomeBracket& prev = scale[i - 1];
    if (!prev.up_to || *prev.up_to != b.floor) problem(i, "lower bound is not the previous upper bound");
    if (b.floor_quota <= prev.floor_quota) problem(i, "quota at the lower bound not above the previous one");
    if (prev.up_to) {
      const Decimal run = prev.floor_quota + ((*prev.up_to - prev.floor) * prev.rate).round(2);
      if ((run - b.floor_quota).abs() > "0.01"_dec) {
        problem(i, "quota at the lower bound " + b.floor_quota.to_string() + " is not the previous bracket's " +
                       run.to_string());
      }
    }
  }
}

void check_wealth(const std::string& name, WealthScale scale, std::vector<std::string>& out) {
  if (scale.empty()) {
    out.push_back(name + ": no brackets");
    return;
  }
  if (scale[0].from != Decimal(0) || scale[0].quota != Decimal(0)) {
    out.push_back(name + ": does not start at 0 with quota 0");
  }
  for (std::size_t i = 0; i < scale.size(); ++i) {
    const std::string where = name + ", bracket " + std::to_string(i + 1) + ": ";
    if (scale[i].rate_percent <= Decimal(0) || scale[i].rate_percent >= Decimal(100)) {
      out.push_back(where + "rate not between 0 and 100 %");
    }
    if (i == 0) continue;
    if (scale[i].from <= scale[i - 1].from) out.push_back(where + "lower bound not above the previous one");
    if (scale[i].quota <= scale[i - 1].quota) out.push_back(where + "quota not above the previous one");
    if (scale[i].rate_percent <= scale[i - 1].rate_percent) out.push_back(where + "rate not above the previous one");
  }
}

}  // namespace

// ---- Income tax ----------------------------------------------------------------------

IncomeQuota apply_income_scale(IncomeScale scale, const Decimal& base) {
  if (base <= Decimal(0) || scale.empty()) return {};
  const IncomeBracket* bracket = &scale.back();
  for (const IncomeBracket& b : scale) {
    if (!b.up_to || *b.up_to >= base) {
      bracket = &b;
      break;
    }
  }
  return {bracket->floor_quota + ((base - bracket->floor) * bracket->rate).round(2), bracket->floor_quota,
          bracket->floor, bracket->rate};
}

IncomeScale state_scale() { return kState; }

std::optional<IncomeScale> regional_scale(int community) {
  for (const RegionalEntry& e : kRegional) {
    if (e.community == community) return e.scale;
  }
  return std::nullopt;
}

IncomeScale state_savings_scale(int community) {
  return is_whole_savings_code(community) ? IncomeScale(kStateSavingsWhole) : IncomeScale(kStateSavings);
}

std::optional<IncomeScale> regional_savings_scale(int community) {
  if (is_whole_savings_code(community)) return std::nullopt;
  return IncomeScale(kRegionalSavings);
}

// ---- Wealth tax ----------------------------------------------------------------------

WealthQuota apply_wealth_scale(WealthScale scale, const Decimal& base) {
  const WealthBracket* bracket = nullptr;
  for (const WealthBracket& b : scale) {
    if (base >= b.from) bracket = &b;
  }
  if (bracket == nullptr) return {};
  WealthQuota q;
  q.floor = bracket->from;
  q.floor_quota = bracket->quota;
  q.rest = base - bracket->from;
  q.rate_percent = bracket->rate_percent;
  q.rest_quota = (q.rest * bracket->rate_percent / Decimal(100)).round(2);
  q.quota = q.floor_quota + q.rest_quota;
  return q;
}

WealthScale wealth_scale(int community) {
  for (const WealthEntry& e : kWealthOwn) {
    if (e.community == community) return e.scale;
  }
  return kWealthGeneral;
}

Decimal wealth_full_quota(WealthScale scale, const Decimal& liquidable_base, const Decimal& rate_only_assets) {
  if (rate_only_assets <= Decimal(0)) return apply_wealth_scale(scale, liquidable_base).quota;
  const Decimal x = liquidable_base + rate_only_assets;
  if (x <= Decimal(0)) return Decimal(0);
  const Decimal quota = apply_wealth_scale(scale, x).quota;
  const Decimal average = (quota * Decimal(10000) / x).trunc(0) / Decimal(10000);
  return (liquidable_base * average).round(2);
}

// ---- Checking the tables -------------------------------------------------------------

std::vector<std::string> check_scales() {
  std::vector<std::string> out;
  check_income("state scale", kState, out);
  for (const RegionalEntry& e : kRegional) {
    check_income("regional scale " + std::to_string(e.community), e.scale, out);
  }
  check_income("state savings scale", kStateSavings, out);
  check_income("state savings scale of codes 20 and 21", kStateSavingsWhole, out);
  check_income("regional savings scale", kRegionalSavings, out);
  check_wealth("general wealth scale", kWealthGeneral, out);
  for (const WealthEntry& e : kWealthOwn) {
    check_wealth("wealth scale " + std::to_string(e.community), e.scale, out);
  }
  return out;
}

}  // namespace app::calc

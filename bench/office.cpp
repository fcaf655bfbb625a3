/*
 * Builds the benchmarks' synthetic item table and hands out its paths. generate draws every record
 * from a fixed-seed generator, writes them as fixed-width text lines in chunks of 50,000 to a
 * scratch file, appends each chunk to the table through append_sdf, and finally writes the size
 * tag. ensure_office compares that tag and the table's presence to decide whether to generate,
 * then opens the table shared with the three orders from item_orders.
 */
#include "office.hpp"

#include <sys/resource.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "xbase/dbf/files.hpp"
#include "xbase/dbf/table.hpp"

namespace bench {

namespace {

// The income sections as stored, with the number of amounts each uses.
struct Section {
  const char* code;
  int amounts;
};
// The position of a section in this array is the `s` that generate uses to index next_item, so
// reordering it changes the generated item numbers.
constexpr std::array<Section, 26> kSections = {{
    {"A ", 18}, {"C1", 25}, {"C2", 25}, {"B ", 23}, {"D1", 31}, {"D2", 31}, {"D4", 31},
    {"D5", 31}, {"D6", 30}, {"E2", 13}, {"E3", 13}, {"E4", 13}, {"E5", 13}, {"F2", 29},
    {"F3", 29}, {"F4", 29}, {"F5", 29}, {"J1", 11}, {"J2", 5},  {"J3", 5},  {"J4", 18},
    {"M4", 45}, {"M5", 30}, {"OD", 30}, {"DC", 30}, {"DA", 30},
}};
constexpr std::array<const char*, 12> kClasses = {"A ", "B ", "C1", "D ", "E1", "F1",
                                                  "F2", "G ", "H ", "I ", "DE", "BA"};
constexpr std::array<const char*, 16> kNames = {
    "BANCO",   "SEGUROS", "INMOBILIARIA", "CAJA",    "HERMANOS", "ASESORIA", "TALLERES", "COMERCIAL",
    "GARCIA",  "MARTINEZ", "LOPEZ",       "SANCHEZ", "PEREZ",    "GOMEZ",    "FERNANDEZ", "RUIZ"};
constexpr int kAmountWidth = 13;

// generate writes each line's fields in this order and at these widths (3+1+2+3+2+70, then 13 per
// amount), so the two must change together.
std::vector<xb::FieldDesc> item_fields() {
  std::vector<xb::FieldDesc> f = {
      {"RENTANUM", 'N', 3, 0},  {"DECLANUM", 'N', 1, 0}, {"APARTADO", 'C', 2, 0},
      {"ELEMENTO", 'N', 3, 0},  {"CLAVE", 'C', 2, 0},    {"TEXTO", 'C', 70, 0},
      {"VALOR", 'N', kAmountWidth, 2}, {"VALORANT", 'N', kAmountWidth, 2},
      {"RESERVA1", 'C', 10, 0}, {"RESERVA2", 'N', kAmountWidth, 2}};
  for (int n = 1; n <= 45; ++n) f.push_back({"VALOR" + std::to_string(n), 'N', kAmountWidth, 2});
  return f;
}

void put_amount(std::string& line, long long cents) {
  char buf[32];
  // Width 10 for the whole part, then the point and two digits, 13 characters in all: 123456 cents
  // gives "      1234.56".
  std::snprintf(buf, sizeof buf, "%*lld.%02lld", kAmountWidth - 3, cents / 100, cents % 100);
  line += buf;
}

void put_text(std::string& line, const std::string& text, std::size_t width) {
  line += text.substr(0, width);
  // Cuts or pads to exactly `width`: "AB" at width 5 becomes "AB   ".
  line.append(width - std::min(width, text.size()), ' ');
}

// The tag ends in a newline because ensure_office compares it with the whole text of OFFICE.SIZE.
std::string size_tag(const OfficeSize& size) {
  return std::to_string(size.families) + " families, " + std::to_string(size.items) + " items\n";
}

void generate(const std::string& dir, const OfficeSize& size) {
  const std::string table_path = item_table(dir);
  for (const auto& o : item_orders(dir)) xb::erase_file(o.path);
  xb::Table t = xb::Table::create(table_path, item_fields());
  // A fixed seed, so the same size always yields the same table.
  std::mt19937_64 rng(2015);
  auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
  // Item numbers run per family number, person and section.
  std::vector<int> next_item(1000 * 9 * kSections.size(), 0);
  const std::string chunk_path = dir + "/GENERATE.TXT";
  std::string text;
  std::uint32_t done = 0;
  while (done < size.items) {
    text.clear();
    const std::uint32_t chunk = std::min<std::uint32_t>(50'000, size.items - done);
    for (std::uint32_t i = 0; i < chunk; ++i) {
      // The family number has three digits: the office's families share the numbers 1-998.
      const int family = 1 + static_cast<int>(pick(static_cast<std::size_t>(size.families))) % 998;
      const std::size_t r = pick(10);
      // r=0 gives person 0, r of 1-5 gives 1, r of 6-8 gives 2, and r=9 gives 3 to 8.
      const int person = r < 1 ? 0 : (r < 6 ? 1 : (r < 9 ? 2 : 3 + static_cast<int>(pick(6))));
      // One record in ten has a blank section, item number 0, a class and all 45 amounts zero.
      const bool wealth_only = pick(10) == 0;
      const std::size_t s = pick(kSections.size());
      const Section& sec = kSections[s];
      const bool has_class = wealth_only || pick(4) == 0;
      std::string line;
      line.reserve(720);
      char num[16];
      std::snprintf(num, sizeof num, "%3d%1d", family, person);
      line += num;
      line += wealth_only ? "  " : sec.code;
      int& item_no = next_item[(static_cast<std::size_t>(family) * 9 + static_cast<std::size_t>(person)) *
                                   kSections.size() + s];
      // The per-key counter wraps after 998 back to 1, keeping three digits.
      std::snprintf(num, sizeof num, "%3d", wealth_only ? 0 : (item_no = item_no % 998 + 1));
      line += num;
      line += has_class ? kClasses[pick(kClasses.size())] : "  ";
      put_text(line,
               std::string(kNames[pick(kNames.size())]) + " " + kNames[pick(kNames.size())] + " " +
                   std::to_string(pick(100000)) + " CALLE MAYOR " + std::to_string(1 + pick(200)),
               70);
      put_amount(line, static_cast<long long>(pick(5'000'000)));
      put_amount(line, static_cast<long long>(pick(5'000'000)));
      put_text(line, "", 10);
      put_amount(line, 0);
      for (int n = 1; n <= 45; ++n)
        put_amount(line, n <= sec.amounts && !wealth_only ? static_cast<long long>(pick(2'000'000)) : 0);
      line += "\r\n";
      text += line;
    }
    {
      // The scope closes the stream, so the chunk is complete on disk before append_sdf reads it.
      std::ofstream out(chunk_path, std::ios::binary | std::ios::trunc);
      out << text;
    }
    t.append_sdf(chunk_path);
    done += chunk;
  }
  xb::erase_file(chunk_path);
  t.close();
  std::ofstream(dir + "/OFFICE.SIZE", std::ios::trunc) << size_tag(size);
}

}  // namespace

std::string item_table(const std::string& dir) { return dir + "/RENTA15.DBF"; }

std::vector<xb::OrderSpec> item_orders(const std::string& dir) {
  return {{dir + "/RENTA15.NDX", "str(RENTANUM,3)+str(DECLANUM,1)+APARTADO"},
          {dir + "/IMPRE15.NDX", "str(RENTANUM,3)+APARTADO+str(DECLANUM,1)"},
          {dir + "/PATRI15.NDX", "str(RENTANUM,3)+str(DECLANUM,1)+CLAVE"}};
}

std::uint32_t ensure_office(const std::string& dir, const OfficeSize& size) {
  std::filesystem::create_directories(dir);
  std::stringstream tag;
  tag << std::ifstream(dir + "/OFFICE.SIZE").rdbuf();
  // A missing tag file reads as empty and never matches, so it forces generation just as a
  // different size does.
  if (tag.str() != size_tag(size) || !xb::file_exists(item_table(dir))) {
    std::fprintf(stderr, "generating the synthetic office in %s ...\n", dir.c_str());
    generate(dir, size);
  }
  xb::WorkArea area;
  area.use(item_table(dir), "RENTA15", xb::OpenMode::shared, item_orders(dir));  // builds missing indexes
  return area.record_count();
}

std::string bench_dir() {
  const char* env = std::getenv("QUIRMEDA_BENCH_DIR");
  // An empty variable counts as unset.
  return env != nullptr && *env != '\0' ? std::string(env) : std::string("/tmp/quirmeda-bench");
}

double peak_rss_mb() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  // ru_maxrss is taken as kilobytes here, hence the division by 1024.
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

}  // namespace bench

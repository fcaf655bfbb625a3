// The text viewer: the configured command, or the pager standing in for a
// Windows program.
#include "platform/text_viewer.hpp"

#include <stdlib.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/platform_error.hpp"
#include "platform/text_files.hpp"

namespace plat {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Only `s` is lower-cased, so `suffix` must already be lower case: "NOTEPAD.EXE" ends with ".exe",
// but nothing ends with ".EXE".
bool ends_with_nocase(std::string_view s, std::string_view suffix) {
  if (s.size() < suffix.size()) return false;
  s = s.substr(s.size() - suffix.size());
  for (std::size_t i = 0; i < suffix.size(); ++i) {
    if (lower(s[i]) != suffix[i]) return false;
  }
  return true;
}

// Splits on '/' only, so "a/b/c.txt" gives "c.txt"; a path with no slash comes back whole.
std::string_view base_name(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Code points of the Windows-1252 bytes 80-9F.
constexpr std::array<char32_t, 32> kHigh1252 = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

// Writes at most three bytes, enough for the values below 0x100 and the table entries passed here.
// For example, F1 gives C3 B1.
void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {  // every code point here is below 0x10000
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// A private folder in the temporary folder, removed with its contents.
class ScratchFolder {
 public:
  // Falls back to /tmp when the temporary directory cannot be found. mkdtemp replaces the XXXXXX
  // in place, so on failure path_ stays empty.
  ScratchFolder() {
    std::error_code ec;
    std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
    if (ec) dir = "/tmp";
    std::string name = (dir / "quirmeda-view-XXXXXX").string();
    if (::mkdtemp(name.data()) != nullptr) path_ = name;
  }
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  ~ScratchFolder() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::string& path() const { return path_; }  // "" when none could be made

 private:
  std::string path_;
};

}  // namespace

// Leading blanks are stripped first so the drive-letter test sees the real start of a padded
// setting. The extension test looks at the program word only, so an argument ending in .exe does
// not count.
bool names_windows_program(std::string_view setting) {
  while (!setting.empty() && is_blank(setting.front())) setting.remove_prefix(1);
  if (setting.size() >= 2 && setting[1] == ':' && lower(setting[0]) >= 'a' && lower(setting[0]) <= 'z') return true;
  if (setting.find('\\') != std::string_view::npos) return true;
  const std::vector<std::string> words = split_command(setting);
  if (words.empty()) return false;
  for (std::string_view ext : {".exe", ".com", ".bat", ".cmd"}) {
    if (ends_with_nocase(words.front(), ext)) return true;
  }
  return false;
}

ViewerPlan plan_viewer(std::string_view setting) {
  const std::vector<std::string> words = split_command(setting);
  ViewerPlan plan;
  if (words.empty() || names_windows_program(setting)) {
    plan.command = kViewerStandIn;
  } else {
    for (const std::string& w : words) plan.command += (plan.command.empty() ? "" : " ") + w;
    if (base_name(words.front()) != kViewerStandIn) return plan;
  }
  plan.utf8_copy = true;
  plan.environment = {"LESSCHARSET=utf-8", "LESSSECURE=1"};
  return plan;
}

std::string viewer_program(std::string_view setting) {
  const std::vector<std::string> words = split_command(plan_viewer(setting).command);
  return words.empty() ? std::string(kViewerStandIn) : words.front();
}

RunResult show_in_viewer(std::string_view setting, const std::string& file, const RunHooks& hooks) {
  const ViewerPlan plan = plan_viewer(setting);
  RunOptions options;
  options.environment = plan.environment;
  if (!plan.utf8_copy) return run_and_wait(plan.command, file, hooks, options);

  // The whole file is read as raw bytes. bad() catches a read failure, which reaching the end
  // alone does not set.
  std::ifstream in(file, std::ios::binary);
  if (!in) return {false, "cannot read " + file};
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return {false, "cannot read " + file};
  // The folder outlives run_and_wait below, so the copy is removed only after the pager returns.
  ScratchFolder folder;
  if (folder.path().empty()) return {false, "cannot make a temporary folder to show " + file};
  // Keeps the file's own name, so the pager shows the same name as the original.
  const std::string copy = folder.path() + "/" + std::string(base_name(file));
  try {
    OutputFile out(copy);
    out.write(windows1252_to_utf8(bytes));
    out.commit();
  } catch (const PlatformError& e) {
    return {false, e.what()};
  }
  return run_and_wait(plan.command, copy, hooks, options);
}

std::string windows1252_to_utf8(std::string_view bytes) {
  std::string out;
  // The extra eighth is only a growth estimate for bytes that become two or three.
  out.reserve(bytes.size() + bytes.size() / 8);
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x80) {
      out += c;
    } else if (b < 0xA0) {
      // b - 0x80 is 0 to 31, the whole table.
      append_utf8(out, kHigh1252[b - 0x80]);
    } else {
      append_utf8(out, b);  // A0-FF: the Latin-1 code point of the same number
    }
  }
  return out;
}

}  // namespace plat

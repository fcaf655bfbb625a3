// Logical DOS paths of the current drive mapped to real paths.
#include "platform/drive.hpp"

#include <utility>
#include <vector>

#include "platform/platform_error.hpp"
#include "xbase/dbf/files.hpp"

namespace plat {

namespace {

bool is_separator(char c) { return c == '\\' || c == '/'; }

bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The components after an optional leading separator; a trailing separator gives
// a last empty component.
std::vector<std::string_view> components(std::string_view path) {
  if (!path.empty() && is_separator(path.front())) path.remove_prefix(1);
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    std::size_t i = start;
    while (i < path.size() && !is_separator(path[i])) ++i;
    parts.push_back(path.substr(start, i - start));
    if (i == path.size()) break;
    start = i + 1;
  }
  return parts;
}

bool only_dots(std::string_view s) { return !s.empty() && s.find_first_not_of('.') == std::string_view::npos; }

std::string strip_trailing_slashes(std::string dir) {
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

std::string join(const std::string& dir, std::string_view name) {
  if (dir.empty()) return std::string(name);
  return dir.back() == '/' ? dir + std::string(name) : dir + "/" + std::string(name);
}

}  // namespace

std::optional<std::string> logical_path_problem(std::string_view logical) {
  if (logical.empty()) return "an empty path";
  if (logical.size() >= 2 && is_ascii_letter(logical[0]) && logical[1] == ':') return "a drive letter";
  for (char ch : logical) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == ' ') return "a blank";
    if (c < 0x20 || c >= 0x7F) return "a character that is not plain ASCII";
    if (std::string_view("\"*:<>?|").find(ch) != std::string_view::npos) {
      return std::string("the character ") + ch + " that no DOS name holds";
    }
  }
  const std::vector<std::string_view> parts = components(logical);
  const bool root_only = parts.size() == 1 && parts[0].empty() && is_separator(logical.front());
  if (root_only) return std::nullopt;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const bool last = i + 1 == parts.size();
    if (parts[i].empty() && !(last && i > 0)) return "an empty component";
    if (only_dots(parts[i])) return "a \".\" or \"..\" component";
  }
  return std::nullopt;
}

Drive::Drive(std::string base, std::string data_dir)
    : base_(strip_trailing_slashes(std::move(base))), data_dir_(strip_trailing_slashes(std::move(data_dir))) {
  if (base_.empty()) throw PlatformError("", "no base directory for the drive root");
  if (data_dir_.empty()) data_dir_ = ".";
}

std::string Drive::real_path(std::string_view logical) const {
  if (auto problem = logical_path_problem(logical)) {
    throw PlatformError(std::string(logical), "refused path " + std::string(logical) + ": " + *problem);
  }
  std::string out = is_separator(logical.front()) ? base_ : data_dir_;
  const std::vector<std::string_view> parts = components(logical);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (parts[i].empty()) {  // the trailing separator of a folder
      if (out.back() != '/') out += '/';
      continue;
    }
    out = join(out, parts[i]);
  }
  return xb::resolve_path(out);
}

std::optional<std::string> folder_name_problem(std::string_view name) {
  if (name.empty()) return "no folder name";
  if (name.size() > 8) return "more than 8 characters";
  for (char c : name) {
    if (is_separator(c)) return "a path separator";
    if (c == '.') return "a dot";
    const bool allowed = is_ascii_letter(c) || (c >= '0' && c <= '9') ||
                         std::string_view("!#$%&'()-@^_`{}~").find(c) != std::string_view::npos;
    if (!allowed) return "a character a folder name does not allow";
  }
  return std::nullopt;
}

}  // namespace plat

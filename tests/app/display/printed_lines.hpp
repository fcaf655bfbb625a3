// The lines of a printed text file (VISRENTA.TXT and the like) for the display
// tests: the file cut at each CR LF, and the line that holds a caption.
#pragma once

#include <string>
#include <vector>

namespace app::test {

// The lines of `file`, CR LF ending each; the text after the last CR LF (empty
// when the file ends with one) is the last line.
inline std::vector<std::string> lines_of(const std::string& file) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at <= file.size()) {
    const std::size_t end = file.find("\r\n", at);
    lines.push_back(file.substr(at, end == std::string::npos ? std::string::npos : end - at));
    if (end == std::string::npos) break;
    at = end + 2;
  }
  return lines;
}

// The `n`-th line (from 0) holding `caption`; empty when there is none.
inline std::string line_of(const std::vector<std::string>& lines, const std::string& caption, int n = 0) {
  for (const std::string& l : lines)
    if (l.find(caption) != std::string::npos && n-- == 0) return l;
  return {};
}

}  // namespace app::test

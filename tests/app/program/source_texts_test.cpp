// The texts written in the sources: the screen grid holds code page 850 bytes,
// so every string literal of the program and the console that holds a character
// beyond ASCII must be a code page 850 literal ("año"_cp850); a plain UTF-8
// literal would show as two or three wrong characters. The scan skips comments,
// takes adjacent literals as one (a suffix on any piece converts the whole) and
// knows raw literals, character literals and digit separators. The few texts
// that really go out as UTF-8 are allowed by name below.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A literal holding a byte above 127 that is not converted: its line and its
// text as written (without the quotes).
struct Unconverted {
  int line;
  std::string text;
  bool operator==(const Unconverted&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Unconverted& u) { return os << u.line << ": \"" << u.text << "\""; }

bool is_identifier_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }
bool beyond_ascii(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) > 127; });
}

// The unconverted literals of a C++ source text.
std::vector<Unconverted> unconverted_texts(std::string_view src) {
  std::vector<Unconverted> found;
  std::vector<Unconverted> group;  // the pieces of the literal being read
  bool converted = false;
  const auto end_group = [&] {
    if (!converted) {
      for (const Unconverted& piece : group)
        if (beyond_ascii(piece.text)) found.push_back(piece);
    }
    group.clear();
    converted = false;
  };
  int line = 1;
  const auto skip_to = [&](std::size_t& i, std::size_t end) {
    line += static_cast<int>(std::count(src.begin() + static_cast<std::ptrdiff_t>(i),
                                        src.begin() + static_cast<std::ptrdiff_t>(std::min(end, src.size())), '\n'));
    i = std::min(end, src.size());
  };
  std::size_t i = 0;
  while (i < src.size()) {
    const char c = src[i];
    if (std::isspace(static_cast<unsigned char>(c)) != 0) {
      if (c == '\n') ++line;
      ++i;
      continue;
    }
    if (src.substr(i, 2) == "//") {
      skip_to(i, src.find('\n', i));
      continue;
    }
    if (src.substr(i, 2) == "/*") {
      const std::size_t end = src.find("*/", i + 2);
      skip_to(i, end == std::string_view::npos ? end : end + 2);
      continue;
    }
    // A literal's prefix (u8, u, U, L, R and their pairs), or any other word.
    std::size_t word_end = i;
    while (word_end < src.size() && is_identifier_char(src[word_end])) ++word_end;
    const std::string_view word = src.substr(i, word_end - i);
    const bool prefix = word.empty() || word == "u8" || word == "u" || word == "U" || word == "L" || word == "R" ||
                        word == "u8R" || word == "uR" || word == "UR" || word == "LR";
    const char next = word_end < src.size() ? src[word_end] : '\0';
    if (prefix && next == '"') {
      const int at = line;
      std::size_t from = word_end + 1;
      std::size_t to;
      std::size_t after;
      if (!word.empty() && word.back() == 'R') {
        const std::size_t open = src.find('(', from);
        const std::string close = ")" + std::string(src.substr(from, open - from)) + "\"";
        from = open + 1;
        to = src.find(close, from);
        after = to + close.size();
      } else {
        to = from;
        while (to < src.size() && src[to] != '"') to += src[to] == '\\' ? 2 : 1;
        after = to + 1;
      }
      group.push_back({at, std::string(src.substr(from, to - from))});
      std::size_t suffix_end = after;
      while (suffix_end < src.size() && is_identifier_char(src[suffix_end])) ++suffix_end;
      if (src.substr(after, suffix_end - after) == "_cp850") converted = true;
      skip_to(i, suffix_end);
      continue;
    }
    end_group();  // anything else between two literals ends the first
    if (prefix && next == '\'') {
      std::size_t to = word_end + 1;
      while (to < src.size() && src[to] != '\'') to += src[to] == '\\' ? 2 : 1;
      group.push_back({line, std::string(src.substr(word_end + 1, to - word_end - 1))});
      end_group();
      i = to + 1;
      continue;
    }
    if (std::isdigit(static_cast<unsigned char>(c)) != 0) {  // a number, with its digit separators
      while (i < src.size() && (is_identifier_char(src[i]) || src[i] == '.' ||
                                (src[i] == '\'' && i + 1 < src.size() && is_identifier_char(src[i + 1]))))
        ++i;
      continue;
    }
    i = word.empty() ? i + 1 : word_end;
  }
  end_group();
  return found;
}

// The texts that go out as UTF-8 on purpose, by file and text: the curses
// backend's notice of a terminal too small for the screen, written straight to
// the terminal, never into the grid.
struct Allowed {
  std::string_view file;  // from the source folder
  std::string_view text;
};
constexpr Allowed kAllowed[] = {
    {"console/curses/curses_backend.cpp", " (mínimo 80 x 25)."},
    {"console/curses/curses_backend.cpp", "Terminal demasiado pequeño:"},
};

// The folders whose texts reach the screen.
constexpr std::string_view kFolders[] = {"app", "console"};

fs::path source_root() { return fs::path(QUIRMEDA_FIXTURES).parent_path().parent_path() / "src"; }

std::string read_file(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(SourceTexts, TheScanFindsUnconvertedTexts) {
  struct Case {
    const char* name;
    std::string_view source;
    std::vector<Unconverted> found;
  };
  const std::vector<Case> cases{
      {"a screen line in UTF-8",
       "    {15, \"la renuncia total o parcial de la declaración a devolver,\"},\n",
       {{1, "la renuncia total o parcial de la declaración a devolver,"}}},
      {"converted", "{15, \"la declaración\"_cp850},", {}},
      {"converted in pieces", "x = \"Agrícola: \"\n  // a comment between\n  \"denominación\"_cp850;", {}},
      {"pieces none converted", "x = \"Agrícola: \"\n  \"denominación\";",
       {{1, "Agrícola: "}, {2, "denominación"}}},
      {"two literals apart", "f(\"ñ\"_cp850, \"año\");", {{1, "año"}}},
      {"comments", "// \"declaración\"\n/* \"año\"\n \"ñ\" */ int x = 0;", {}},
      {"escapes are ASCII", "s = \"\\xA1 ATENCION \\\"dice\\\" !\";", {}},
      {"an escaped quote", "s = \"\\\"año\\\"\";", {{1, "\\\"año\\\""}}},
      {"raw", "s = R\"x(a \"ñ\" )\")x\";\nt = \"ü\";", {{1, "a \"ñ\" )\""}, {2, "ü"}}},
      {"digit separators and characters", "n = 1'000'000; c = '\"'; s = \"año\";\nd = 'é';",
       {{1, "año"}, {2, "é"}}},
      {"a prefix", "s = u8\"año\"; w = L\"ñ\"_cp850;", {{1, "año"}}},
      {"after many lines", "\n\n\"x\"\n\"ñ\"", {{4, "ñ"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(unconverted_texts(c.source), c.found);
  }
}

// Every source file of the program and the console: each unconverted text is
// named with its file and line, unless it is allowed above; every allowance is
// still in use.
TEST(SourceTexts, EveryTextBeyondAsciiIsConverted) {
  const fs::path root = source_root();
  std::vector<bool> used(std::size(kAllowed), false);
  int files = 0;
  for (const std::string_view folder : kFolders) {
    ASSERT_TRUE(fs::is_directory(root / folder)) << root / folder;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root / folder)) {
      const std::string ext = entry.path().extension().string();
      if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".hpp" && ext != ".h")) continue;
      ++files;
      const std::string file = entry.path().lexically_relative(root).generic_string();
      for (const Unconverted& u : unconverted_texts(read_file(entry.path()))) {
        const auto allowed = std::find_if(std::begin(kAllowed), std::end(kAllowed),
                                          [&](const Allowed& a) { return a.file == file && a.text == u.text; });
        if (allowed != std::end(kAllowed)) {
          used[static_cast<std::size_t>(allowed - std::begin(kAllowed))] = true;
          continue;
        }
        ADD_FAILURE() << "src/" << file << ":" << u.line << ": \"" << u.text
                      << "\" holds a character beyond ASCII and is not a _cp850 literal";
      }
    }
  }
  EXPECT_GT(files, 100);
  for (std::size_t k = 0; k < used.size(); ++k)
    EXPECT_TRUE(used[k]) << "allowed but not found: src/" << kAllowed[k].file << " \"" << kAllowed[k].text << "\"";
}

}  // namespace

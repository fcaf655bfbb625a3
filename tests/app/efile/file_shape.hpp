// The shape of a whole form-100 import file, checked line by line: the
// header and the auxiliary block before the first record, one record per line
// under its tags with the length the page table gives it (by community for page
// 20), records in file order, CR LF after every line and the trailer last.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "app/efile/income_file.hpp"

namespace efile_test {

constexpr std::string_view kHeader = "<T100020150A0000>";
constexpr std::string_view kTrailer = "</T100020150A0000>";
constexpr std::size_t kAuxLength = 311;

// The length of record `record` (tags and indicator included) in a declaration
// of `community`, from the page table; 0 when the table has no such record.
inline int record_length(int record, int community) {
  const auto pages = app::efile::income_pages();
  for (const app::efile::PageSpec& p : pages) {
    if (p.record == record && (p.serves == nullptr || p.serves(community))) return p.length;
    if (p.next_record == record) return p.next_length;
  }
  return 0;
}

inline std::string tag_number(int record) { return (record < 10 ? "0" : "") + std::to_string(record); }

// The file's lines: header, auxiliary block and first record on line 1, one
// record per line after it, the trailer last, CR LF after each, nothing after.
inline void expect_well_formed(const std::string& bytes, int community) {
  ASSERT_TRUE(bytes.ends_with(std::string(kTrailer) + "\r\n")) << "no trailer with CR LF at the end";
  EXPECT_EQ(bytes.find('\x1a'), std::string::npos) << "an end-of-file byte";

  std::vector<std::string> lines;
  for (std::size_t from = 0; from < bytes.size();) {
    const std::size_t end = bytes.find("\r\n", from);
    ASSERT_NE(end, std::string::npos);
    lines.push_back(bytes.substr(from, end - from));
    from = end + 2;
  }
  ASSERT_GE(lines.size(), 4u);  // records 01 and 02 at least
  EXPECT_EQ(lines.back(), kTrailer);
  lines.pop_back();

  std::string& first = lines.front();
  ASSERT_GT(first.size(), kHeader.size() + kAuxLength);
  EXPECT_EQ(first.substr(0, kHeader.size()), kHeader);
  EXPECT_EQ(first.substr(kHeader.size(), 5), "<AUX>");
  EXPECT_EQ(first.substr(kHeader.size() + kAuxLength - 6, 6), "</AUX>");
  first.erase(0, kHeader.size() + kAuxLength);

  int previous = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    SCOPED_TRACE("line " + std::to_string(i + 1));
    ASSERT_GE(line.size(), 18u);
    ASSERT_TRUE(line.starts_with("<T100") && line[7] == '>') << line.substr(0, 8);
    const int record = std::stoi(line.substr(5, 2));
    EXPECT_TRUE(line.ends_with("</T100" + tag_number(record) + ">"));
    EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos);
    EXPECT_GE(record, previous) << "records out of order";
    previous = record;
    const int want = record_length(record, community);
    EXPECT_NE(want, 0) << "record " << record << " unknown";
    EXPECT_EQ(line.size(), static_cast<std::size_t>(want)) << "record " << record;
  }
  ASSERT_GE(lines.size(), 2u);
  EXPECT_TRUE(lines[0].starts_with("<T10001>"));
  EXPECT_TRUE(lines[1].starts_with("<T10002>"));
}

// The records of a file in order ("01", "02", ...), one per line.
inline std::vector<std::string> record_tags(const std::string& bytes) {
  std::vector<std::string> tags;
  for (std::size_t at = bytes.find("<T100"); at != std::string::npos; at = bytes.find("<T100", at + 1))
    if (bytes.compare(at + 5, 4, "020") != 0) tags.push_back(bytes.substr(at + 5, 2) + bytes.substr(at + 8, 1));
  return tags;
}

}  // namespace efile_test

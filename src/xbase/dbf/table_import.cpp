// Appending the records of another table or of an SDF text file.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "xbase/dbf/files.hpp"
#include "xbase/dbf/table.hpp"
#include "xbase/sys/file_ops.hpp"

namespace xb {

namespace {

// Every problem counts in value_problems, but only the first kMaxProblemMessages (100) keep a
// message, built as "<what> <number>, field <name>: <detail>", for example "record 12, field
// VALOR: ...".
void note(AppendReport& report, std::uint32_t line_or_record, const char* what, const FieldDesc& f,
          const std::string& detail) {
  ++report.value_problems;
  if (report.problems.size() < AppendReport::kMaxProblemMessages)
    report.problems.push_back(std::string(what) + " " + std::to_string(line_or_record) + ", field " + f.name +
                              ": " + detail);
}

// Gives the type and width for messages, with the decimals only for N: a C field 10 wide gives
// "C(10)", an N field 8 wide with 2 decimals gives "N(8,2)".
std::string field_type(const FieldDesc& f) {
  std::string s(1, f.type);
  s += "(" + std::to_string(f.width);
  if (f.type == 'N') s += "," + std::to_string(f.decimals);
  return s + ")";
}

// Puts the text of a number into an N field; blank text and a number too wide leave it blank.
void put_number_text(std::span<char> slot, const FieldDesc& f, std::string_view text, AppendReport& report,
                     const char* what, std::uint32_t where) {
  // Empty or all-blank text leaves the slot as the blanks the record image started with, and is
  // not counted as a problem.
  if (text.find_first_not_of(' ') == std::string_view::npos) return;
  std::optional<Decimal> value = parse_number(text);
  // Text that does not parse is noted and then written as 0, still through format_number below so
  // that the 0 gets the field's decimals.
  if (!value) {
    note(report, where, what, f, "\"" + std::string(text) + "\" is not a number; 0 written");
    value = Decimal();
  }
  // format_number gives nullopt when the value needs more than the field's width, so the slot
  // keeps its blanks and the problem is noted.
  if (std::optional<std::string> out = format_number(*value, f.width, f.decimals)) {
    put_padded(slot, *out);
  } else {
    note(report, where, what, f, value->to_string() + " does not fit " + field_type(f) + "; left blank");
  }
}

}  // namespace

// The fields are matched once before any record is read, so a type mismatch is reported once for
// the whole append, not once for each record.
AppendReport Table::append_from(Table& source, const std::function<bool(const Table&)>& condition) {
  require_exclusive("appending from another table");
  source.require_open();
  if (&source == this) throw error(DbfErrc::bad_argument, name_ + " cannot be appended to itself");
  AppendReport report;
  struct Pair {
    int from;
    int to;
  };
  std::vector<Pair> pairs;
  // Walks this table's fields: a source field with no namesake here is never read, and a field
  // here with no namesake in the source stays blank in every appended record.
  for (int to = 1; to <= field_count(); ++to) {
    const FieldDesc& t = field(to);
    int from = source.field_number(t.name);
    if (from == 0) continue;
    const FieldDesc& s = source.field(from);
    if (s.type != t.type) {
      report.type_mismatches.push_back(t.name + ": " + field_type(s) + " in the source, " + field_type(t) + " here");
      continue;
    }
    pairs.push_back({from, to});
  }

  // The source's count is read once: records added to it after this point are not copied, and a
  // go_to that no longer reaches a real record ends the loop early.
  const std::uint32_t count = source.record_count();
  for (std::uint32_t r = 1; r <= count; ++r) {
    if (!source.go_to(r)) break;
    // Deleted records are tested before the condition, so a deleted record is counted only in
    // skipped_deleted and the condition never sees it.
    if (source.deleted()) {
      ++report.skipped_deleted;
      continue;
    }
    if (condition && !condition(source)) {
      ++report.skipped_by_condition;
      continue;
    }
    // Each record is built whole from a blank image and then appended in one step by append_image,
    // so fields that are not copied stay blank.
    std::string image = blank_record();
    for (const Pair& p : pairs) {
      const FieldDesc& t = layout_.fields[static_cast<std::size_t>(p.to - 1)];
      std::span<char> slot(image.data() + layout_.offsets[static_cast<std::size_t>(p.to - 1)],
                           static_cast<std::size_t>(t.width));
      // The view points into the source's record buffer and is used before the next go_to moves
      // it.
      std::string_view value = source.raw(p.from);
      if (t.type == 'N') {
        put_number_text(slot, t, value, report, "record", r);
      } else {
        // The types are equal here, and width_problem fixes D at 8 and L at 1, so only a C field
        // can differ in width and be cut or padded.
        put_padded(slot, value);  // C cut or padded; D and L have equal widths
      }
    }
    std::optional<std::uint32_t> added = append_image(image);
    // A refused append throws and ends the copy; the records already added stay in the table, and
    // the report is not returned.
    if (!added) throw error(DbfErrc::io, name_ + ": an append was refused in an exclusive open");
    // The post-increment sets first_recno only from the first record appended.
    if (report.appended++ == 0) report.first_recno = *added;
  }
  return report;
}

// The whole text file is read into memory before any record is appended, so a failed open or read
// throws with the table unchanged.
AppendReport Table::append_sdf(const std::string& text_path) {
  require_exclusive("appending from a text file");
  const std::string real = resolve_path(text_path);
  const sys::FileOps& ops = sys::file_ops();
  int fd = ops.open(real.c_str(), O_RDONLY | O_CLOEXEC, 0);
  if (fd < 0) {
    const int err = errno;
    if (err == ENOENT) throw DbfError(DbfErrc::not_found, "the text file " + real + " does not exist", 0, real);
    throw DbfError(DbfErrc::io, "cannot open " + real + ": " + std::strerror(err), err, real);
  }
  std::string data;
  char buf[1 << 16];
  for (;;) {
    // Each pread starts at data.size(), where the bytes read so far end; EINTR is tried again, and
    // 0 bytes read means the end of the file.
    ssize_t n = ops.pread(fd, buf, sizeof buf, static_cast<off_t>(data.size()));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int err = errno;
      ops.close(fd);
      throw DbfError(DbfErrc::io, "cannot read " + real + ": " + std::strerror(err), err, real);
    }
    if (n == 0) break;
    data.append(buf, static_cast<std::size_t>(n));
  }
  ops.close(fd);
  // Everything from the first end-of-file byte on is dropped before the text is split into lines.
  if (auto eof = data.find(kDbfEndOfFile); eof != std::string::npos) data.resize(eof);

  AppendReport report;
  std::uint32_t line_no = 0;
  std::size_t start = 0;
  // Lines end at LF, and a last line without LF still counts: "AB\nCD" gives two lines, while
  // "AB\n" gives one, because start then equals the size.
  while (start < data.size()) {
    std::size_t end = data.find('\n', start);
    std::string_view line(data);
    line = line.substr(start, (end == std::string::npos ? data.size() : end) - start);
    start = end == std::string::npos ? data.size() : end + 1;
    // Dropping one trailing CR makes CR LF and LF lines read alike.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    ++line_no;

    std::string image = blank_record();
    std::size_t pos = 0;
    for (int n = 1; n <= field_count(); ++n) {
      const FieldDesc& f = layout_.fields[static_cast<std::size_t>(n - 1)];
      const auto width = static_cast<std::size_t>(f.width);
      // Fields are cut one after another at their widths: with widths 3 and 5, the line "ABCDE"
      // gives "ABC" and "DE", and a field that starts past the line's end gets an empty piece and
      // stays blank.
      std::string_view piece = pos < line.size() ? line.substr(pos, width) : std::string_view();
      pos += width;
      std::span<char> slot(image.data() + layout_.offsets[static_cast<std::size_t>(n - 1)], width);
      switch (f.type) {
        case 'N':
          put_number_text(slot, f, piece, report, "line", line_no);
          break;
        case 'D':
          // A blank date is left blank without a note; any other text that is not 8 digits gives
          // the empty Date from parse_date and is noted.
          if (piece.find_first_not_of(' ') == std::string_view::npos) break;
          if (Date d = parse_date(piece); !d.empty()) {
            put_padded(slot, *format_date(d));
          } else {
            note(report, line_no, "line", f, "\"" + std::string(piece) + "\" is not a date; left blank");
          }
          break;
        case 'L':
          // Only the piece's first character is looked at and copied, in its own case; any other
          // character leaves the field blank, with no note.
          if (!piece.empty() && std::string_view("TtFfYyNn?").find(piece[0]) != std::string_view::npos)
            put_padded(slot, piece.substr(0, 1));
          break;
        default:
          // C fields and any other type are cut or padded to their width.
          put_padded(slot, piece);
      }
    }
    std::optional<std::uint32_t> added = append_image(image);
    if (!added) throw error(DbfErrc::io, name_ + ": an append was refused in an exclusive open");
    if (report.appended++ == 0) report.first_recno = *added;
  }
  return report;
}

}  // namespace xb

// The key-expression compiler and evaluator. A recursive-descent parser types
// every value as it reads it and turns the expression into a list of pieces of
// fixed width (literal bytes, a field's bytes, a STR of a numeric field, a
// numeric key), which the evaluation copies into the key one after another.
#include "xbase/expr/key_expr.hpp"

#include <algorithm>
#include <cstring>

#include "xbase/ntx/ntx_numeric_key.hpp"

namespace xb {

namespace {

// Bounds every key width: the whole key is checked against it in run(), and each "+" join is
// checked as it grows.
constexpr int kMaxKeyWidth = 256;

// Plain ASCII tests, so names are read the same whatever the locale.
bool is_name_start(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_name_char(char c) { return is_name_start(c) || is_digit(c); }

// Upper-cases only a-z. Field lookups compare both sides in this form, which makes names
// case-insensitive.
std::string upper_ascii(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

// Values only ever carry 'C', 'N', 'D' or 'L', so every type other than those three falls to
// "logical".
const char* type_name(char type) {
  switch (type) {
    case 'C':
      return "character";
    case 'N':
      return "numeric";
    case 'D':
      return "date";
    default:
      return "logical";
  }
}

}  // namespace

// The parser: every value is typed when it is parsed; character values are
// lists of pieces with a fixed total width.
class KeyExprCompiler {
 public:
  using Piece = KeyExpr::Piece;

  // A value as it is parsed. Only character values own pieces; N and D values keep the field they
  // read or the constant's text, and become pieces only when STR or DTOS wraps them or when they
  // are the whole key.
  struct Value {
    char type = 'C';
    std::vector<Piece> pieces;  // C: the text, in order (dst not yet set)
    int width = 0;              // C: total width; N: STR default width; D: 8
    int decimals = 0;           // N: STR default decimals
    int field = -1;             // N, D: the field read (-1: an N constant)
    std::string number;         // N constant: its text
    int column = 0;             // where the value starts, for messages
  };

  // Keeps views of `text` and `fields` and a reference to `out`, so they must outlive run();
  // compile() uses the compiler only inside its own call.
  KeyExprCompiler(std::string_view text, std::span<const FieldDesc> fields, KeyExpr& out)
      : text_(text), fields_(fields), out_(out) {}

  // Parses the whole text, rejects anything left after it, turns the result type into pieces,
  // checks the width, and then lays the pieces end to end.
  void run() {
    Value v = expression();
    skip_blanks();
    if (pos_ < text_.size()) fail("unexpected \"" + std::string(1, text_[pos_]) + "\"", pos_);
    out_.text_ = std::string(text_);
    switch (v.type) {
      case 'C':
        out_.type_ = 'C';
        out_.width_ = v.width;
        out_.pieces_ = std::move(v.pieces);
        break;
      case 'N': {
        // An N constant has no field behind it, so a key such as "12" is rejected here.
        if (v.field < 0) fail("a key must read a field, not a constant", 0);
        const FieldDesc& f = fields_[static_cast<std::size_t>(v.field)];
        Piece p;
        p.kind = Piece::Kind::numeric_key;
        p.field = v.field;
        p.len = p.width = f.width;
        p.decimals = f.decimals;
        out_.type_ = 'N';
        out_.width_ = f.width;
        out_.decimals_ = f.decimals;
        out_.pieces_.push_back(p);
        break;
      }
      case 'D': {
        out_.type_ = 'D';
        out_.width_ = 8;
        Piece p;
        p.kind = Piece::Kind::field;
        p.field = v.field;
        p.len = 8;
        out_.pieces_.push_back(p);
        break;
      }
      default:
        fail("a logical value cannot be a key", 0);
    }
    // An empty key fails here too. For `""` the literal adds no piece and leaves the width at 0.
    if (out_.width_ < 1 || out_.width_ > kMaxKeyWidth) {
      fail("key of " + std::to_string(out_.width_) + " bytes (1 to " + std::to_string(kMaxKeyWidth) + " allowed)", 0);
    }
    // Gives each piece its place in the key. For NAME (C 10) + STR(AGE, 3) the dst values are 0
    // and 10, and the key is 13 bytes.
    int dst = 0;
    for (Piece& p : out_.pieces_) {
      p.dst = dst;
      dst += p.len;
      if (p.field >= 0) out_.fields_used_.push_back(p.field);
    }
    // Sorted and with repeats removed, because one field may be read by several pieces.
    std::sort(out_.fields_used_.begin(), out_.fields_used_.end());
    out_.fields_used_.erase(std::unique(out_.fields_used_.begin(), out_.fields_used_.end()), out_.fields_used_.end());
  }

 private:
  // Columns in messages are 1-based, while `at` is a 0-based position in the text.
  [[noreturn]] void fail(const std::string& why, std::size_t at) const {
    throw ExprError("key expression \"" + std::string(text_) + "\": " + why + " (column " + std::to_string(at + 1) +
                    ")");
  }

  void skip_blanks() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
  }

  // Joins terms left to right. Every join must be character + character.
  Value expression() {
    Value v = term();
    for (;;) {
      skip_blanks();
      if (pos_ >= text_.size() || text_[pos_] != '+') return v;
      const std::size_t at = pos_++;
      Value r = term();
      if (v.type != 'C' || r.type != 'C') {
        // For "1+2" this names arithmetic, rather than reporting a type mismatch.
        if (v.type == 'N' && r.type == 'N') fail("arithmetic is not supported in keys", at);
        fail(std::string("\"+\" joins character values, not ") + type_name(v.type) + " and " + type_name(r.type), at);
      }
      v.width += r.width;
      v.pieces.insert(v.pieces.end(), r.pieces.begin(), r.pieces.end());
      // Checked at each join, so the column points at the "+" where the key first grows too long.
      if (v.width > kMaxKeyWidth) fail("key longer than " + std::to_string(kMaxKeyWidth) + " bytes", at);
    }
  }

  Value term() {
    skip_blanks();
    if (pos_ >= text_.size()) fail("value missing at the end", pos_);
    const std::size_t at = pos_;
    const char c = text_[pos_];
    if (c == '(') {
      ++pos_;
      Value v = expression();
      skip_blanks();
      if (pos_ >= text_.size() || text_[pos_] != ')') fail("\")\" missing", pos_);
      ++pos_;
      return v;
    }
    if (c == '"' || c == '\'') {
      // A literal ends at the next quote of the same kind and has no escapes. "it's" is therefore
      // one literal, but 'it's' is not.
      const std::size_t end = text_.find(c, pos_ + 1);
      if (end == std::string_view::npos) fail("text not closed", at);
      Value v = literal(text_.substr(pos_ + 1, end - pos_ - 1));
      v.column = static_cast<int>(at);
      pos_ = end + 1;
      return v;
    }
    // Reads digits with at most one point; there is no sign. "12.50" gives decimals 2, and a lone
    // "." is rejected.
    if (is_digit(c) || c == '.') {
      while (pos_ < text_.size() && is_digit(text_[pos_])) ++pos_;
      if (pos_ < text_.size() && text_[pos_] == '.') {
        ++pos_;
        while (pos_ < text_.size() && is_digit(text_[pos_])) ++pos_;
      }
      Value v;
      v.type = 'N';
      v.number = std::string(text_.substr(at, pos_ - at));
      if (v.number == ".") fail("number expected", at);
      // 10 is the width STR uses for a constant when no width is given.
      v.width = 10;
      const std::size_t point = v.number.find('.');
      v.decimals = point == std::string::npos ? 0 : static_cast<int>(v.number.size() - point - 1);
      v.column = static_cast<int>(at);
      return v;
    }
    if (!is_name_start(c)) fail("unexpected \"" + std::string(1, c) + "\"", at);
    while (pos_ < text_.size() && is_name_char(text_[pos_])) ++pos_;
    const std::string name = upper_ascii(text_.substr(at, pos_ - at));
    skip_blanks();
    // A name followed by "(" (blanks allowed between) is a call; otherwise it names a field.
    if (pos_ < text_.size() && text_[pos_] == '(') {
      ++pos_;
      std::vector<Value> args;
      skip_blanks();
      if (pos_ < text_.size() && text_[pos_] == ')') {
        ++pos_;
      } else {
        for (;;) {
          args.push_back(expression());
          skip_blanks();
          if (pos_ < text_.size() && text_[pos_] == ',') {
            ++pos_;
            continue;
          }
          if (pos_ < text_.size() && text_[pos_] == ')') {
            ++pos_;
            break;
          }
          fail("\",\" or \")\" expected", pos_);
        }
      }
      Value v = call(name, args, at);
      v.column = static_cast<int>(at);
      return v;
    }
    Value v = field(name, at);
    v.column = static_cast<int>(at);
    return v;
  }

  // Appends the text to the shared literal pool, and the piece points at its offset there. An
  // empty literal adds nothing and has width 0.
  Value literal(std::string_view s) {
    Value v;
    v.type = 'C';
    v.width = static_cast<int>(s.size());
    if (!s.empty()) {
      Piece p;
      p.kind = Piece::Kind::literal;
      p.src = static_cast<int>(out_.literals_.size());
      p.len = v.width;
      out_.literals_.append(s);
      v.pieces.push_back(p);
    }
    return v;
  }

  // The first field whose upper-cased name matches wins. N, D and L fields get no piece here; only
  // a C field's bytes go into the key as they are.
  Value field(const std::string& name, std::size_t at) {
    for (std::size_t i = 0; i < fields_.size(); ++i) {
      if (upper_ascii(fields_[i].name) != name) continue;
      const FieldDesc& f = fields_[i];
      Value v;
      v.field = static_cast<int>(i);
      switch (f.type) {
        case 'C': {
          v.type = 'C';
          v.width = f.width;
          Piece p;
          p.kind = Piece::Kind::field;
          p.field = v.field;
          p.len = f.width;
          v.pieces.push_back(p);
          return v;
        }
        case 'N':
          v.type = 'N';
          v.width = f.width;
          v.decimals = f.decimals;
          return v;
        case 'D':
          v.type = 'D';
          v.width = 8;
          return v;
        case 'L':
          v.type = 'L';
          return v;
        default:
          fail("field " + name + " of type " + std::string(1, f.type) + " cannot be used in a key", at);
      }
    }
    fail("unknown field " + name, at);
  }

  int integer(const Value& v, const char* what, const std::string& fn) const {
    // At most 4 digits and no point, so the value is 0 to 9999 and std::stoi cannot overflow.
    if (v.type != 'N' || v.field >= 0 || v.number.find('.') != std::string::npos || v.number.size() > 4) {
      fail(fn + ": " + what + " must be a whole number constant", static_cast<std::size_t>(v.column));
    }
    return std::stoi(v.number);
  }

  void need_args(const std::string& fn, const std::vector<Value>& args, std::size_t lo, std::size_t hi,
                 std::size_t at) const {
    if (args.size() < lo || args.size() > hi) {
      fail(fn + "() takes " + (lo == hi ? std::to_string(lo) : std::to_string(lo) + " to " + std::to_string(hi)) +
               " arguments, not " + std::to_string(args.size()),
           at);
    }
  }

  void need_type(const std::string& fn, const Value& v, char type) const {
    if (v.type != type) {
      fail(fn + "() needs a " + type_name(type) + " value, not " + type_name(v.type),
           static_cast<std::size_t>(v.column));
    }
  }

  // Bytes [start, start + len) of a character value.
  static Value slice(const Value& v, int start, int len) {
    Value out;
    out.type = 'C';
    int offset = 0;
    for (const Piece& p : v.pieces) {
      const int lo = std::max(offset, start);
      const int hi = std::min(offset + p.len, start + len);
      if (lo < hi) {
        Piece q = p;
        q.src = p.src + (lo - offset);
        q.len = hi - lo;
        out.pieces.push_back(q);
        out.width += q.len;
      }
      offset += p.len;
    }
    return out;
  }

  Value call(const std::string& fn, std::vector<Value>& args, std::size_t at) {
    if (fn == "STR") {
      need_args(fn, args, 1, 3, at);
      const Value& n = args[0];
      need_type(fn, n, 'N');
      // With no width, STR uses the field's own width (10 for a constant) and its decimals. An
      // explicit width resets the default decimals to 0: for an N(8,2) PRICE, STR(PRICE) is 8 wide
      // with 2 decimals, but STR(PRICE,5) has 0 decimals.
      const int w = args.size() > 1 ? integer(args[1], "the width", fn) : n.width;
      const int d = args.size() > 2 ? integer(args[2], "the decimals", fn) : (args.size() > 1 ? 0 : n.decimals);
      if (w < 1 || w > kMaxNumberTextWidth) fail("STR: width " + std::to_string(w) + " out of range", at);
      // Decimals must leave room for the point: STR(x,3,3) is rejected.
      if (d < 0 || (d > 0 && d >= w)) fail("STR: decimals " + std::to_string(d) + " out of range", at);
      // A constant is formatted now and stored as a literal, so evaluation never formats it again.
      if (n.field < 0) {
        std::string text(static_cast<std::size_t>(w), ' ');
        str_of_number_text(n.number, w, d, text.data());
        return literal(text);
      }
      Value v;
      v.type = 'C';
      v.width = w;
      Piece p;
      p.kind = Piece::Kind::str;
      p.field = n.field;
      p.len = p.width = w;
      p.decimals = d;
      v.pieces.push_back(p);
      return v;
    }
    if (fn == "UPPER") {
      need_args(fn, args, 1, 1, at);
      need_type(fn, args[0], 'C');
      Value v = args[0];
      // Only marks the pieces; eval() upper-cases each piece's bytes after writing them.
      for (Piece& p : v.pieces) p.upper = true;
      return v;
    }
    if (fn == "SUBSTR") {
      need_args(fn, args, 2, 3, at);
      need_type(fn, args[0], 'C');
      const int start = integer(args[1], "the start", fn);
      if (start < 1) fail("SUBSTR: start must be 1 or more", at);
      // `rest` is the bytes from start to the end. A start past the end gives an empty result;
      // SUBSTR(NAME,3) on C 10 keeps 8 bytes.
      const int rest = std::max(0, args[0].width - (start - 1));
      const int len = args.size() > 2 ? integer(args[2], "the length", fn) : rest;
      if (len < 0) fail("SUBSTR: negative length", at);
      return slice(args[0], start - 1, std::min(len, rest));
    }
    if (fn == "LEFT" || fn == "RIGHT") {
      need_args(fn, args, 2, 2, at);
      need_type(fn, args[0], 'C');
      // The length is clamped to the value's width. RIGHT(NAME,3) on C 10 slices from byte 7.
      const int n = std::min(integer(args[1], "the length", fn), args[0].width);
      if (n < 0) fail(fn + ": negative length", at);
      return slice(args[0], fn == "LEFT" ? 0 : args[0].width - n, n);
    }
    // D values only come from fields, so this piece always has a field to read. Unlike a bare D
    // key, the result is type C, so it can be joined with "+".
    if (fn == "DTOS") {
      need_args(fn, args, 1, 1, at);
      need_type(fn, args[0], 'D');
      Value v;
      v.type = 'C';
      v.width = 8;
      Piece p;
      p.kind = Piece::Kind::field;
      p.field = args[0].field;
      p.len = 8;
      v.pieces.push_back(p);
      return v;
    }
    fail("unknown function " + fn + "()", at);
  }

  std::string_view text_;
  std::span<const FieldDesc> fields_;
  KeyExpr& out_;
  std::size_t pos_ = 0;
};

KeyExpr KeyExpr::compile(std::string_view text, std::span<const FieldDesc> fields) {
  KeyExpr e;
  KeyExprCompiler(text, fields, e).run();
  return e;
}

// `out` must hold width() bytes. The pieces cover them end to end from offset 0.
void KeyExpr::eval(const RecordView& record, char* out) const {
  for (const Piece& p : pieces_) {
    char* to = out + p.dst;
    switch (p.kind) {
      case Piece::Kind::literal:
        std::memcpy(to, literals_.data() + p.src, static_cast<std::size_t>(p.len));
        break;
      case Piece::Kind::field: {
        const std::string_view f = record.field(p.field);
        const auto src = static_cast<std::size_t>(p.src);
        // A view shorter than src + len is completed with blanks, as the contract of RecordView
        // promises.
        const std::size_t have = f.size() > src ? std::min(f.size() - src, static_cast<std::size_t>(p.len)) : 0;
        if (have > 0) std::memcpy(to, f.data() + src, have);
        std::memset(to + have, ' ', static_cast<std::size_t>(p.len) - have);
        break;
      }
      case Piece::Kind::str:
        // A whole STR piece is formatted straight into the key. A sliced one is formatted in full
        // into a local buffer (the width was checked against its size at compile time), and only
        // bytes [src, src + len) are copied.
        if (p.src == 0 && p.len == p.width) {
          str_of_number_text(record.field(p.field), p.width, p.decimals, to);
        } else {
          char text[kMaxNumberTextWidth];
          str_of_number_text(record.field(p.field), p.width, p.decimals, text);
          std::memcpy(to, text + p.src, static_cast<std::size_t>(p.len));
        }
        break;
      case Piece::Kind::numeric_key:
        // The numeric key starts as the field's STR text and is then turned into the NTX form in
        // the same bytes.
        str_of_number_text(record.field(p.field), p.width, p.decimals, to);
        ntx_numeric_key_in_place(to, static_cast<std::size_t>(p.width));
        break;
    }
    if (p.upper) {
      for (int i = 0; i < p.len; ++i) {
        if (to[i] >= 'a' && to[i] <= 'z') to[i] = static_cast<char>(to[i] - 'a' + 'A');
      }
    }
  }
}

// The buffer is blank-filled before eval() writes every piece over it.
std::string KeyExpr::eval(const RecordView& record) const {
  std::string key(static_cast<std::size_t>(width_), ' ');
  eval(record, key.data());
  return key;
}

}  // namespace xb

// Key expressions: types and widths at compile time, key bytes per record,
// clear compile errors.

#include "xbase/expr/key_expr.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using xb::ExprError;
using xb::FieldDesc;
using xb::KeyExpr;

namespace {

// Field table shared by the tests; the trailing numbers are the indexes that Record::f uses and
// that fields_used() reports. compile() derives expression widths from these entries: VALOR's 13
// and 2 come back as its width and decimals, and str(VALOR) takes 13.
const std::vector<FieldDesc> kFields = {
    {"RENTANUM", 'N', 3, 0},  // 0
    {"DECLANUM", 'N', 1, 0},  // 1
    {"APARTADO", 'C', 2, 0},  // 2
    {"CLAVE", 'C', 2, 0},     // 3
    {"DECLANOM", 'C', 35, 0}, // 4
    {"VALOR", 'N', 13, 2},    // 5
    {"FECHA", 'D', 8, 0},     // 6
    {"PAGADO", 'L', 1, 0},    // 7
    {"TEXTO", 'C', 100, 0},   // 8
};

// Raw field bytes, as a table record holds them.
struct Record final : xb::RecordView {
  // One raw string per field, in kFields order; f is indexed unchecked, so a record must hold a
  // string for every index an expression reads.
  std::vector<std::string> f;
  std::string_view field(int i) const override { return f[static_cast<std::size_t>(i)]; }
};

// Each string is as long as its field is wide: DECLANOM is 17 bytes plus 18 spaces, 35 in all, and
// TEXTO is 100 bytes. RENTANUM and VALOR can be replaced, so tests can feed other raw numbers
// through the same record.
Record sample(const std::string& rentanum = "  7", const std::string& valor = "       150.50") {
  Record r;
  r.f = {rentanum, "1", "A ", "ca", "garc\xA1" "a l\xA2pez, ana" + std::string(18, ' '), valor, "20150315", "T",
         std::string(100, 'x')};
  return r;
}

}  // namespace

// Widths add up through '+': str(RENTANUM,3)+str(DECLANUM,1)+APARTADO is 3+1+2 = 6 bytes, giving '
// 7' + '1' + 'A '. A bare numeric field keys zero-padded ('007'), while str() keeps the spaces ('
// 7').
TEST(KeyExpr, TypesWidthsAndKeys) {
  struct Case {
    const char* text;
    char type;
    int width;
    int decimals;
    std::string key;
  };
  // 'Str( RentaNum , 5 )' shows that names match in any case and that blanks inside the call are
  // skipped, while text() still returns the spelling as written. A constant such as str(7,3) may
  // join a field, although a lone constant is refused.
  const Case cases[] = {
      {"str(RENTANUM,3)+str(DECLANUM,1)+APARTADO", 'C', 6, 0, "  71A "},
      {"str(RENTANUM,3)+APARTADO+str(DECLANUM,1)", 'C', 6, 0, "  7A 1"},
      {"str(RENTANUM,3)+str(DECLANUM,1)+CLAVE", 'C', 6, 0, "  71ca"},
      {"RENTANUM", 'N', 3, 0, "007"},
      {"CLAVE", 'C', 2, 0, "ca"},
      {"DECLANOM+str(DECLANUM,1)", 'C', 36, 0, "garc\xA1" "a l\xA2pez, ana" + std::string(18, ' ') + "1"},
      {"Str( RentaNum , 5 )", 'C', 5, 0, "    7"},
      {"str(VALOR)", 'C', 13, 0, "       150.50"},   // a field's own width and decimals
      {"str(VALOR,8)", 'C', 8, 0, "     151"},       // width given: no decimals, rounded
      {"str(VALOR,8,1)", 'C', 8, 0, "   150.5"},
      {"VALOR", 'N', 13, 2, "0000000150.50"},
      {"upper(substr(DECLANOM,1,6))", 'C', 6, 0, "GARC\xA1" "A"},  // a-z only (code page 850 text)
      {"left(APARTADO,1)+right(CLAVE,1)", 'C', 2, 0, "Aa"},
      {"substr(str(RENTANUM,3),2)", 'C', 2, 0, " 7"},
      {"dtos(FECHA)+'x'+\"y\"", 'C', 10, 0, "20150315xy"},
      {"FECHA", 'D', 8, 0, "20150315"},
      {"(CLAVE+APARTADO)+str(7,3)", 'C', 7, 0, "caA   7"},
      {"upper(CLAVE+'b')", 'C', 3, 0, "CAB"},
  };
  const Record rec = sample();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // compile() throws ExprError on bad text, so a case that fails to compile ends this test
    // there, and the cases after it are not run.
    const KeyExpr e = KeyExpr::compile(c.text, kFields);
    EXPECT_EQ(e.type(), c.type);
    EXPECT_EQ(e.width(), c.width);
    EXPECT_EQ(e.decimals(), c.decimals);
    EXPECT_EQ(e.eval(rec), c.key);
    EXPECT_EQ(e.text(), c.text);  // kept byte for byte for the index header
  }
}

// Covers how raw numeric bytes become a str() result and a key. str() right-aligns the value, and
// a bare field gives a zero-padded key of fixed width. The negative rows are checked only against
// their expected bytes.
TEST(KeyExpr, NumbersOfAllShapes) {
  const KeyExpr str = KeyExpr::compile("str(RENTANUM,3)", kFields);
  const KeyExpr key = KeyExpr::compile("RENTANUM", kFields);
  const KeyExpr money = KeyExpr::compile("VALOR", kFields);
  struct Case {
    const char* raw;
    const char* str;
    const char* key;
  };
  const Case cases[] = {
      {"  7", "  7", "007"},
      {"123", "123", "123"},
      {"   ", "  0", "000"},  // a blank field is 0
      {"7  ", "  7", "007"},  // left-aligned by another program
      {" -7", " -7", ",,%"},  // negative encoding
  };
  for (const Case& c : cases) {
    EXPECT_EQ(str.eval(sample(c.raw)), c.str) << c.raw;
    EXPECT_EQ(key.eval(sample(c.raw)), c.key) << c.raw;
  }
  // A negative amount keeps VALOR's 13-byte key width: 8 + 5 bytes here.
  EXPECT_EQ(money.eval(sample("  7", "       -12.50")), ",,,,,,,,+*.',");
}

TEST(KeyExpr, FieldsUsedAndFlatRecords) {
  // fields_used() lists each field once, in ascending index order rather than order of use.
  // APARTADO appears twice, and DECLANUM (1) is read after APARTADO (2), yet the result is {0, 1,
  // 2}.
  const KeyExpr e = KeyExpr::compile("str(RENTANUM,3)+APARTADO+str(DECLANUM,1)+APARTADO", kFields);
  EXPECT_EQ(e.fields_used(), (std::vector<int>{0, 1, 2}));

  // A record buffer in table layout: deleted flag, then the fields.
  const std::vector<FieldDesc> fields = {{"RENTANUM", 'N', 3, 0}, {"DECLANUM", 'N', 1, 0}, {"APARTADO", 'C', 2, 0}};
  // Field offsets {1, 4, 5} and widths {3, 1, 2} in a 7-byte buffer: byte 0 is the deleted flag,
  // RENTANUM is bytes 1-3, DECLANUM byte 4 and APARTADO bytes 5-6.
  xb::FlatRecord rec({1, 4, 5}, {3, 1, 2});
  const KeyExpr k = KeyExpr::compile("str(RENTANUM,3)+str(DECLANUM,1)+APARTADO", fields);
  // Sized to the expression's 6-byte width; the result is read back by length, not as a terminated
  // string.
  char key[6];
  // ' 12' + '0' + 'B1' gives ' 120B1'.
  rec.set("  120B1");
  k.eval(rec, key);
  EXPECT_EQ(std::string(key, 6), " 120B1");
  // A '*' in the flag byte leaves the key as it was, since the key comes only from bytes 1-6.
  rec.set("*  71A ");
  k.eval(rec, key);
  EXPECT_EQ(std::string(key, 6), "  71A ");
}

// Each message must hold both the expected phrase and the full expression text, so every failure
// names the expression that caused it.
TEST(KeyExpr, CompileErrors) {
  struct Case {
    const char* text;
    const char* message;  // a part of the message
  };
  // Worked cases: 'TEXTO+TEXTO+TEXTO' is 3 × 100 = 300 bytes, over the 256 limit. '' compiles to a
  // 0-byte key. str(RENTANUM,DECLANUM) fails because a width must be a constant, not a field.
  const Case cases[] = {
      {"RENTANUMX", "unknown field RENTANUMX"},
      {"trim(CLAVE)", "unknown function TRIM()"},
      {"RENTANUM+CLAVE", "joins character values"},
      {"RENTANUM+DECLANUM", "arithmetic"},
      {"str(CLAVE,3)", "needs a numeric value"},
      {"upper(RENTANUM)", "needs a character value"},
      {"dtos(CLAVE)", "needs a date value"},
      {"str(RENTANUM,DECLANUM)", "constant"},
      {"str(RENTANUM,0)", "width 0"},
      {"str(RENTANUM,3,3)", "decimals 3"},
      {"str(RENTANUM,3", "\")\" expected"},
      {"str()", "takes 1 to 3 arguments"},
      {"'abc", "text not closed"},
      {"CLAVE+", "value missing"},
      {"CLAVE CLAVE", "unexpected"},
      {"CLAVE # 1", "unexpected \"#\""},
      {"PAGADO", "logical"},
      {"7", "must read a field"},
      {"TEXTO+TEXTO+TEXTO", "longer than 256"},
      {"''", "key of 0 bytes"},
      {"substr(CLAVE,0)", "start must be 1"},
  };
  for (const Case& c : cases) {
    try {
      KeyExpr::compile(c.text, kFields);
      // Reached only when compile() accepted the text; the case is reported and the loop goes on.
      ADD_FAILURE() << c.text << " compiled";
    } catch (const ExprError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.text << " -> " << e.what();
      EXPECT_NE(std::string(e.what()).find(c.text), std::string::npos) << e.what();
    }
  }
}

// The pieces of the Parquet export that need no server: reading COPY's text
// format and choosing each column's type.
#include "commands/database_remote/copy_text_row.h"
#include "commands/database_remote/parquet_columns.h"

#include <gtest/gtest.h>

namespace gw {
namespace {

using Fields = std::vector<std::optional<std::string>>;

TEST(CopyTextRow, SplitsAndUnescapesFields) {
  struct Case {
    std::string line;
    Fields fields;
  };
  const std::vector<Case> cases = {
      {"1\tabc\n", {"1", "abc"}},
      {"\\N\t\t\\N\n", {std::nullopt, "", std::nullopt}},                      // NULL is not empty text
      {"a\\tb\\nc\\\\d\\re\n", {"a\tb\nc\\d\re"}},                             // escaped tab, line break, backslash
      {"\\\\N\n", {"\\N"}},                                                    // the text \N, not NULL
      {"\\x41\\102\\b\\f\\v\n", {std::string("AB\b\f\v")}},                    // hex and octal bytes
      {"\\\\x00ff\n", {"\\x00ff"}},                                            // bytea's hex form comes through whole
      {"h\xc3\xa9llo, \"world\"\tlast", {"h\xc3\xa9llo, \"world\"", "last"}},  // UTF-8, quotes; no line break
  };
  Fields got;
  for (const auto& c : cases) {
    remote::decode_copy_text_row(c.line, got);
    EXPECT_EQ(got, c.fields) << c.line;
  }
}

TEST(ParquetColumn, CastsEachServerTypeToItsOwn) {
  const auto numeric_typmod = [](int precision, int scale) { return ((precision << 16) | scale) + 4; };
  struct Case {
    Oid type;
    int typmod;
    std::vector<std::string> values;
    std::string item;
  };
  const std::vector<Case> cases = {
      {23, -1, {}, "CAST(\"c\" AS INTEGER) AS \"col\""},
      {20, -1, {}, "CAST(\"c\" AS BIGINT) AS \"col\""},
      {16, -1, {}, "CAST(\"c\" AS BOOLEAN) AS \"col\""},
      {1184, -1, {}, "CAST(\"c\" AS TIMESTAMPTZ) AS \"col\""},
      {17, -1, {}, "from_hex(substr(\"c\", 3)) AS \"col\""},
      {25, -1, {}, "\"c\" AS \"col\""},
      {1186, -1, {}, "\"c\" AS \"col\""},  // interval: the server's text
      // numeric(12,2) keeps its declaration.
      {1700, numeric_typmod(12, 2), {"1.25"}, "CAST(\"c\" AS DECIMAL(12,2)) AS \"col\""},
      // numeric without precision: as wide as its values need.
      {1700, -1, {"-123.4", "5.678", "0"}, "CAST(\"c\" AS DECIMAL(6,3)) AS \"col\""},
      // over 38 digits, or NaN: text, so no digit or value is lost.
      {1700, -1, {"1" + std::string(38, '0')}, "\"c\" AS \"col\""},
      {1700, numeric_typmod(12, 2), {"NaN"}, "\"c\" AS \"col\""},
      {1700, numeric_typmod(50, 2), {"1.5"}, "CAST(\"c\" AS DECIMAL(2,1)) AS \"col\""},
  };
  for (const auto& c : cases) {
    remote::ParquetColumn column("col", c.type, c.typmod);
    for (const auto& v : c.values) column.see(v);
    column.see(std::nullopt);
    EXPECT_EQ(column.select_item("\"c\""), c.item) << c.type << " " << c.typmod;
  }
}

}  // namespace
}  // namespace gw

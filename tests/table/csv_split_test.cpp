// The one CSV tokenizer in its two ways of reading: leniently for the schema
// guess, strictly for a page of rows.
#include "commands/table/io/csv_schema.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gw::table::io {
namespace {

// Fields as text, a quoted field in brackets: "[a]" was "a" in quotes.
std::vector<std::vector<std::string>> shown(const std::vector<CsvRecord>& records) {
  std::vector<std::vector<std::string>> out;
  for (const auto& record : records) {
    std::vector<std::string> fields;
    // The brackets keep an empty quoted field, "[]", apart from an empty unquoted one, "".
    for (const auto& f : record) fields.push_back(f.quoted ? "[" + f.text + "]" : f.text);
    out.push_back(std::move(fields));
  }
  return out;
}

using Rows = std::vector<std::vector<std::string>>;

// Each input is split three ways: leniently in full, leniently for its first record only, and
// strictly. The cases fix where the modes differ: strict reading drops a blank line when there are
// two columns but keeps it as an empty value when there is one, strips a carriage return before a
// comma, and rejects misplaced or unclosed quotes that lenient reading takes as text.
TEST(CsvSplit, LenientAndStrictReadTheSameFileEachTheirWay) {
  const struct {
    const char* name;
    std::string data;
    Rows lenient;
    std::string strict_error;  // empty: the strict split answers `strict`
    Rows strict;
  } cases[] = {
      {"plain", "a,b\n1,2\n", {{"a", "b"}, {"1", "2"}}, "", {{"a", "b"}, {"1", "2"}}},
      {"quotes",
       "\xEF\xBB\xBF\"a\"\"x\",b\r\n\"1\r\n2\",3\r\n",
       {{"[a\"x]", "b"}, {"[1\r\n2]", "3"}},
       "",
       {{"[a\"x]", "b"}, {"[1\r\n2]", "3"}}},
      {"cr before a comma", "a,b\r\nx\r,y\r\n", {{"a", "b"}, {"x\r", "y"}}, "", {{"a", "b"}, {"x", "y"}}},
      {"blank line", "a,b\n\n1,2\n", {{"a", "b"}, {""}, {"1", "2"}}, "", {{"a", "b"}, {"1", "2"}}},
      {"blank line, one column", "a\n\n1\n", {{"a"}, {""}, {"1"}}, "", {{"a"}, {""}, {"1"}}},
      {"text after a closing quote",
       "a,b\n\"1\"x,2\n",
       {{"a", "b"}, {"[1x]", "2"}},
       "unexpected character after a closing quote in row 7",
       {}},
      {"quote inside a field",
       "a,b\n1,x\"y\n",
       {{"a", "b"}, {"1", "x\"y"}},
       "quote character inside an unquoted field in row 7",
       {}},
      {"unterminated quote", "\"a,b\n", {{"[a,b\n]"}}, "unterminated quote in the header", {}},
  };
  for (const auto& c : cases) {
    auto lenient = split_csv(c.data, CsvSplitRules{});
    // Lenient splitting must succeed even on malformed input; the unterminated quote simply runs
    // to the end of the data, newline included.
    ASSERT_TRUE(lenient.ok()) << c.name;
    EXPECT_EQ(shown(*lenient), c.lenient) << c.name;
    // The expected value is the first lenient record, so each case needs at least one.
    EXPECT_EQ(shown(split_csv_records(c.data, 1)), Rows(c.lenient.begin(), c.lenient.begin() + 1)) << c.name;

    CsvSplitRules strict;
    strict.strict = true;
    // Numbers the first record after the header, which is why errors in the second line of the
    // data name row 7. An error in the header itself carries no number.
    strict.first_row = 7;
    auto page = split_csv(c.data, strict);
    if (c.strict_error.empty()) {
      ASSERT_TRUE(page.ok()) << c.name << ": " << page.error();
      EXPECT_EQ(shown(*page), c.strict) << c.name;
    } else {
      ASSERT_FALSE(page.ok()) << c.name;
      EXPECT_EQ(page.error(), c.strict_error) << c.name;
    }
  }
}

}  // namespace
}  // namespace gw::table::io

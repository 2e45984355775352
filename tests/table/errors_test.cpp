// Wording of engine failures for users.
#include "commands/table/errors/humanize.h"

#include <gtest/gtest.h>

namespace gw::table::errors {
namespace {

// The three table-driven tests below share this pair. The expected text is the whole message, so
// rewording a single word in the engine-error helpers means changing the rows here too.
struct Case {
  const char* engine_text;
  const char* expected;
};

// One engine text can match several keyword groups, so the order of the tests decides. The first
// row holds both "not found" and "syntax" and must come out as the missing column; the fifth holds
// "aggregate" and "group by" but must come out as a type mismatch.
TEST(DescribeSqlError, KeywordTestsInOrder) {
  // Optional details are added when the engine text supplies them: a quoted name moves into the
  // sentence in single quotes, and "position 9" becomes a closing sentence. With neither kind of
  // group matched, the trimmed text follows "SQL error:" without its "Catalog Error:" prefix.
  const Case cases[] = {
      {"Binder Error: Referenced column \"pricee\" not found in FROM clause! syntax",
       "Column or table 'pricee' not found. Remember to use 'data' as the table name (e.g., SELECT * FROM data)."},
      {"table not found", "Column or table not found. Remember to use 'data' as the table name."},
      {"Parser Error: syntax error at or near \"FORM\" at position 9",
       "SQL syntax error. Check your query for typos, missing keywords, or incorrect punctuation. Error near position 9."},
      {"Parser Error: syntax error at end of input",
       "SQL syntax error. Check your query for typos, missing keywords, or incorrect punctuation."},
      {"cannot aggregate with a data type in group by",
       "Type mismatch in SQL operation. Ensure you're comparing compatible data types (e.g., don't compare text to "
       "numbers without conversion)."},
      {"Binder Error: column \"a\" must appear in the GROUP BY clause or must be part of an aggregate function.",
       "Aggregation error. When using GROUP BY, all selected columns must either be in the GROUP BY clause or use "
       "aggregate functions (SUM, COUNT, AVG, etc.)."},
      {"  something odd happened  ", "SQL error: something odd happened"},
      {"Catalog Error: Table with name foo does not exist!", "SQL error: Table with name foo does not exist!"},
  };
  for (const auto& c : cases) EXPECT_EQ(describe_sql_error(c.engine_text), c.expected) << c.engine_text;
}

TEST(DescribeCsvFileError, KeywordsRowAndFileName) {
  // The number after "row" or "line" is the one reported: the first text also holds 3 and 4, yet
  // the answer says row 7. It is carried over as text, so "#0012" stays 0012.
  const Case cases[] = {
      {"Expected Number of Columns: 3 Found: 4 different number of fields at row 7",
       "[sales 2024.csv] Inconsistent column count: Some rows have a different number of columns than the header. "
       "Check row 7. This often happens when data contains unescaped commas or newlines."},
      {"unterminated quote on line 12",
       "[sales 2024.csv] Quote parsing error: Found unmatched or improperly escaped quotes in the data. Check row 12."},
      {"Invalid unicode (byte sequence mismatch) detected. This file is not utf-8 encoded.",
       "[sales 2024.csv] Encoding error: The file contains invalid characters. Try converting to UTF-8 encoding."},
      {"empty CSV file: no header row", "[sales 2024.csv] The file appears to be empty or contains no valid data rows."},
      {"found more fields than defined in schema, line 57",
       "[sales 2024.csv] Failed to parse CSV data at row 57. Check for formatting issues like mismatched quotes or "
       "inconsistent delimiters."},
      {"bad thing in row #0012",
       "[sales 2024.csv] Failed to parse CSV data at row 0012. Check for formatting issues like mismatched quotes or "
       "inconsistent delimiters."},
  };
  // The folder is dropped from the label: "/any/folder/sales 2024.csv" shows as "[sales
  // 2024.csv]".
  for (const auto& c : cases) EXPECT_EQ(describe_csv_file_error(c.engine_text, "/any/folder/sales 2024.csv"), c.expected);
  // A path without a file name falls back to the path itself as the label, and a text without a
  // number leaves out the "at row" part.
  EXPECT_EQ(describe_csv_file_error("boom", "/"), "[/] Failed to parse CSV data. Check for formatting issues like "
                                                 "mismatched quotes or inconsistent delimiters.");
}

TEST(DescribeCsvTextError, BodiesAndSuffixes) {
  // Recognised texts are replaced by a fixed sentence. The last one matches no such group, so its
  // own words are kept, the "ComputeError:" prefix goes, and the row and column found in it are
  // appended.
  const Case cases[] = {
      {"could not parse `abc` as dtype i64 at column 'price' (column number 2)",
       "Data type mismatch: Column 'price' contains values that don't match the expected type."},
      {"column 'price' not found", "Column 'price' not found. Check the column name spelling and case sensitivity."},
      {"failed to parse record 5", "CSV parsing error: Problem at row 5. Check for malformed data, mismatched quotes, or "
                                   "incorrect delimiters."},
      {"Shape mismatch", "Data shape error: rows or columns don't match expected dimensions."},
      {"ComputeError: lengths differ at 9 for field amount",
       "lengths differ at 9 for field amount (at row 9) [column: amount]"},
  };
  for (const auto& c : cases) EXPECT_EQ(describe_csv_text_error(c.engine_text), c.expected) << c.engine_text;
}

TEST(Finders, PatternsAndLimits) {
  // The finders return the matched digits as text, so leading zeros survive; no match is nullopt
  // rather than an empty string.
  EXPECT_EQ(find_row_number("Row: 0012"), "0012");
  EXPECT_EQ(find_row_number("error at line 57"), "57");
  EXPECT_EQ(find_row_number("nothing"), std::nullopt);
  const std::string long_name(120, 'x');
  // A capture of 100 bytes or more is ignored and the next pattern is tried.
  EXPECT_EQ(find_column_name("column '" + long_name + "' and field 'b'"), "b");
  EXPECT_EQ(find_missing_name("name: total"), "total");
  EXPECT_EQ(find_missing_name("`qty` missing"), "qty");
  EXPECT_EQ(find_sql_position("error at char 14"), "14");
}

// The limit is 200 bytes including the dots: 300 letters become 197 plus "...", while exactly 200
// pass unchanged.
TEST(CleanEngineMessage, StripsKindsAndTruncatesOnCharacterBoundary) {
  // Prefixes are stripped repeatedly, not just once; a single pass would leave "ComputeError: x".
  EXPECT_EQ(clean_engine_message("Catalog Error: ComputeError: x"), "x");
  std::string text(300, 'a');
  EXPECT_EQ(clean_engine_message(text), std::string(197, 'a') + "...");
  // 196 ASCII bytes then a two-byte character straddling byte 197.
  std::string mixed = std::string(196, 'a') + "\xC3\xA9" + std::string(50, 'b');
  // Cutting at 197 would keep the first byte of the two-byte character and give invalid UTF-8, so
  // the cut moves back to 196 and the result is 199 bytes long.
  EXPECT_EQ(clean_engine_message(mixed), std::string(196, 'a') + "...");
  EXPECT_EQ(clean_engine_message(std::string(200, 'c')), std::string(200, 'c'));
}

TEST(StripEngineDiagnostics, KeepsTheErrorDropsSettingsHintsAndPointer) {
  // The error's own lines come first, then the fixes, the reader settings and the query pointer.
  // Cutting must keep the single newlines inside the error but also drop the blank line that ends
  // it.
  const std::string raw =
      "Invalid Input Error: CSV Error on Line: 3\nOriginal Line: 1,2,3\nExpected Number of Columns: 2 Found: 3\n\n"
      "Possible fixes:\n* Disable the parser's strict mode\n\n  file = /tmp/x.csv\n  quote = \" (Set By User)\n\n"
      "LINE 1: SELECT * FROM read_csv('x')\n              ^";
  EXPECT_EQ(strip_engine_diagnostics(raw),
            "Invalid Input Error: CSV Error on Line: 3\nOriginal Line: 1,2,3\nExpected Number of Columns: 2 Found: 3");
}

}  // namespace
}  // namespace gw::table::errors

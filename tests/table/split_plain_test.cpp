// Split parts rewritten from the file's bytes must be exactly the parts the
// engine's reader and our writer make, and every record the engine has to
// judge must be left to it.
#include "commands/table/io/split_plain.h"
#include "commands/table/common/temp_dir.h"
#include "commands/table/engine/duck.h"
#include "commands/table/engine/text_stream.h"
#include "commands/table/io/csv_schema.h"
#include "commands/table/io/csv_writer.h"
#include "commands/table/io/line_scan.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace gw::table::io {
namespace {

// Binary mode keeps CR, LF and NUL bytes as they are, which matters because the tests compare
// parts byte by byte.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Each test gets its own temporary directory and engine session, and makes the same part in two
// ways from one path and one schema. Members are destroyed in reverse order, so the session goes
// before the directory that holds the files it read.
class SplitPlain : public ::testing::Test {
 protected:
  void SetUp() override {
    auto made = TempDir::create();
    ASSERT_TRUE(made) << made.error();
    dir_.emplace(std::move(made).value());
    auto session = engine::open_session();
    ASSERT_TRUE(session) << session.error();
    session_.emplace(std::move(session).value());
  }

  std::string write(const std::string& name, const std::string& bytes) {
    std::string path = dir_->file(name);
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before its path is returned. Truncation lets the cases of one test reuse a name without
    // bytes left over from a longer earlier file.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    return path;
  }

  // The part as the engine's reader and our writer make it; nothing when the reader fails.
  std::optional<std::string> engine_part(const std::string& path, const CsvSchema& schema) {
    // The byte comparison needs records in file order and values as their text, so the reader is
    // asked for both.
    const CsvReadOptions options{.sequential = true, .as_text = true};
    auto stream = engine::TextStream::open(**session_, "SELECT * FROM " + csv_reader(path, schema, options));
    if (!stream) return std::nullopt;
    // Starting from an empty file clears the part of the previous case, which used the same name.
    const std::string out = write("engine.csv", "");
    // The result here is true on failure, the reverse of the stream checked above.
    if (write_stream_to_file(stream.value(), out)) return std::nullopt;
    return read_file(out);
  }

  // The part rewritten from the bytes after the header; nothing when it was left to the engine.
  std::optional<std::string> plain_part(const std::string& path, const CsvSchema& schema,
                                        std::size_t block_bytes = kPlainBlockBytes) {
    // Only the header's end and the file size are used from the answer.
    auto offsets = find_record_offsets(path, {0});
    EXPECT_TRUE(offsets) << offsets.error();
    if (!offsets) return std::nullopt;
    const std::string out = write("plain.csv", "");
    // The range runs from the header's end to the end of the file, so the part holds every record.
    // For "a,b\n1,x\n2,y\n" that is byte 4 up to byte 12. A false result becomes an empty
    // optional, which the tests read as a refusal.
    if (!write_plain_part(path, offsets->header_end, offsets->header_end, offsets->file_size, schema, out, block_bytes))
      return std::nullopt;
    return read_file(out);
  }

  std::optional<TempDir> dir_;
  std::optional<engine::Session> session_;
};

// Expected bytes come from the engine instead of being spelled out, so a new case needs only its
// input. It must be one that both ways accept.
TEST_F(SplitPlain, RewritesWellFormedRecordsExactlyAsTheEngineReadsThem) {
  const struct {
    const char* what;
    const char* name;
    std::string bytes;
  } cases[] = {
      {"plain fields", "t.csv", "a,b\n1,x\n2,y\n"},
      {"quotes a part needs no more", "t.csv", "a,b\n\"1\",\"x\"\n\"\",\"y z\"\n"},
      {"quoted commas, quotes and line breaks", "t.csv",
       "a,b\n\"x, y\",\"say \"\"hi\"\"\"\n\"line\nbreak\",\"cr\r\nlf\"\n\"\"\"\",\"only\rcr\"\n"},
      {"empty and missing", "t.csv", "a,b,c\n,\"\",x\n,,\n"},
      {"CRLF line ends", "t.csv", "a,b\r\n1,2\r\n\"3\",\"4,5\"\r\n\"x\ny\",\"\"\r\n"},
      {"no line end after the last record", "t.csv", "a,b\n1,2\n3,\"4\""},
      {"semicolons, a comma inside a value", "t.csv", "a;b\n1,5;x\n\"q;r\";\"s,t\"\n"},
      {"tabs", "t.tsv", "a\tb\n1\t2, 3\n"},
      {"UTF-8 text", "t.csv", "a,b\n\xC3\xBC,\xE6\x97\xA5\xE6\x9C\xAC\n\xF0\x9F\x98\x80,x\n"},
      {"spaces kept", "t.csv", "a,b\n  x , y \n"},
      {"one column", "t.csv", "a\n1\n\"\"\nx y\n"},
      {"words that are not values", "t.csv", "a,b\nNULL,null\nNaN,true\n"},
      {"a header with repeated and empty names", "t.csv", "a,a,,\"c, d\"\n1,2,3,4\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = write(c.name, c.bytes);
    // Both ways get this one schema, so a difference between the parts cannot come from two
    // different guesses at the separator or the header.
    auto schema = infer_csv_schema(path, 100);
    ASSERT_TRUE(schema) << schema.error();
    const auto expected = engine_part(path, *schema);
    ASSERT_TRUE(expected.has_value()) << "the engine reads this file";
    const auto plain = plain_part(path, *schema);
    ASSERT_TRUE(plain.has_value()) << "records this plain are rewritten without the engine";
    EXPECT_EQ(*plain, *expected);
  }
}

// Only the refusal is checked here; the engine is not asked what it makes of these records, since
// it may read some and reject others.
TEST_F(SplitPlain, LeavesEveryRecordTheEngineMustJudgeToIt) {
  const struct {
    const char* what;
    // A std::string can carry NUL bytes, but building one from a bare literal would stop at the
    // first. The two NUL cases therefore pass their length: 4 header bytes and 6 record bytes make
    // 10, and the two quotes bring the other to 12.
    std::string bytes;
  } cases[] = {
      {"fewer fields than the header", "a,b,c\n1,2\n"},
      {"more fields than the header", "a,b\n1,2,3\n"},
      {"a blank line between records", "a,b\n1,2\n\n3,4\n"},
      {"a blank line in a one-column file", "a\n1\n\n2\n"},
      {"a quote inside an unquoted field", "a,b\n1,x\"y\n"},
      {"a character after a closing quote", "a,b\n\"x\"y,1\n"},
      {"a carriage return inside an unquoted field", "a,b\n1,x\ry\n"},
      {"a classic Mac line end", "a,b\r1,2\r3,4\r"},
      {"a CRLF record in an LF file", "a,b\n1,2\r\n3,4\n"},
      {"an LF record in a CRLF file", "a,b\r\n1,2\n3,4\r\n"},
      {"a byte that is not UTF-8", "a,b\n1,\xFF\n"},
      {"an overlong UTF-8 form", "a,b\n\xC0\xAF,1\n"},
      {"UTF-8 cut short at the end", "a,b\n1,\xE6\x97"},
      {"a NUL byte", std::string("a,b\n1,x\0y\n", 10)},
      {"a NUL byte inside quotes", std::string("a,b\n1,\"x\0y\"\n", 12)},
      {"a quote left open", "a,b\n1,\"abc\n2,3\n"},
      {"a byte order mark inside the records", "a,b\n\xEF\xBB\xBFx,1\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = write("t.csv", c.bytes);
    auto schema = infer_csv_schema(path, 100);
    ASSERT_TRUE(schema) << schema.error();
    // An empty result could also come from a failed offset search, but plain_part reports that as
    // a test failure of its own, so a pass means the rewrite itself declined.
    EXPECT_FALSE(plain_part(path, *schema).has_value());
  }
}

// Records cut by the end of a read block are read again whole with the next
// one: with the blocks of a split (a file of three) and with small blocks that
// cut records everywhere, after a field rewritten or not.
TEST_F(SplitPlain, RecordsAcrossReadBlocksComeOutWhole) {
  const struct {
    const char* what;
    std::string eol;
    // The size is checked before each record is added, so the file ends up slightly larger than
    // this, with its last record whole.
    std::size_t bytes, block;
  } cases[] = {
      {"LF, split blocks", "\n", 19u << 20, kPlainBlockBytes},
      {"CRLF, split blocks", "\r\n", 19u << 20, kPlainBlockBytes},
      {"LF, 4 KiB blocks", "\n", 1u << 20, 4096},
      {"CRLF, 1 KiB blocks", "\r\n", 1u << 20, 1024},
      {"semicolons, 1 KiB blocks", "\n", 1u << 20, 1024},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The separator is taken from the start of the case's label, so renaming the semicolon case
    // would silently turn it into a comma case.
    const std::string sep = std::string(c.what).rfind("semicolons", 0) == 0 ? ";" : ",";
    // A comma inside an unquoted field only where it is no separator.
    const std::string words = sep == ";" ? "plain, " : "plain ";
    std::string bytes = "id" + sep + "text" + sep + "note" + c.eol;
    // The remainder by 7 picks the shape of the text field and the remainder by 5 the note, so the
    // combinations repeat every 35 records while the growing numbers keep shifting where a block
    // ends.
    for (int i = 0; bytes.size() < c.bytes; ++i) {
      bytes += std::to_string(i) + sep;
      if (i % 7 == 0) bytes += "\"quoted, with \"\"quotes\"\" and a\nline break " + std::to_string(i) + "\"";
      // Lengths run from 0 to 299; record 1800, for instance, gives an empty quoted field, as 1800
      // % 7 is 1 and 1800 % 300 is 0.
      if (i % 7 == 1) bytes += "\"" + std::string(static_cast<std::size_t>(i % 300), 'q') + "\"";
      if (i % 7 == 2) bytes += "\xE6\x97\xA5\xE6\x9C\xAC " + std::to_string(i);
      // This shape writes the note as well, which is why the line that adds the note skips
      // remainder 3.
      if (i % 7 == 3) bytes += "\"unquoted\"" + sep + "\"needs, none\"";
      if (i % 7 > 3) bytes += words + std::to_string(i * 31);
      if (i % 7 != 3) bytes += sep + (i % 5 == 0 ? std::string("\"\"") : std::string("x"));
      bytes += c.eol;
    }
    const std::string path = write("big.csv", bytes);
    auto schema = infer_csv_schema(path, 100);
    ASSERT_TRUE(schema) << schema.error();
    // With a wrongly guessed separator the two parts could still agree while the intended fields
    // were never tested.
    ASSERT_EQ(schema->separator, sep[0]);
    const auto expected = engine_part(path, *schema);
    ASSERT_TRUE(expected.has_value());
    const auto plain = plain_part(path, *schema, c.block);
    ASSERT_TRUE(plain.has_value());
    // Comparing inside EXPECT_TRUE keeps a failure from printing megabytes of both parts.
    EXPECT_TRUE(*plain == *expected) << "the parts differ";
  }
}

}  // namespace
}  // namespace gw::table::io

/*
 * Checks how the name of an output file is built from an input path, and how a pending file is
 * written under a temporary path and then committed under its final name. The two meet in the
 * commit callback, which asks the name for numbered candidates until one is free.
 */
#include "commands/table/encoding/output_name.h"
#include "commands/table/encoding/pending_output.h"

#include "test_support.h"

namespace encoding_test {
namespace {

using gw::table::encoding::output_name_for;
using gw::table::encoding::PendingOutputFile;

// Only the last extension is split off and its case is kept. A leading dot belongs to the stem, so
// ".hidden" counts as having no extension and gets ".csv". Candidate 0 has no counter, while
// candidate 2 puts "-2" after the milliseconds.
TEST(OutputName, StemMillisecondsAndExtension) {
  const struct {
    const char* input;
    const char* expected;
  } cases[] = {
      {"/data/orders.csv", "orders_1700000000123.csv"},
      {"data.CSV", "data_1700000000123.CSV"},
      {"/x/data", "data_1700000000123.csv"},
      {"archive.tar.gz", "archive.tar_1700000000123.gz"},
      {"/x/.hidden", ".hidden_1700000000123.csv"},
      {"/x/données.tsv", "données_1700000000123.tsv"},
  };
  for (const auto& c : cases) {
    auto name = output_name_for(c.input);
    ASSERT_TRUE(name.has_value()) << c.input;
    EXPECT_EQ(name->candidate(1700000000123, 0), c.expected);
  }
  EXPECT_EQ(output_name_for("/data/orders.csv")->candidate(1700000000123, 2), "orders_1700000000123-2.csv");
}

// The stem must be a real file name in valid UTF-8: a root, a dot entry or the bytes FF FE give no
// name at all.
TEST(OutputName, NoUsableStem) {
  for (const char* input : {"", "/", "/data/..", "/data/.", "/data/\xFF\xFE.csv"})
    EXPECT_FALSE(output_name_for(input).has_value()) << testing::PrintToString(std::string(input));
}

class PendingOutputTest : public TempDirTest {};

TEST_F(PendingOutputTest, CommitNeverReplacesAnExistingFile) {
  file("orders_5.csv", "earlier copy");
  file("orders_5-1.csv", "another earlier copy");
  auto pending = PendingOutputFile::create(dir());
  ASSERT_TRUE(pending.ok()) << pending.error();
  // Both calls return an optional error, so an empty result means success.
  ASSERT_FALSE(pending.value().write("new text").has_value());
  ASSERT_FALSE(pending.value().finish_writing().has_value());
  const auto name = output_name_for("orders.csv");
  // Candidates 0 and 1 are the two files created above, so the commit has to move on to candidate
  // 2.
  auto path = pending.value().commit([&](std::uint32_t n) { return name->candidate(5, n); });
  ASSERT_TRUE(path.ok()) << path.error();

  EXPECT_EQ(path.value(), dir() / "orders_5-2.csv");
  EXPECT_EQ(read_file(path.value()), "new text");
  EXPECT_EQ(read_file(dir() / "orders_5.csv"), "earlier copy");
  EXPECT_EQ(read_file(dir() / "orders_5-1.csv"), "another earlier copy");
  // Also shows that no temporary file stays behind. The names with a counter come first because
  // '-' sorts before '.'.
  EXPECT_EQ(list_dir(dir()), (std::vector<std::string>{"orders_5-1.csv", "orders_5-2.csv", "orders_5.csv"}));
}

TEST_F(PendingOutputTest, AnUncommittedFileLeavesNothing) {
  {
    // Lives in its own scope so that its destructor runs before the folder is listed; that is
    // where the temporary file has to disappear.
    auto pending = PendingOutputFile::create(dir());
    ASSERT_TRUE(pending.ok());
    ASSERT_FALSE(pending.value().write(std::string(100000, 'x')).has_value());
    EXPECT_TRUE(std::filesystem::exists(pending.value().temporary_path()));
  }
  EXPECT_TRUE(list_dir(dir()).empty());
}

TEST_F(PendingOutputTest, MissingFolderIsAnError) {
  auto pending = PendingOutputFile::create(dir() / "absent");
  ASSERT_FALSE(pending.ok());
  EXPECT_EQ(pending.error(), "No such file or directory");
}

}  // namespace
}  // namespace encoding_test

/*
 * Runs the encoding commands through a command registry instead of calling the conversion code
 * directly. The fixture registers them and points the logger at a temporary stream. A test passes
 * JSON arguments to invoke, which finds the command, lets it decode them and runs the prepared
 * call. The test then compares the answer or error text, and in places the log lines read back by
 * log_text or the files left on disk.
 */
#include "commands/table/encoding/register.h"

#include "core/logger.h"
#include "samples.h"
#include "test_support.h"

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <regex>

namespace encoding_test {
namespace {

using gw::json;
using gw::Outcome;

class EncodingCommandsTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    gw::table::register_encoding_commands(registry_);
    log_ = std::tmpfile();
    gw::log::Settings settings;
    settings.console = log_;
    gw::log::install(settings);
  }
  void TearDown() override {
    // The logger was given log_ as its console, so it must be uninstalled before the stream is
    // closed, or a later log line could go to a closed FILE.
    gw::log::uninstall();
    std::fclose(log_);
    TempDirTest::TearDown();
  }

  // Runs a command as the dispatcher would: decode, then call the body.
  Outcome invoke(const std::string& name, const json& args) {
    const gw::Command* command = registry_.find(name);
    if (command == nullptr) return Outcome::failure("not registered: " + name);
    EXPECT_EQ(command->execution, gw::Execution::Blocking);
    auto prepared = command->prepare(args);
    // prepare yields either an error text or a callable. Bad arguments end here, so the command
    // body runs only on decoded input.
    if (auto* err = std::get_if<std::string>(&prepared)) return Outcome::failure(*err);
    // Stays empty unless the callback runs before the call returns. The callback captures this
    // local by reference, so a command that answered later would write to a dead variable; such a
    // command shows up here as "no answer".
    std::optional<Outcome> answer;
    std::get<gw::PreparedCall>(prepared)(gw::Caller{"test", true}, [&](Outcome o) { answer = std::move(o); });
    return answer ? *answer : Outcome::failure("no answer");
  }

  std::string log_text() {
    // Flushing makes buffered lines readable, and rewinding makes each call return the whole log.
    // Reading on to end of file leaves the position at the end, so later log lines are appended
    // and do not overwrite earlier ones.
    std::fflush(log_);
    std::rewind(log_);
    std::string text;
    char buf[4096];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, log_)) text.append(buf, n);
    return text;
  }

  gw::CommandRegistry registry_;
  std::FILE* log_ = nullptr;
};

TEST_F(EncodingCommandsTest, CheckFileEncodingAnswersAndLogs) {
  const auto input = file("legacy.csv", encode(kFrench, "CP1252"));
  Outcome o = invoke("check_file_encoding", {{"filePath", input.string()}});
  ASSERT_TRUE(o.ok()) << o.error();
  EXPECT_EQ(o.value(), (json{{"encoding", "windows-1252"}, {"is_utf8", false}}));
  EXPECT_NE(log_text().find("[gridwren::commands::table::encoding][INFO] [check_file_encoding] File: " +
                            input.string() + ", Encoding: windows-1252, Is UTF-8: false"),
            std::string::npos)
      << log_text();

  // Plain ASCII bytes are also valid UTF-8, so this file needs no conversion.
  o = invoke("check_file_encoding", {{"filePath", file("plain.csv", "a,b\n1,2\n").string()}});
  ASSERT_TRUE(o.ok());
  EXPECT_EQ(o.value(), (json{{"encoding", "UTF-8"}, {"is_utf8", true}}));
}

TEST_F(EncodingCommandsTest, CheckFileEncodingErrors) {
  Outcome o = invoke("check_file_encoding", {{"filePath", (dir() / "absent.csv").string()}});
  ASSERT_FALSE(o.ok());
  EXPECT_EQ(o.error(), "Failed to detect encoding: No such file or directory");

  o = invoke("check_file_encoding", json::object());
  ASSERT_FALSE(o.ok());
  EXPECT_NE(o.error().find("check_file_encoding"), std::string::npos) << o.error();
  EXPECT_NE(o.error().find("filePath"), std::string::npos) << o.error();
}

TEST_F(EncodingCommandsTest, ConvertFileToUtf8AnswersAndLogs) {
  const auto input = file("orders.csv", encode(kRussian, "CP1251"));
  // Not created here, so the command has to create the folder it is given.
  const auto out = dir() / "chosen";
  Outcome o = invoke("convert_file_to_utf8", {{"inputPath", input.string()}, {"outputDir", out.string()}});
  ASSERT_TRUE(o.ok()) << o.error();
  const std::string converted = o.value().at("converted_path");
  EXPECT_EQ(o.value().at("original_path"), input.string());
  EXPECT_EQ(o.value().at("original_encoding"), "windows-1251");
  EXPECT_EQ(std::filesystem::path(converted).parent_path(), out);
  EXPECT_EQ(read_file(converted), kRussian);

  const std::string log = log_text();
  EXPECT_NE(log.find("[convert_file_to_utf8] Converting file: " + input.string() + " from windows-1251 to UTF-8"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("[convert_file_to_utf8] Successfully converted to: " + converted), std::string::npos) << log;
}

TEST_F(EncodingCommandsTest, ConvertWithoutOutputDirUsesTheConvertedFolder) {
  const auto input = file("orders.csv", encode(kGerman, "CP1252"));
  Outcome o = invoke("convert_file_to_utf8", {{"inputPath", input.string()}});
  ASSERT_TRUE(o.ok()) << o.error();
  // The expected path starts at dir(), so this holds only while the default data folder resolves
  // inside the test's own directory.
  const auto expected_dir = dir() / "xdg" / "XDG_DATA_HOME" / "app.gridwren.desktop" / "converted";
  EXPECT_EQ(std::filesystem::path(o.value().at("converted_path").get<std::string>()).parent_path(), expected_dir);
}

TEST_F(EncodingCommandsTest, ConvertErrors) {
  Outcome o = invoke("convert_file_to_utf8", {{"inputPath", (dir() / "absent.csv").string()}});
  ASSERT_FALSE(o.ok());
  EXPECT_EQ(o.error(), "Failed to detect encoding: No such file or directory");

  o = invoke("convert_file_to_utf8", {{"outputDir", dir().string()}});
  ASSERT_FALSE(o.ok());
  EXPECT_NE(o.error().find("inputPath"), std::string::npos) << o.error();

  // A number must be refused, not turned into the path "42".
  o = invoke("convert_file_to_utf8", {{"inputPath", 42}});
  ASSERT_FALSE(o.ok());
  EXPECT_NE(o.error().find("inputPath"), std::string::npos) << o.error();
}

// A pipe would block the open and a device would feed the conversion forever:
// both are refused at once, and no output (not even a hidden part) is left.
TEST_F(EncodingCommandsTest, OnlyRegularFilesAreReadOrConverted) {
  const auto fifo = dir() / "pipe.csv";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const auto zero = dir() / "zero.csv";
  // The link itself is neither pipe nor device, so the file type check has to follow it to its
  // target.
  std::filesystem::create_symlink("/dev/zero", zero);
  const auto folder = dir() / "folder.csv";
  std::filesystem::create_directory(folder);
  const auto out = dir() / "converted";
  // Created up front because is_empty throws on a missing path, and both commands fail before they
  // would need the folder.
  std::filesystem::create_directory(out);
  struct Case {
    std::filesystem::path input;
    std::string expected;
  };
  const std::string not_file =
      "Failed to detect encoding: Not a regular file: a pipe, device or socket cannot be read as a table";
  for (const auto& c :
       {Case{fifo, not_file}, Case{zero, not_file}, Case{folder, "Failed to detect encoding: Is a directory"}}) {
    SCOPED_TRACE(c.input.string());
    Outcome check = invoke("check_file_encoding", {{"filePath", c.input.string()}});
    ASSERT_FALSE(check.ok());
    EXPECT_EQ(check.error(), c.expected);
    Outcome convert = invoke("convert_file_to_utf8", {{"inputPath", c.input.string()}, {"outputDir", out.string()}});
    ASSERT_FALSE(convert.ok());
    EXPECT_EQ(convert.error(), c.expected);
  }
  EXPECT_TRUE(std::filesystem::is_empty(out));
}

}  // namespace
}  // namespace encoding_test

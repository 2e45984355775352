// A run killed while it writes (the host and its engine, as a power cut or
// `kill -9` of the session would) leaves temporary files under hidden names;
// the next start of the app removes them and nothing else.
#include "support/files.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

namespace {

namespace fs = std::filesystem;

class KilledRun : public ::testing::Test {
 protected:
  gw::test::TempDir tmp_{"killed-run"};
  fs::path root_ = tmp_.path();
  fs::path work_ = root_ / "work";
  fs::path pending_ = root_ / "cache" / "app.gridwren.desktop" / "pending-outputs";

  void SetUp() override {
    fs::create_directories(work_);
    fs::create_directories(root_ / "tmp");
  }

  // Starts `gridwren --invoke <command> <args>` with the test's folders; answers its pid.
  pid_t start(const std::string& command, const std::string& args) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      for (const char* v : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"}) {
        const std::string sub = std::string(v) == "XDG_CACHE_HOME" ? "cache" : "home";
        ::setenv(v, (root_ / sub).c_str(), 1);
      }
      // The engine's private folder stays inside the test folder too.
      ::setenv("TMPDIR", (root_ / "tmp").c_str(), 1);
      std::freopen("/dev/null", "w", stdout);
      std::freopen("/dev/null", "w", stderr);
      ::execl(GRIDWREN_BINARY, GRIDWREN_BINARY, "--invoke", command.c_str(), args.c_str(), nullptr);
      ::_exit(127);
    }
    return pid;
  }

  static int wait_for(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
  }

  // The engine process the host started (its child).
  static std::optional<pid_t> child_of(pid_t parent) {
    for (const auto& e : fs::directory_iterator("/proc")) {
      const std::string name = e.path().filename().string();
      if (name.find_first_not_of("0123456789") != std::string::npos) continue;
      std::ifstream in(e.path() / "stat");
      std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      const auto close = text.rfind(')');
      if (close == std::string::npos) continue;
      char state = 0;
      long ppid = 0;
      if (std::sscanf(text.c_str() + close + 1, " %c %ld", &state, &ppid) == 2 && ppid == parent)
        return static_cast<pid_t>(std::stol(name));
    }
    return std::nullopt;
  }

  // Every regular file below the test folder (the journal aside) with its size.
  std::map<std::string, std::uintmax_t> files() const {
    std::map<std::string, std::uintmax_t> out;
    for (const auto& e : fs::recursive_directory_iterator(root_)) {
      const std::string rel = fs::relative(e.path(), root_).string();
      if (e.is_regular_file() && rel.find("pending-outputs") == std::string::npos &&
          rel.find("logs") == std::string::npos)
        out[rel] = e.file_size();
    }
    return out;
  }

  static bool listed_part(const fs::path& journal_dir) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(journal_dir, ec)) {
      if (e.path().extension() != ".list") continue;
      if (gw::test::read_file(e.path().string()).find(".gw-") != std::string::npos) return true;
    }
    return false;
  }
};

TEST_F(KilledRun, TheNextStartRemovesWhatAKilledWriteLeft) {
  std::string text = "id,name,score\n";
  for (int i = 0; i < 1500000; ++i)
    text += std::to_string(i) + ",name " + std::to_string(i) + "," + std::to_string(i % 97) + "\n";
  const fs::path input = work_ / "big.csv";
  std::ofstream(input, std::ios::binary) << text;
  std::ofstream(work_ / "keep.csv", std::ios::binary).flush();  // empty, and not the engine's: it stays
  std::ofstream(work_ / ".notes.part") << "mine\n";
  struct Case {
    const char* what;
    std::string command;
    std::string args;
  } cases[] = {
      {"a save beside the user's files", "save_table",
       R"({"inputPath":")" + input.string() + R"(","outputPath":")" + (work_ / "saved.csv").string() + R"("})"},
      {"a query result in the data folder", "execute_sql",
       R"({"inputPath":")" + input.string() + R"(","sql":"SELECT * FROM data ORDER BY id DESC","maxRows":5})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto before = files();
    const pid_t host = start(c.command, c.args);
    // Wait until the host has the temporary output on its list.
    for (int i = 0; i < 1200 && !listed_part(pending_); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(25));
    ASSERT_TRUE(listed_part(pending_)) << "no temporary output was announced";
    // Freeze the engine so that it cannot tidy up, kill the host, then the engine.
    const auto engine = child_of(host);
    ASSERT_TRUE(engine);
    ::kill(*engine, SIGSTOP);
    ::kill(host, SIGKILL);
    wait_for(host);
    ::kill(*engine, SIGKILL);
    for (int i = 0; i < 200 && ::kill(*engine, 0) == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    bool left = false;
    for (const auto& [name, size] : files()) left = left || name.find(".gw-") != std::string::npos;
    ASSERT_TRUE(left) << "the kill left nothing behind, so the test proves nothing";

    // The next start (any command) removes the leftovers and nothing else.
    const pid_t next = start("app.version", "{}");
    const int status = wait_for(next);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    auto after = files();
    for (auto it = after.begin(); it != after.end();) {
      // Side files of the cache may stay (they are the cache's own to trim); the user's folders must be as before.
      if (it->first.rfind("cache/", 0) == 0 && it->first.find(".part") == std::string::npos)
        it = after.erase(it);
      else
        ++it;
    }
    auto expected = before;
    for (auto it = expected.begin(); it != expected.end();)
      it = it->first.rfind("cache/", 0) == 0 ? expected.erase(it) : std::next(it);
    EXPECT_EQ(after, expected);
    std::error_code ec;
    EXPECT_TRUE(fs::is_empty(pending_, ec));
  }
  EXPECT_EQ(gw::test::read_file((work_ / ".notes.part").string()), "mine\n");  // not ours: never listed
}

}  // namespace

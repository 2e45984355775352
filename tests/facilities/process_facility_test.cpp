// process.restart: what it would run, checked with a stand-in for exec, and
// a real restart of a small probe program.
#include "facilities/process/process_facility.h"
#include "support/invoke.h"
#include "support/run_program.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>

namespace gw::facilities {
namespace {

namespace fs = std::filesystem;

TEST(ProcessRestart, RunsTheSameProgramWithTheSameArguments) {
  std::string program;
  std::vector<std::string> args;
  auto restarter = std::make_shared<Restarter>([&](const std::string& p, const std::vector<std::string>& a) {
    program = p;
    args = a;
    errno = ENOENT;
    return -1;
  });
  CommandRegistry registry;
  register_process_facility(registry, restarter);
  ASSERT_TRUE(registry.find("process.restart")->facility);
  Outcome o = test::invoke(registry, "process.restart");
  ASSERT_FALSE(o.ok());
  EXPECT_EQ(o.error(), "failed to restart: No such file or directory");
  EXPECT_EQ(program, fs::read_symlink("/proc/self/exe").string());
  ASSERT_FALSE(args.empty());
  EXPECT_EQ(args, Restarter::current_arguments());
}

TEST(ProcessRestart, AnInstalledCopyRestartsThroughTheCurrentVersion) {
  test::TempDir tmp;
  const fs::path exe = tmp / "versions" / "0.1.3" / "gridwren";
  fs::create_directories(exe.parent_path());
  std::ofstream(exe) << "";
  // Not installed yet (no `current`): the program itself.
  EXPECT_EQ(Restarter::program_to_run(exe), exe);
  fs::create_symlink("versions/0.2.0", tmp / "current");
  EXPECT_EQ(Restarter::program_to_run(exe), tmp / "current" / "gridwren");
  EXPECT_EQ(Restarter::program_to_run("/usr/bin/gridwren"), fs::path("/usr/bin/gridwren"));
}

TEST(ProcessRestart, ReplacesTheProcessForReal) {
  auto [exit_code, out] = test::run_program(RESTART_PROBE " one 'two words' 2>&1");
  EXPECT_EQ(exit_code, 0) << out;
  EXPECT_EQ(out, "restarted with: one|two words; inherited descriptor closed\n");
}

}  // namespace
}  // namespace gw::facilities

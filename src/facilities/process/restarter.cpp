#include "facilities/process/restarter.h"

#include "core/logger.h"
#include "core/system_error.h"
#include "facilities/updater/install_layout.h"

#include <linux/close_range.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

namespace gw::facilities {

namespace fs = std::filesystem;

namespace {
const log::Logger kLog("gridwren::facilities::process");
}

int Restarter::exec_program(const std::string& program, const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // Sockets, the log file and the D-Bus connection must not leak into the new process.
  ::syscall(SYS_close_range, 3U, ~0U, CLOSE_RANGE_CLOEXEC);
  ::execv(program.c_str(), args.data());
  return -1;
}

fs::path Restarter::program_to_run(const fs::path& running_executable) {
  if (auto layout = InstallLayout::containing(running_executable))
    return layout->current() / running_executable.filename();
  return running_executable;
}

std::vector<std::string> Restarter::current_arguments() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> args;
  std::size_t start = 0;
  while (start < raw.size()) {
    std::size_t end = raw.find('\0', start);
    if (end == std::string::npos) end = raw.size();
    args.push_back(raw.substr(start, end - start));
    start = end + 1;
  }
  return args;
}

Outcome Restarter::restart() const {
  const fs::path running = running_executable();
  if (running.empty()) return Outcome::failure("failed to restart: cannot find the running program");
  const fs::path program = program_to_run(running);
  auto args = current_arguments();
  if (args.empty()) args.push_back(program.string());
  kLog.info("restarting '" + program.string() + "'");
  exec_(program.string(), args);
  const int err = errno;
  kLog.error("restart failed: " + system_error_text(err));
  return Outcome::failure("failed to restart: " + system_error_text(err));
}

}  // namespace gw::facilities

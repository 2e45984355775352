#pragma once
// Restarts the app by replacing the process image with a fresh start of the
// same program and arguments. In an installed copy the fresh start goes
// through <root>/current, so after an update the new version is the one
// that comes up.
#include "core/outcome.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace gw::facilities {

class Restarter {
 public:
  // Replaces the process; returns only on failure (with errno set).
  using Exec = std::function<int(const std::string& program, const std::vector<std::string>& argv)>;

  // The real exec: every inherited descriptor but 0-2 is closed across it.
  static int exec_program(const std::string& program, const std::vector<std::string>& argv);

  explicit Restarter(Exec exec = &Restarter::exec_program) : exec_(std::move(exec)) {}

  // Never returns on success; the failure text otherwise.
  Outcome restart() const;

  // What restart() runs: the program...
  static std::filesystem::path program_to_run(const std::filesystem::path& running_executable);
  // ...with the arguments this process was started with (argv[0] included).
  static std::vector<std::string> current_arguments();

 private:
  Exec exec_;
};

}  // namespace gw::facilities

#pragma once
// Runs a shell command line and keeps what it printed on standard output.
#include <string>

namespace gw::test {

struct ProgramRun {
  int exit_code = -1;  // -1 when it did not exit normally
  std::string out;
};

ProgramRun run_program(const std::string& command_line);

}  // namespace gw::test

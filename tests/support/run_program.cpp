/*
 * Runs a command line through popen's shell, gathers its output until end of file, then closes the
 * pipe to learn the exit status.
 */
#include "support/run_program.h"

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <stdexcept>

namespace gw::test {

ProgramRun run_program(const std::string& command_line) {
  FILE* pipe = ::popen(command_line.c_str(), "r");
  if (pipe == nullptr) throw std::runtime_error("test: cannot run " + command_line);
  ProgramRun run;
  std::array<char, 4096> buf{};
  while (std::size_t n = std::fread(buf.data(), 1, buf.size(), pipe)) run.out.append(buf.data(), n);
  int status = ::pclose(pipe);
  // Death by signal leaves exit_code at -1.
  if (status != -1 && WIFEXITED(status)) run.exit_code = WEXITSTATUS(status);
  return run;
}

}  // namespace gw::test

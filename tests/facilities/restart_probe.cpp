// A program that restarts itself once through the process facility's
// Restarter and then reports what the fresh start received.
#include "facilities/process/restarter.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  if (const char* fd_text = std::getenv("GW_RESTART_PROBE_FD")) {
    std::string args;
    for (int i = 1; i < argc; ++i) args += std::string(i > 1 ? "|" : "") + argv[i];
    const bool fd_closed = ::fcntl(std::atoi(fd_text), F_GETFD) == -1;
    std::printf("restarted with: %s; inherited descriptor %s\n", args.c_str(), fd_closed ? "closed" : "open");
    return 0;
  }
  // A descriptor opened without close-on-exec: the restart must not pass it on.
  int fd = ::open("/dev/null", O_RDONLY);
  ::setenv("GW_RESTART_PROBE_FD", std::to_string(fd).c_str(), 1);
  std::fflush(stdout);
  gw::Outcome o = gw::facilities::Restarter().restart();
  std::printf("restart failed: %s\n", o.ok() ? "returned" : o.error().c_str());
  return 1;
}

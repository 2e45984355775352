/*
 * Opens input files and admits only regular ones, testing the open descriptor so that the file
 * checked is the file read. check_input_opens runs the same test and closes the descriptor again.
 */
#include "commands/table/common/os_error.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace gw::table {

int open_input_file(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return -1;
  struct stat st {};
  int error = 0;
  if (::fstat(fd, &st) != 0)
    error = errno;
  else if (S_ISDIR(st.st_mode))
    error = EISDIR;
  else if (!S_ISREG(st.st_mode))
    error = kNotARegularFile;
  if (error == 0) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
  }
  ::close(fd);
  // close may overwrite errno, so the saved reason is restored last.
  errno = error;
  return -1;
}

Status check_input_opens(const std::string& path) {
  const int fd = open_input_file(path);
  if (fd < 0) return Status::failure(os_error_text(errno));
  ::close(fd);
  return ok_status();
}

}  // namespace gw::table

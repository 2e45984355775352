#pragma once
// The operating system's text for an errno value, e.g. "No such file or directory (os error 2)".
#include "core/outcome.h"

#include <cstring>
#include <string>

namespace gw::table {

// Not an errno value: set by open_input_file for a pipe, device or socket.
inline constexpr int kNotARegularFile = 100000;

inline std::string os_error_text(int error) {
  if (error == kNotARegularFile) return "Not a regular file: a pipe, device or socket cannot be read as a table";
  return std::string(std::strerror(error)) + " (os error " + std::to_string(error) + ")";
}

// Opens an input for reading, refusing at once what is not a regular file: a
// folder fails with EISDIR, a pipe, device or socket with kNotARegularFile
// (opening never waits for a pipe's writer). Returns the descriptor or -1 with errno set.
int open_input_file(const std::string& path);

// Whether `path` opens as open_input_file opens it; the error is os_error_text's.
Status check_input_opens(const std::string& path);

}  // namespace gw::table

#pragma once
// The operating system's text for an errno value, e.g. "No such file or directory (os error 2)".
#include <cstring>
#include <string>

namespace gw::table {

inline std::string os_error_text(int error) {
  return std::string(std::strerror(error)) + " (os error " + std::to_string(error) + ")";
}

}  // namespace gw::table

#pragma once
// The one way the host words an errno value: the system's own text, as
// strerror gives it, but safe to call from any thread.
#include <string>
#include <system_error>

namespace gw {

inline std::string system_error_text(int err) { return std::generic_category().message(err); }

}  // namespace gw

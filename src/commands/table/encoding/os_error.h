#pragma once
// The operating system's own wording for an errno value, used after the fixed
// prefixes of this module's error texts.
#include <string>
#include <system_error>

namespace gw::table::encoding {

inline std::string os_error_text(int error_number) { return std::generic_category().message(error_number); }

}  // namespace gw::table::encoding

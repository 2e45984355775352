#pragma once
// A success without a value, or an error text.
#include "app/outcome.h"

#include <variant>

namespace gw::sql {

using Status = Result<std::monostate>;
inline Status ok_status() { return Status(std::monostate{}); }

}  // namespace gw::sql

#pragma once
// The desktop clipboard. src/platform/gtk/ implements it.
#include "core/outcome.h"

#include <string>

namespace gw::platform {

class Clipboard {
 public:
  virtual ~Clipboard() = default;
  virtual Status write_text(const std::string& text) = 0;
};

}  // namespace gw::platform

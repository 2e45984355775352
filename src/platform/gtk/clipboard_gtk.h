#pragma once
// platform::Clipboard over the default GDK display's clipboard.
#include "platform/clipboard.h"

namespace gw::platform::gtk {

class ClipboardGtk final : public Clipboard {
 public:
  Status write_text(const std::string& text) override;
};

}  // namespace gw::platform::gtk

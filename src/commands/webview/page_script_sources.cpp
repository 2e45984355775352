/*
 * Finds an embedded page script by a linear, case-sensitive scan of the names and hands back its
 * text without copying it.
 */
#include "commands/webview/page_script_sources.h"

#include <algorithm>

namespace gw::webview {

std::string_view page_script_source(std::string_view file_name) {
  const auto& files = embedded_page_scripts();
  auto it = std::find_if(files.begin(), files.end(), [&](const EmbeddedFile& f) { return f.name == file_name; });
  return it == files.end() ? std::string_view() : it->text;
}

}  // namespace gw::webview

#include "facilities/opener/opener_facility.h"

#include "core/logger.h"

#include <cctype>
#include <filesystem>

namespace gw::facilities {

namespace {

const log::Logger kLog("gridwren::facilities::opener");

struct UrlArgs {
  std::string url;
  static UrlArgs decode(const ArgReader& r) { return {r.required<std::string>("url")}; }
};

struct PathArgs {
  std::string path;
  static PathArgs decode(const ArgReader& r) {
    PathArgs a{r.required<std::string>("path")};
    if (a.path.empty() || a.path[0] != '/') r.fail("path", "invalid value: expected an absolute path");
    return a;
  }
};

Outcome launch(platform::Launcher& launcher, const std::string& uri) {
  Status launched = launcher.launch_default(uri);
  if (!launched) return Outcome::failure("Failed to open '" + uri + "': " + launched.error());
  return Outcome::success();
}

// The freedesktop file-manager interface selects the item; without a file
// manager on the bus, the folder itself is opened.
Outcome reveal(platform::Launcher& launcher, const std::string& path) {
  if (launcher.show_in_file_manager(launcher.file_uri(path))) return Outcome::success();
  return launch(launcher, launcher.file_uri(std::filesystem::path(path).parent_path().string()));
}

// The scheme of a URI as RFC 3986 spells it (a letter, then letters, digits,
// "+", "-" or "."), lower-cased; empty when the text has none.
std::string scheme_of(const std::string& url) {
  const std::size_t colon = url.find(':');
  if (colon == std::string::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(url[0]))) return "";
  std::string scheme;
  for (std::size_t i = 0; i < colon; ++i) {
    const auto c = static_cast<unsigned char>(url[i]);
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return "";
    scheme += static_cast<char>(std::tolower(c));
  }
  return scheme;
}

}  // namespace

bool is_openable_url(const std::string& url) {
  const std::string s = scheme_of(url);
  return s == "http" || s == "https" || s == "mailto";
}

void register_opener_facility(CommandRegistry& registry, platform::Launcher& launcher) {
  platform::Launcher* l = &launcher;
  registry.add(facility_command<UrlArgs>("opener.open_url", Execution::Worker, [l](const UrlArgs& a, const Caller&) {
    if (!is_openable_url(a.url))
      return Outcome::failure("Refusing to open '" + a.url +
                              "': only http, https and mailto addresses open in the browser");
    kLog.info("opening an address in the default browser");
    return launch(*l, a.url);
  }));
  registry.add(facility_command<PathArgs>("opener.open_path", Execution::Worker, [l](const PathArgs& a, const Caller&) {
    if (!std::filesystem::exists(a.path))
      return Outcome::failure("Failed to open '" + a.path + "': no such file or folder");
    return launch(*l, l->file_uri(a.path));
  }));
  registry.add(
      facility_command<PathArgs>("opener.reveal_item_in_dir", Execution::Worker, [l](const PathArgs& a, const Caller&) {
        if (!std::filesystem::exists(a.path))
          return Outcome::failure("Failed to reveal '" + a.path + "': no such file or folder");
        return reveal(*l, a.path);
      }));
}

}  // namespace gw::facilities

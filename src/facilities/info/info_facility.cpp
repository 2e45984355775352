#include "facilities/info/info_facility.h"

#include "core/app_config.h"

#include <sys/utsname.h>

#include <clocale>
#include <cstdlib>

namespace gw::facilities {

namespace {

Command constant(std::string name, json value) {
  Command c = sync_command<NoArgs>(std::move(name), Execution::Inline,
                                   [value](const NoArgs&, const Caller&) { return Outcome::success(value); });
  c.facility = true;
  return c;
}

std::string uname_field(char (utsname::*field)[sizeof(utsname::machine)]) {
  utsname u{};
  if (::uname(&u) != 0) return "";
  return u.*field;
}

std::string machine_arch() {
  std::string m = uname_field(&utsname::machine);
  return m == "amd64" ? "x86_64" : m;
}

// BCP-47 tag from the POSIX locale variables ("de_DE.UTF-8" -> "de-DE"); null when unset or "C".
json locale_tag() {
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(var);
    if (v == nullptr || *v == '\0') continue;
    std::string s(v);
    s = s.substr(0, s.find_first_of(".@"));
    if (s == "C" || s == "POSIX" || s.empty()) return nullptr;
    for (char& ch : s)
      if (ch == '_') ch = '-';
    return s;
  }
  return nullptr;
}

}  // namespace

void register_info_facility(CommandRegistry& registry) {
  registry.add(constant("app.name", std::string(config::kProductName)));
  registry.add(constant("app.version", std::string(config::kVersion)));
  registry.add(constant("app.identifier", std::string(config::kIdentifier)));
  registry.add(constant("app.bundle_type", "folder"));
  registry.add(constant("app.framework_version", "gtk4-webkitgtk6"));

  registry.add(constant("os.platform", "linux"));
  registry.add(constant("os.family", "unix"));
  registry.add(constant("os.type", "linux"));
  registry.add(constant("os.exe_extension", ""));
  registry.add(constant("os.arch", machine_arch()));
  registry.add(constant("os.version", uname_field(&utsname::release)));
  Command locale = sync_command<NoArgs>("os.locale", Execution::Inline,
                                        [](const NoArgs&, const Caller&) { return Outcome::success(locale_tag()); });
  locale.facility = true;
  registry.add(std::move(locale));
}

}  // namespace gw::facilities

/*
 * Turns open requests, deep links and second launches into events for the front end. Opened files
 * are also kept in OpenedFiles, which two commands read and clear, so a page that missed the event
 * can still fetch them. Links are cut before their query for console and log lines, while the
 * events carry them whole.
 */
#include "root/desktop_requests.h"

#include "core/app_config.h"
#include "core/logger.h"

namespace gw {

namespace {

const log::Logger kLog("gridwren::app::desktop_requests");

// Only s is lowered, so the prefix must be given in lower case.
bool starts_with_ci(const std::string& s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  return true;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<std::string> file_url_to_path(const std::string& url) {
  if (!starts_with_ci(url, "file://")) return std::nullopt;
  std::string rest = url.substr(7);
  if (starts_with_ci(rest, "localhost/")) rest = rest.substr(9);
  if (rest.empty() || rest[0] != '/') return std::nullopt;  // another host, or no path
  // The cut comes before decoding, so an escaped "%3F" survives as a question mark in the file
  // name.
  rest = rest.substr(0, rest.find_first_of("?#"));
  std::string path;
  path.reserve(rest.size());
  for (std::size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] != '%') {
      path += rest[i];
      continue;
    }
    // Both hex digits must be present; a path ending in "%4" is malformed.
    if (i + 2 >= rest.size()) return std::nullopt;
    int hi = hex_value(rest[i + 1]), lo = hex_value(rest[i + 2]);
    // "%00" is refused too, as a zero byte would end the path early wherever it is used as a C
    // string.
    if (hi < 0 || lo < 0 || (hi == 0 && lo == 0)) return std::nullopt;
    // For "%20" this is 2 * 16 + 0 = 32, a space. Bytes are decoded singly, so a multi-byte UTF-8
    // name comes out intact.
    path += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return path;
}

std::string without_query(const std::string& url) { return url.substr(0, url.find_first_of("?#")); }

std::string quoted_list(const std::vector<std::string>& items) {
  std::string out = "[";
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += ", ";
    out += '"';
    for (char c : items[i]) {
      if (c == '"' || c == '\\') out += '\\';
      out += c;
    }
    out += '"';
  }
  return out + "]";
}

void handle_open_request(const std::vector<std::string>& urls, OpenedFiles& opened, EventEmitter& events) {
  std::vector<std::string> file_urls;
  for (const auto& url : urls)
    if (starts_with_ci(url, "file:")) file_urls.push_back(url);
  // Returning here leaves the earlier opened files in place. Once there is a file: URL, the list
  // is replaced even if no URL yields a path.
  if (file_urls.empty()) return;
  std::vector<std::string> paths;
  for (const auto& url : file_urls) {
    if (auto path = file_url_to_path(url))
      paths.push_back(*path);
    else
      kLog.warn("skipped an opened file that is not a local path: '" + url + "'");
  }
  // Stored before the event is sent, so a listener that answers by calling get_opened_files sees
  // the new list.
  opened.replace(paths);
  events.emit("file-opened", paths);
}

void handle_deep_links(const std::vector<std::string>& urls, EventEmitter& events, std::ostream& out) {
  std::vector<std::string> shown;
  for (const auto& url : urls) shown.push_back(without_query(url));
  std::string line = "Deep link received: " + quoted_list(shown);
  out << line << std::endl;
  kLog.info(line);
  events.emit("deep-link-received", urls);
}

void handle_second_launch(const std::vector<std::string>& args, const std::string& cwd, EventEmitter& events,
                          std::ostream& out) {
  // Arguments may carry a sign-in link; the line shows links without their query.
  std::vector<std::string> shown;
  for (const auto& a : args)
    shown.push_back(starts_with_ci(a, std::string(config::kDeepLinkScheme) + ":") ? without_query(a) : a);
  out << config::kProductName << ", " << quoted_list(shown) << ", " << cwd << std::endl;
  events.emit("single-instance", args);
}

// Both commands keep a reference to `opened`, which must outlive the registry's use of them.
void register_opened_files_commands(CommandRegistry& registry, OpenedFiles& opened) {
  registry.add(sync_command<NoArgs>("get_opened_files", Execution::Inline, [&opened](const NoArgs&, const Caller&) {
    return Outcome::success(opened.get());
  }));
  registry.add(sync_command<NoArgs>("clear_opened_files", Execution::Inline, [&opened](const NoArgs&, const Caller&) {
    opened.clear();
    return Outcome::success();
  }));
}

}  // namespace gw

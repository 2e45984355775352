#pragma once
// What the desktop hands the app from outside: files to open, links of the
// app's own scheme, and second launches. These handlers turn them into host
// state and front-end events; the platform layer decides when they arrive.
#include "core/command_registry.h"
#include "core/events.h"
#include "root/opened_files.h"

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace gw {

// An open request from the desktop: keeps the file: URLs, replaces the opened
// files with their paths and sends "file-opened" (nothing happens without any file: URL).
void handle_open_request(const std::vector<std::string>& urls, OpenedFiles& opened, EventEmitter& events);

// Links of the app's scheme: printed without query or fragment (a sign-in link
// carries a token), then sent unchanged with "deep-link-received".
void handle_deep_links(const std::vector<std::string>& urls, EventEmitter& events, std::ostream& out);

// A second launch handed to this instance: one line naming its arguments and
// working directory, then "single-instance" with the arguments.
void handle_second_launch(const std::vector<std::string>& args, const std::string& cwd, EventEmitter& events,
                          std::ostream& out);

// "/a/b c.csv" from "file:///a/b%20c.csv"; nothing for other URLs or malformed ones.
std::optional<std::string> file_url_to_path(const std::string& url);
// The URL without its query and fragment.
std::string without_query(const std::string& url);
// ["a", "b"] — the bracketed, double-quoted list form used in the console lines.
std::string quoted_list(const std::vector<std::string>& items);

// get_opened_files / clear_opened_files.
void register_opened_files_commands(CommandRegistry& registry, OpenedFiles& opened);

}  // namespace gw

#pragma once
// Textual path operations with the semantics JavaScript programmers know
// from Node's `path.posix` (the front end's mental model). They never touch
// the disk; `resolve` reads only the current directory.
#include <string>
#include <string_view>
#include <vector>

namespace gw::facilities::posix_path {

std::string normalize(std::string_view path);
std::string join(const std::vector<std::string>& parts);
std::string resolve(const std::vector<std::string>& parts, std::string_view cwd);
std::string basename(std::string_view path, std::string_view strip_suffix = {});
std::string dirname(std::string_view path);
// The extension without its dot ("report.csv" -> "csv"); "" when there is none.
std::string extension(std::string_view path);
bool is_absolute(std::string_view path);

}  // namespace gw::facilities::posix_path

#include "facilities/path/posix_path.h"

namespace gw::facilities::posix_path {

namespace {

std::string_view strip_trailing_slashes(std::string_view p) {
  while (p.size() > 1 && p.back() == '/') p.remove_suffix(1);
  return p;
}

}  // namespace

bool is_absolute(std::string_view path) { return !path.empty() && path.front() == '/'; }

std::string normalize(std::string_view path) {
  if (path.empty()) return ".";
  const bool absolute = is_absolute(path);
  const bool trailing_slash = path.back() == '/';
  std::vector<std::string_view> kept;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view part = path.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!kept.empty() && kept.back() != "..")
        kept.pop_back();
      else if (!absolute)
        kept.push_back(part);
      // ".." above the root stays at the root
      continue;
    }
    kept.push_back(part);
  }
  std::string out = absolute ? "/" : "";
  for (std::size_t i = 0; i < kept.size(); ++i) {
    if (i > 0) out += '/';
    out += kept[i];
  }
  if (out.empty()) return ".";
  if (trailing_slash && out != "/") out += '/';
  return out;
}

std::string join(const std::vector<std::string>& parts) {
  std::string joined;
  for (const auto& part : parts) {
    if (part.empty()) continue;
    if (!joined.empty()) joined += '/';
    joined += part;
  }
  return normalize(joined);
}

std::string resolve(const std::vector<std::string>& parts, std::string_view cwd) {
  std::string resolved;
  for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
    if (it->empty()) continue;
    resolved = resolved.empty() ? *it : *it + "/" + resolved;
    if (is_absolute(*it)) break;
  }
  if (!is_absolute(resolved)) resolved = std::string(cwd) + (resolved.empty() ? "" : "/" + resolved);
  std::string out = normalize(resolved);
  if (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

std::string basename(std::string_view path, std::string_view strip_suffix) {
  std::string_view p = strip_trailing_slashes(path);
  if (p == "/") return "";
  std::size_t slash = p.rfind('/');
  std::string_view base = slash == std::string_view::npos ? p : p.substr(slash + 1);
  if (!strip_suffix.empty() && base.size() > strip_suffix.size() &&
      base.substr(base.size() - strip_suffix.size()) == strip_suffix)
    base.remove_suffix(strip_suffix.size());
  return std::string(base);
}

std::string dirname(std::string_view path) {
  if (path.empty()) return ".";
  std::string_view p = strip_trailing_slashes(path);
  std::size_t slash = p.rfind('/');
  if (slash == std::string_view::npos) return ".";
  std::string_view dir = strip_trailing_slashes(p.substr(0, slash));
  if (dir.empty()) return "/";
  return std::string(dir);
}

std::string extension(std::string_view path) {
  std::string base = basename(path);
  std::size_t dot = base.rfind('.');
  if (dot == std::string::npos || dot == 0) return "";  // ".bashrc" has no extension
  return base.substr(dot + 1);
}

}  // namespace gw::facilities::posix_path

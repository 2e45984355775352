/*
 * Parses, prints and orders semantic versions. parse() cuts the text from the back: build data
 * first, then the pre-release, and what is left must be exactly three numbers. to_string() joins
 * the parts again into text that parse() accepts. Pre-release identifiers stay text and are judged
 * numeric or not at each comparison, which relies on parse() having refused numbers too large for
 * 64 bits.
 */
#include "facilities/updater/version.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace gw::facilities {

namespace {

// Empty parts are kept: "1..2" gives "1", "" and "2", and empty text gives one empty part. That is
// how stray dots reach the checks that refuse them. The parts point into the text behind `s`,
// which must outlive them.
std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = s.find(sep, start);
    parts.push_back(s.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

bool all_digits(std::string_view s) {
  // Taken as unsigned char because std::isdigit is undefined for negative values, which plain char
  // can hold.
  return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
}

bool identifier_chars(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isalnum(c) || c == '-'; });
}

// Accepts "0" but not "01", and fails when the value does not fit 64 bits.
bool numeric(std::string_view s, std::uint64_t& out) {
  if (!all_digits(s) || (s.size() > 1 && s[0] == '0')) return false;
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && ptr == s.data() + s.size();
}

}  // namespace

Result<Version> Version::parse(std::string_view text) {
  auto bad = [&] { return Result<Version>::failure("'" + std::string(text) + "' is not a semantic version"); };
  std::string_view s = text;
  if (!s.empty() && (s[0] == 'v' || s[0] == 'V')) s.remove_prefix(1);
  Version v;
  // Build data has to go first, since it may contain a '-': "1.0.0+a-b" has the build "a-b" and no
  // pre-release.
  if (auto plus = s.find('+'); plus != std::string_view::npos) {
    std::string_view build = s.substr(plus + 1);
    for (auto id : split(build, '.'))
      if (!identifier_chars(id)) return bad();
    v.build = std::string(build);
    s = s.substr(0, plus);
  }
  if (auto dash = s.find('-'); dash != std::string_view::npos) {
    for (auto id : split(s.substr(dash + 1), '.')) {
      std::uint64_t n;
      // `n` is only there for the check: "1.0.0-01" is refused for its leading zero, while
      // "1.0.0-0a" passes as a name.
      if (!identifier_chars(id) || (all_digits(id) && !numeric(id, n))) return bad();
      v.prerelease.emplace_back(id);
    }
    s = s.substr(0, dash);
  }
  auto core = split(s, '.');
  if (core.size() != 3 || !numeric(core[0], v.major) || !numeric(core[1], v.minor) || !numeric(core[2], v.patch))
    return bad();
  return v;
}

std::string Version::to_string() const {
  std::string out = std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
  for (std::size_t i = 0; i < prerelease.size(); ++i) out += (i == 0 ? "-" : ".") + prerelease[i];
  if (!build.empty()) out += "+" + build;
  return out;
}

std::strong_ordering Version::operator<=>(const Version& o) const {
  if (auto c = major <=> o.major; c != 0) return c;
  if (auto c = minor <=> o.minor; c != 0) return c;
  if (auto c = patch <=> o.patch; c != 0) return c;
  // A pre-release sorts before the release itself.
  if (prerelease.empty() && o.prerelease.empty()) return std::strong_ordering::equal;
  if (prerelease.empty()) return std::strong_ordering::greater;
  if (o.prerelease.empty()) return std::strong_ordering::less;
  for (std::size_t i = 0; i < prerelease.size() && i < o.prerelease.size(); ++i) {
    const auto& a = prerelease[i];
    const auto& b = o.prerelease[i];
    const bool an = all_digits(a), bn = all_digits(b);
    if (an && bn) {
      // Compared as numbers, so rc.2 comes before rc.10, which text order would reverse.
      if (auto c = std::stoull(a) <=> std::stoull(b); c != 0) return c;
    } else if (an != bn) {
      return an ? std::strong_ordering::less : std::strong_ordering::greater;  // numbers before names
    } else if (auto c = a.compare(b); c != 0) {
      return c < 0 ? std::strong_ordering::less : std::strong_ordering::greater;
    }
  }
  // All shared identifiers are equal here, so the shorter list comes first: 1.0.0-rc before
  // 1.0.0-rc.1.
  return prerelease.size() <=> o.prerelease.size();
}

}  // namespace gw::facilities

#pragma once
// Semantic versions (semver.org 2.0): MAJOR.MINOR.PATCH, an optional
// pre-release after '-', optional build data after '+' (ignored when
// comparing). A leading 'v' is accepted, as release tags often carry one.
// Written here because no Debian package offers a C++ semver parser; the
// rules are short and fully covered by tests.
#include "core/outcome.h"

#include <compare>
#include <cstdint>
#include <string>
#include <vector>

namespace gw::facilities {

struct Version {
  std::uint64_t major = 0, minor = 0, patch = 0;
  std::vector<std::string> prerelease;  // dot-separated identifiers
  std::string build;

  static Result<Version> parse(std::string_view text);
  std::string to_string() const;  // canonical form, without 'v'
  // Precedence order; build data does not count.
  std::strong_ordering operator<=>(const Version& other) const;
  bool operator==(const Version& other) const { return (*this <=> other) == 0; }
};

}  // namespace gw::facilities

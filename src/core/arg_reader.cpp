/*
 * Turns values of a command's JSON arguments into C++ types and throws ArgumentError at the first
 * one that does not fit. The constructor makes sure there is an object to search, find looks a key
 * up in it, and the convert specialization for the wanted type checks the JSON kind before
 * reading. Errors about a key go through fail, which adds the key and command names.
 */
#include "core/arg_reader.h"

#include <cmath>
#include <limits>

namespace gw {

namespace {
// The reader keeps only a reference to its arguments, so the object used for null must outlive it;
// a static does.
const json& empty_object() {
  static const json kEmpty = json::object();
  return kEmpty;
}
}  // namespace

ArgReader::ArgReader(std::string_view command, const json& args)
    : command_(command), args_(args.is_null() ? empty_object() : args) {
  if (!args_.is_object()) {
    throw ArgumentError("invalid args for command `" + command_ + "`: expected an object, found " +
                        std::string(args_.type_name()));
  }
}

const json* ArgReader::find(std::string_view key) const {
  auto it = args_.find(std::string(key));
  return it == args_.end() ? nullptr : &*it;
}

void ArgReader::fail(std::string_view key, const std::string& why) const {
  throw ArgumentError("invalid args `" + std::string(key) + "` for command `" + command_ + "`: " + why);
}

void ArgReader::type_error(std::string_view key, const char* expected, const json& found) const {
  fail(key, std::string("invalid type: expected ") + expected + ", found " + found.type_name());
}

template <>
std::string ArgReader::convert<std::string>(std::string_view key, const json& v) const {
  if (!v.is_string()) type_error(key, "a string", v);
  return v.get<std::string>();
}

template <>
bool ArgReader::convert<bool>(std::string_view key, const json& v) const {
  if (!v.is_boolean()) type_error(key, "a boolean", v);
  return v.get<bool>();
}

template <>
std::int64_t ArgReader::convert<std::int64_t>(std::string_view key, const json& v) const {
  if (v.is_number_integer()) {
    // is_number_integer also holds for unsigned values, so 9223372036854775808 is refused here
    // instead of turning negative in the conversion.
    if (v.is_number_unsigned() && v.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
      fail(key, "integer out of range");
    return v.get<std::int64_t>();
  }
  // JavaScript sends every number as a double; accept those with no fraction.
  if (v.is_number_float()) {
    double d = v.get<double>();
    // 3.0 reads as 3, while 3.5 falls through to the type error. The bound stays just under 2^63,
    // from which on the cast would be undefined.
    if (std::isfinite(d) && std::floor(d) == d && std::fabs(d) < 9.2e18) return static_cast<std::int64_t>(d);
  }
  type_error(key, "an integer", v);
}

template <>
std::uint64_t ArgReader::convert<std::uint64_t>(std::string_view key, const json& v) const {
  // Going through the signed reader accepts 5.0 too, but caps the range at 2^63 - 1.
  std::int64_t i = convert<std::int64_t>(key, v);
  if (i < 0) fail(key, "invalid value: expected a non-negative integer, found " + std::to_string(i));
  return static_cast<std::uint64_t>(i);
}

template <>
double ArgReader::convert<double>(std::string_view key, const json& v) const {
  if (!v.is_number()) type_error(key, "a number", v);
  return v.get<double>();
}

template <>
json ArgReader::convert<json>(std::string_view, const json& v) const {
  return v;
}

template <>
std::vector<std::string> ArgReader::convert<std::vector<std::string>>(std::string_view key, const json& v) const {
  if (!v.is_array()) type_error(key, "an array of strings", v);
  std::vector<std::string> out;
  out.reserve(v.size());
  for (const auto& item : v) {
    if (!item.is_string()) type_error(key, "an array of strings", v);
    out.push_back(item.get<std::string>());
  }
  return out;
}

}  // namespace gw

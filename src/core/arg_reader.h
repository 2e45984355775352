#pragma once
// Decodes a command's JSON argument object into typed values before the
// command body runs. A missing or mistyped key stops decoding with an error
// that names the command and the key.
#include "core/outcome.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace gw {

// Thrown only inside decoding; the registry turns it into the command's error text.
class ArgumentError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ArgReader {
 public:
  ArgReader(std::string_view command, const json& args);
  // The reader refers to the arguments; a temporary would be gone before it is read.
  ArgReader(std::string_view command, json&& args) = delete;

  template <class T>
  T required(std::string_view key) const {
    const json* v = find(key);
    if (v == nullptr || v->is_null()) fail(key, "missing required key `" + std::string(key) + "`");
    return convert<T>(key, *v);
  }

  // A key that is absent or null reads as "not given".
  template <class T>
  std::optional<T> optional(std::string_view key) const {
    const json* v = find(key);
    if (v == nullptr || v->is_null()) return std::nullopt;
    return convert<T>(key, *v);
  }

  template <class T>
  T optional_or(std::string_view key, T fallback) const {
    auto v = optional<T>(key);
    return v ? std::move(*v) : std::move(fallback);
  }

  std::string_view command() const { return command_; }

  [[noreturn]] void fail(std::string_view key, const std::string& why) const;

 private:
  const json* find(std::string_view key) const;

  template <class T>
  T convert(std::string_view key, const json& v) const;

  [[noreturn]] void type_error(std::string_view key, const char* expected, const json& found) const;

  std::string command_;
  const json& args_;
};

template <>
std::string ArgReader::convert<std::string>(std::string_view, const json&) const;
template <>
bool ArgReader::convert<bool>(std::string_view, const json&) const;
template <>
std::int64_t ArgReader::convert<std::int64_t>(std::string_view, const json&) const;
template <>
std::uint64_t ArgReader::convert<std::uint64_t>(std::string_view, const json&) const;
template <>
double ArgReader::convert<double>(std::string_view, const json&) const;
template <>
json ArgReader::convert<json>(std::string_view, const json&) const;
template <>
std::vector<std::string> ArgReader::convert<std::vector<std::string>>(std::string_view, const json&) const;

}  // namespace gw

#pragma once
// Commands answer with one JSON value or one human-readable error text; these
// two small types carry that answer without exceptions crossing layers.
#include <nlohmann/json.hpp>

#include <string>
#include <utility>
#include <variant>

namespace gw {

using json = nlohmann::json;

class Outcome {
 public:
  static Outcome success(json value = nullptr) { return Outcome(std::in_place_index<0>, std::move(value)); }
  static Outcome failure(std::string message) { return Outcome(std::in_place_index<1>, std::move(message)); }

  bool ok() const { return data_.index() == 0; }
  const json& value() const { return std::get<0>(data_); }
  json& value() { return std::get<0>(data_); }
  const std::string& error() const { return std::get<1>(data_); }

 private:
  template <std::size_t I, class T>
  Outcome(std::in_place_index_t<I> tag, T&& v) : data_(tag, std::forward<T>(v)) {}
  std::variant<json, std::string> data_;
};

// A value of T or an error text.
template <class T>
class Result {
 public:
  Result(T value) : data_(std::in_place_index<0>, std::move(value)) {}
  static Result failure(std::string message) { return Result(std::in_place_index<1>, std::move(message)); }

  bool ok() const { return data_.index() == 0; }
  explicit operator bool() const { return ok(); }
  const T& value() const& { return std::get<0>(data_); }
  T& value() & { return std::get<0>(data_); }
  T&& value() && { return std::get<0>(std::move(data_)); }
  const T& operator*() const { return value(); }
  const T* operator->() const { return &value(); }
  const std::string& error() const { return std::get<1>(data_); }

 private:
  template <std::size_t I, class U>
  Result(std::in_place_index_t<I> tag, U&& v) : data_(tag, std::forward<U>(v)) {}
  std::variant<T, std::string> data_;
};

// Success without a value, or an error text.
using Status = Result<std::monostate>;
inline Status ok_status() { return Status(std::monostate{}); }

}  // namespace gw

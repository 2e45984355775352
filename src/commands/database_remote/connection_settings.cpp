/*
 * Checks a connection given as JSON and turns it into settings, and derives two names from them:
 * the keyring item for the password and the key for sharing sessions. Decoding stops at the first
 * bad field and names it in the error.
 */
#include "commands/database_remote/connection_settings.h"

#include <array>
#include <string_view>

namespace gw::remote {

namespace {

constexpr std::array<std::string_view, 4> kTlsModes{"disable", "prefer", "require", "verify-full"};

// An absent key and an explicit null are treated alike: an error when the field is required,
// otherwise empty text. A required field may not be empty text either.
Result<std::string> text_field(const json& value, const char* key, bool required) {
  if (!value.contains(key) || value[key].is_null()) {
    if (required) return Result<std::string>::failure(std::string("the connection has no ") + key);
    return std::string();
  }
  if (!value[key].is_string())
    return Result<std::string>::failure(std::string("the connection's ") + key + " must be text");
  std::string text = value[key].get<std::string>();
  // A NUL would cut the value short inside libpq, so it would name something else.
  if (text.find('\0') != std::string::npos)
    return Result<std::string>::failure(std::string("the connection's ") + key + " holds a NUL character");
  if (required && text.empty()) return Result<std::string>::failure(std::string("the connection has no ") + key);
  return text;
}

}  // namespace

Result<ConnectionSettings> decode_connection(const json& value) {
  using R = Result<ConnectionSettings>;
  if (!value.is_object()) return R::failure("the connection must be an object");
  ConnectionSettings s;
  for (auto [key, target, required] :
       {std::tuple{"id", &s.id, false}, std::tuple{"host", &s.host, true}, std::tuple{"database", &s.database, true},
        std::tuple{"user", &s.user, false}, std::tuple{"tlsMode", &s.tls_mode, false}}) {
    auto field = text_field(value, key, required);
    if (!field) return R::failure(field.error());
    *target = std::move(field).value();
  }
  if (value.contains("port") && !value["port"].is_null()) {
    // The range is checked in 64 bits before narrowing to int; otherwise 4294972728 (2^32 + 5432)
    // could pass as port 5432. A number written with a fraction, such as 5432.0, is refused too.
    if (!value["port"].is_number_integer() || value["port"].get<std::int64_t>() < 1 ||
        value["port"].get<std::int64_t>() > 65535)
      return R::failure("the connection's port must be a whole number from 1 to 65535");
    s.port = value["port"].get<int>();
  }
  // The default has to be filled in before the check below, which does not accept an empty mode.
  if (s.tls_mode.empty()) s.tls_mode = "prefer";
  bool known = false;
  for (auto mode : kTlsModes) known = known || mode == s.tls_mode;
  if (!known) return R::failure("the connection's tlsMode must be disable, prefer, require or verify-full");
  return s;
}

// Passwords already stored are found by this exact text, so changing the prefix would orphan them.
std::string password_secret_name(const std::string& id) { return "database-password-" + id; }

// The line breaks keep neighbouring fields apart: host "a1" with port 2 would otherwise run
// together like host "a" with port 12.
std::string pool_key(const ConnectionSettings& s) {
  // The id alone would let an edited record reuse sessions opened with the
  // old address or user; every field that changes the session is part of it.
  return s.id + '\n' + s.host + '\n' + std::to_string(s.port) + '\n' + s.database + '\n' + s.user + '\n' + s.tls_mode;
}

}  // namespace gw::remote

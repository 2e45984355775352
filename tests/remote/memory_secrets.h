/*
 * Keeps secrets in a map from name to value behind the SecretStore interface, each override
 * holding the mutex. Tests can plant or inspect secrets directly in the public map, but such
 * access takes no lock.
 */
#pragma once
// A keyring in memory, for tests that are not about the keyring itself.
#include "facilities/secrets/secret_store.h"

#include <map>
#include <mutex>
#include <string>

namespace gw::test {

class MemorySecrets final : public facilities::SecretStore {
 public:
  Result<std::optional<std::string>> get(std::string_view name) override {
    std::lock_guard lock(mutex_);
    // Counts lookups that find nothing, too.
    ++reads;
    auto it = items.find(std::string(name));
    // An unknown name is a success without a value, not an error.
    return it == items.end() ? std::optional<std::string>() : std::optional<std::string>(it->second);
  }
  Outcome set(std::string_view name, std::string_view value) override {
    std::lock_guard lock(mutex_);
    items[std::string(name)] = std::string(value);
    return Outcome::success();
  }
  Outcome remove(std::string_view name) override {
    std::lock_guard lock(mutex_);
    items.erase(std::string(name));
    return Outcome::success();
  }
  std::map<std::string, std::string> items;
  int reads = 0;

 private:
  std::mutex mutex_;
};

}  // namespace gw::test

#pragma once
// The operating system's secure credential store, behind a small interface
// so the facility can be tested against a fake as well as the real keyring.
#include "core/outcome.h"

#include <optional>
#include <string>
#include <string_view>

namespace gw::facilities {

class SecretStore {
 public:
  virtual ~SecretStore() = default;
  // The stored value, nullopt when nothing is stored under the name.
  virtual Result<std::optional<std::string>> get(std::string_view name) = 0;
  virtual Outcome set(std::string_view name, std::string_view value) = 0;
  // Removing a name that holds nothing succeeds.
  virtual Outcome remove(std::string_view name) = 0;
};

// The freedesktop Secret Service (GNOME Keyring, KWallet, KeePassXC...) over
// D-Bus, through libsecret. It talks to the service only: libsecret's local
// file fallback is never used, so without a running service every operation
// fails and nothing is written anywhere.
class SecretServiceStore final : public SecretStore {
 public:
  Result<std::optional<std::string>> get(std::string_view name) override;
  Outcome set(std::string_view name, std::string_view value) override;
  Outcome remove(std::string_view name) override;
};

}  // namespace gw::facilities

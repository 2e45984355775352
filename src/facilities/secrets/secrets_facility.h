#pragma once
// secrets.get / secrets.set / secrets.delete: the front end's API keys and
// service token, kept in the secure credential store. Values never reach the log.
#include "core/command_registry.h"
#include "facilities/secrets/secret_store.h"

#include <memory>

namespace gw::facilities {

void register_secrets_facility(CommandRegistry& registry, std::shared_ptr<SecretStore> store);

}  // namespace gw::facilities

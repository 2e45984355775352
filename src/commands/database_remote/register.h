#pragma once
// Tables in PostgreSQL databases, read in place: testing a connection,
// listing and describing tables, pages, SQL run on the server, export to a
// local CSV file, cancelling, and the password each stored connection keeps
// in the keyring. Every command runs on the blocking pool, never on the main
// thread; server sessions are pooled per connection record.
#include "core/command_registry.h"
#include "core/events.h"
#include "facilities/secrets/secret_store.h"

#include <memory>

namespace gw::remote {

// `events` (which must outlive the registry) carries export progress as
// "remote-export-progress" {exportId, rows, bytes}.
void register_remote_database_commands(CommandRegistry& registry, std::shared_ptr<facilities::SecretStore> secrets,
                                       EventEmitter& events);

}  // namespace gw::remote

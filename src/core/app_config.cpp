/*
 * Hands out the service settings that the build supplies as macros, without altering them.
 */
#include "core/app_config.h"

namespace gw::config {

std::string_view service_base_url() { return GRIDWREN_SERVICE_BASE_URL; }
std::string_view update_manifest_url() { return GRIDWREN_UPDATE_MANIFEST_URL; }
std::string_view updater_public_key() { return GRIDWREN_UPDATER_PUBKEY; }

}  // namespace gw::config

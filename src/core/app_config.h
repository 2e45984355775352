#pragma once
// The application's embedded configuration: identity, main window, and the
// build settings that name outside services.
#include "core/identity.h"  // generated from cmake/identity.h.in

#include <string_view>

namespace gw::config {

inline constexpr std::string_view kProductName = identity::kProductName;
inline constexpr std::string_view kVersion = identity::kVersion;
inline constexpr std::string_view kIdentifier = identity::kIdentifier;
inline constexpr std::string_view kBridgeHandler = identity::kBridgeHandler;
inline constexpr std::string_view kEntryPage = "index.html";
inline constexpr std::string_view kDevFrontendUrl = "http://localhost:1420/";
inline constexpr std::string_view kDeepLinkScheme = "gridwren";
inline constexpr std::string_view kDatabaseConnection = "sqlite:gridwren_local.db";
inline constexpr std::string_view kDatabaseFileName = "gridwren_local.db";

inline constexpr std::string_view kMainWindowLabel = identity::kMainWindowLabel;
inline constexpr std::string_view kMainWindowTitle = identity::kProductName;
inline constexpr int kMainWindowWidth = 1280;
inline constexpr int kMainWindowHeight = 800;
inline constexpr int kMainWindowMinWidth = 600;
inline constexpr int kMainWindowMinHeight = 400;

// The scheme the embedded front end is served from.
inline constexpr std::string_view kAppScheme = "gridwren-app";
inline constexpr std::string_view kAppOrigin = "gridwren-app://localhost";

// Build settings (see CMakeLists.txt).
std::string_view service_base_url();
std::string_view update_manifest_url();
std::string_view updater_public_key();

}  // namespace gw::config

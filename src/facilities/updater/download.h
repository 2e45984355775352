#pragma once
// Plain blocking downloads for the updater (it runs on its own thread).
// Only https is used, except plain http to this machine (loopback), which
// tests and local release servers use.
#include "core/outcome.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace gw::facilities {

// Refuses what the updater must not fetch from.
Outcome check_update_url(const std::string& url);

struct DownloadProgress {
  std::function<void(std::optional<std::uint64_t> content_length)> started;
  std::function<void(std::uint64_t chunk_length)> progress;
  // Polled during the transfer; true stops it (the app is quitting).
  std::function<bool()> cancelled;
};

// The body of a small document (the manifest), at most `max_bytes`.
// A 204 answer gives nullopt: the server says there is no update.
Result<std::optional<std::string>> download_text(const std::string& url, std::size_t max_bytes);

// Streams the body into `destination`, reporting progress.
Outcome download_file(const std::string& url, const std::filesystem::path& destination,
                      const DownloadProgress& progress);

}  // namespace gw::facilities

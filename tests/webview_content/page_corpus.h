#pragma once
// Real-world pages for the compaction checks: the fixtures shipped with the
// tests plus a sample of the HTML manuals Debian installs under /usr/share.
#include <filesystem>
#include <string>
#include <vector>

namespace gw::webview::testing {

std::string read_file(const std::filesystem::path& path);

// Shipped fixtures (always present).
std::vector<std::filesystem::path> fixture_pages();

// A deterministic sample of installed manuals, about `budget_bytes` in all,
// always including the largest page of each manual that is present.
std::vector<std::filesystem::path> installed_manual_pages(std::size_t budget_bytes);

}  // namespace gw::webview::testing

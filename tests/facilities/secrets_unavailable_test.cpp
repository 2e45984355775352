// Without a Secret Service the credential operations fail with a clear error
// and nothing is written anywhere in the clear.
#include "core/logger.h"
#include "facilities/secrets/secrets_facility.h"
#include "support/captured_log.h"
#include "support/files.h"
#include "support/invoke.h"

#include <gtest/gtest.h>

namespace gw::facilities {
namespace {

namespace fs = std::filesystem;
using test::invoke;

// The three operations run against SecretServiceStore itself, with a bus address that leads
// nowhere. The test value is a distinctive string, so finding it in a file can only mean that the
// set call wrote it there.
TEST(SecretsWithoutService, FailClearlyAndWriteNothing) {
  test::TempDir tmp;
  // No session bus at all, and every per-user folder inside the scratch folder.
  test::ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (tmp / "no-such-bus").string());
  // These folders all lie below tmp, so a fallback file written to one of them would be found by
  // the scan at the end.
  test::ScopedEnv home("HOME", (tmp / "home").string());
  test::ScopedEnv data("XDG_DATA_HOME", (tmp / "data").string());
  test::ScopedEnv config("XDG_CONFIG_HOME", (tmp / "config").string());
  test::ScopedEnv cache("XDG_CACHE_HOME", (tmp / "cache").string());
  test::ScopedEnv runtime("XDG_RUNTIME_DIR", (tmp / "runtime").string());
  test::ScopedEnv display("DISPLAY", "");
  // The captured log lies in tmp too, so the scan also proves that the value did not reach the
  // log.
  test::CapturedLog host_log(tmp / "host.log");

  CommandRegistry registry;
  register_secrets_facility(registry, std::make_shared<SecretServiceStore>());
  const std::string value = "sk-never-in-clear-93b1";
  for (const auto& [name, args] :
       std::vector<std::pair<std::string, json>>{{"secrets.set", {{"name", "geminiApiKey"}, {"value", value}}},
                                                 {"secrets.get", {{"name", "geminiApiKey"}}},
                                                 {"secrets.delete", {{"name", "geminiApiKey"}}}}) {
    Outcome o = invoke(registry, name, args);
    ASSERT_FALSE(o.ok()) << name;
    EXPECT_NE(o.error().find("secure credential store (Secret Service) is not available"), std::string::npos)
        << name << ": " << o.error();
  }

  // The walk goes through subfolders as well. Directories and other special entries are skipped
  // because only regular files have contents to search.
  for (const auto& entry : fs::recursive_directory_iterator(tmp.path())) {
    if (!entry.is_regular_file()) continue;
    EXPECT_EQ(test::read_file(entry.path()).find(value), std::string::npos) << entry.path();
  }
}

}  // namespace
}  // namespace gw::facilities

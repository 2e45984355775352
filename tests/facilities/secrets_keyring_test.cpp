// The credential store against a real GNOME Keyring (run by with_keyring.sh
// inside dbus-run-session): stored values come back, deletions stick, and
// no value reaches the log.
#include "core/logger.h"
#include "facilities/secrets/secrets_facility.h"
#include "support/captured_log.h"
#include "support/invoke.h"

#include <gtest/gtest.h>

namespace gw::facilities {
namespace {

using test::invoke;

TEST(SecretsInKeyring, StoreReadReplaceAndDelete) {
  test::TempDir tmp;
  test::CapturedLog host_log(tmp / "host.log");

  CommandRegistry registry;
  register_secrets_facility(registry, std::make_shared<SecretServiceStore>());
  const std::string key = "sk-test-4f1e9c0b7d2a-\xc3\xa9\xe2\x82\xac";  // UTF-8 survives too

  EXPECT_EQ(invoke(registry, "secrets.get", {{"name", "geminiApiKey"}}).value(), nullptr);
  Outcome set = invoke(registry, "secrets.set", {{"name", "geminiApiKey"}, {"value", key}});
  ASSERT_TRUE(set.ok()) << set.error();
  ASSERT_TRUE(invoke(registry, "secrets.set", {{"name", "openaiApiKey"}, {"value", "other"}}).ok());
  EXPECT_EQ(invoke(registry, "secrets.get", {{"name", "geminiApiKey"}}).value(), key);

  ASSERT_TRUE(invoke(registry, "secrets.set", {{"name", "geminiApiKey"}, {"value", key + "-2"}}).ok());
  EXPECT_EQ(invoke(registry, "secrets.get", {{"name", "geminiApiKey"}}).value(), key + "-2");

  ASSERT_TRUE(invoke(registry, "secrets.delete", {{"name", "geminiApiKey"}}).ok());
  EXPECT_EQ(invoke(registry, "secrets.get", {{"name", "geminiApiKey"}}).value(), nullptr);
  EXPECT_TRUE(invoke(registry, "secrets.delete", {{"name", "geminiApiKey"}}).ok());  // already gone
  EXPECT_EQ(invoke(registry, "secrets.get", {{"name", "openaiApiKey"}}).value(), "other");
  EXPECT_FALSE(invoke(registry, "secrets.set", {{"name", ""}, {"value", "x"}}).ok());

  const std::string logged = host_log.text();
  EXPECT_NE(logged.find("geminiApiKey"), std::string::npos);  // the name is logged...
  EXPECT_EQ(logged.find("sk-test"), std::string::npos);       // ...the value never
}

}  // namespace
}  // namespace gw::facilities

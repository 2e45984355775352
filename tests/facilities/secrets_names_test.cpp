// Secret names reach the keyring as C strings: a name holding a NUL (or any
// other control character) is refused before the store is asked, so it can
// neither overwrite, read nor delete the secret named by its first part.
#include "facilities/secrets/secrets_facility.h"
#include "support/invoke.h"

#include <gtest/gtest.h>

#include <map>

namespace gw::facilities {
namespace {

using test::invoke;

// Keeps names the way the keyring does: cut at the first NUL.
class CStringStore final : public SecretStore {
 public:
  std::map<std::string, std::string> items;
  int calls = 0;

  Result<std::optional<std::string>> get(std::string_view name) override {
    ++calls;
    auto it = items.find(c_name(name));
    return it == items.end() ? std::optional<std::string>() : std::optional<std::string>(it->second);
  }
  Outcome set(std::string_view name, std::string_view value) override {
    ++calls;
    items[c_name(name)] = std::string(value);
    return Outcome::success();
  }
  Outcome remove(std::string_view name) override {
    ++calls;
    items.erase(c_name(name));
    return Outcome::success();
  }

 private:
  static std::string c_name(std::string_view name) { return std::string(name.substr(0, name.find('\0'))); }
};

TEST(SecretNames, ControlCharactersAreRefusedAndNoSecretIsTouched) {
  auto store = std::make_shared<CStringStore>();
  store->items["weird"] = "original";
  CommandRegistry registry;
  register_secrets_facility(registry, store);

  using namespace std::string_literals;
  const std::vector<std::string> names = {"weird\0name"s, "weird\0"s, "weird\nname", "weird\tname", "weird\x1b", "weird\x7f"};
  for (const auto& name : names) {
    for (const auto& [op, args] : std::vector<std::pair<std::string, json>>{
             {"secrets.set", {{"name", name}, {"value", "replaced"}}},
             {"secrets.get", {{"name", name}}},
             {"secrets.delete", {{"name", name}}}}) {
      Outcome o = invoke(registry, op, args);
      ASSERT_FALSE(o.ok()) << op << " " << json(name).dump();
      EXPECT_NE(o.error().find("secret names may not hold control characters"), std::string::npos) << o.error();
    }
  }
  EXPECT_EQ(store->calls, 0);
  EXPECT_EQ(store->items, (std::map<std::string, std::string>{{"weird", "original"}}));

  // Ordinary names, spaces and non-ASCII letters included, still reach the store.
  ASSERT_TRUE(invoke(registry, "secrets.set", {{"name", "openai key é"}, {"value", "v"}}).ok());
  EXPECT_EQ(invoke(registry, "secrets.get", {{"name", "openai key é"}}).value(), "v");
}

}  // namespace
}  // namespace gw::facilities

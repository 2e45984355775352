#include "facilities/secrets/secret_store.h"

#include "app/app_config.h"

#include <libsecret/secret.h>

#include <memory>

namespace gw::facilities {

namespace {

// Items are looked up by this schema and one attribute, the secret's name.
const SecretSchema* schema() {
  static const SecretSchema s = {"app.gridwren.desktop.Secret",
                                 SECRET_SCHEMA_NONE,
                                 {{"name", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                 0,
                                 nullptr,
                                 nullptr,
                                 nullptr,
                                 nullptr,
                                 nullptr,
                                 nullptr,
                                 nullptr};
  return &s;
}

struct ErrorHolder {
  GError* error = nullptr;
  ~ErrorHolder() {
    if (error != nullptr) g_error_free(error);
  }
  std::string text() const { return error != nullptr && error->message != nullptr ? error->message : "unknown error"; }
};

std::string unavailable(const ErrorHolder& e) {
  return "the secure credential store (Secret Service) is not available: " + e.text();
}

using ServicePtr = std::unique_ptr<SecretService, decltype(&g_object_unref)>;
using Attributes = std::unique_ptr<GHashTable, decltype(&g_hash_table_unref)>;

Result<ServicePtr> connect() {
  ErrorHolder e;
  SecretService* service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &e.error);
  if (service == nullptr) return Result<ServicePtr>::failure(unavailable(e));
  return ServicePtr(service, &g_object_unref);
}

Attributes attributes_for(std::string_view name) {
  std::string n(name);
  return Attributes(secret_attributes_build(schema(), "name", n.c_str(), nullptr), &g_hash_table_unref);
}

Outcome check_name(std::string_view name) {
  if (name.empty()) return Outcome::failure("a secret needs a non-empty name");
  return Outcome::success();
}

}  // namespace

Result<std::optional<std::string>> SecretServiceStore::get(std::string_view name) {
  using R = Result<std::optional<std::string>>;
  if (auto ok = check_name(name); !ok.ok()) return R::failure(ok.error());
  auto service = connect();
  if (!service) return R::failure(service.error());
  ErrorHolder e;
  auto attributes = attributes_for(name);
  SecretValue* value = secret_service_lookup_sync(service->get(), schema(), attributes.get(), nullptr, &e.error);
  if (e.error != nullptr) return R::failure("could not read secret '" + std::string(name) + "': " + e.text());
  if (value == nullptr) return std::optional<std::string>();
  gsize length = 0;
  const gchar* data = secret_value_get(value, &length);
  std::string out(data, length);
  secret_value_unref(value);
  return std::optional<std::string>(std::move(out));
}

Outcome SecretServiceStore::set(std::string_view name, std::string_view value) {
  if (auto ok = check_name(name); !ok.ok()) return ok;
  auto service = connect();
  if (!service) return Outcome::failure(service.error());
  ErrorHolder e;
  auto attributes = attributes_for(name);
  SecretValue* secret = secret_value_new(value.data(), static_cast<gssize>(value.size()), "text/plain");
  const std::string label = std::string(config::kProductName) + ": " + std::string(name);
  gboolean stored = secret_service_store_sync(service->get(), schema(), attributes.get(), SECRET_COLLECTION_DEFAULT,
                                              label.c_str(), secret, nullptr, &e.error);
  secret_value_unref(secret);
  if (!stored) return Outcome::failure("could not save secret '" + std::string(name) + "': " + e.text());
  return Outcome::success();
}

Outcome SecretServiceStore::remove(std::string_view name) {
  if (auto ok = check_name(name); !ok.ok()) return ok;
  auto service = connect();
  if (!service) return Outcome::failure(service.error());
  ErrorHolder e;
  auto attributes = attributes_for(name);
  secret_service_clear_sync(service->get(), schema(), attributes.get(), nullptr, &e.error);
  // FALSE without an error only means nothing was stored under the name.
  if (e.error != nullptr) return Outcome::failure("could not delete secret '" + std::string(name) + "': " + e.text());
  return Outcome::success();
}

}  // namespace gw::facilities

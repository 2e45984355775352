#include "facilities/secrets/secret_store.h"

#include "core/app_config.h"
#include "platform/glib/owned.h"

#include <libsecret/secret.h>

namespace gw::glib {

template <>
struct Release<SecretValue> {
  void operator()(SecretValue* p) const { secret_value_unref(p); }
};

}  // namespace gw::glib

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

// The text of a failed call's error ("unknown error" when it left none).
std::string text_of(const glib::Owned<GError>& error) {
  return error && error->message != nullptr ? error->message : "unknown error";
}

Result<glib::Owned<SecretService>> connect() {
  glib::Owned<GError> error;
  auto service = glib::adopt(secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, glib::out(error)));
  if (!service) {
    return Result<glib::Owned<SecretService>>::failure(
        "the secure credential store (Secret Service) is not available: " + text_of(error));
  }
  return service;
}

glib::Owned<GHashTable> attributes_for(std::string_view name) {
  std::string n(name);
  return glib::adopt(secret_attributes_build(schema(), "name", n.c_str(), nullptr));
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
  glib::Owned<GError> error;
  auto attributes = attributes_for(name);
  auto value =
      glib::adopt(secret_service_lookup_sync(service->get(), schema(), attributes.get(), nullptr, glib::out(error)));
  if (error) return R::failure("could not read secret '" + std::string(name) + "': " + text_of(error));
  if (!value) return std::optional<std::string>();
  gsize length = 0;
  const gchar* data = secret_value_get(value.get(), &length);
  return std::optional<std::string>(std::string(data, length));
}

Outcome SecretServiceStore::set(std::string_view name, std::string_view value) {
  if (auto ok = check_name(name); !ok.ok()) return ok;
  auto service = connect();
  if (!service) return Outcome::failure(service.error());
  glib::Owned<GError> error;
  auto attributes = attributes_for(name);
  auto secret = glib::adopt(secret_value_new(value.data(), static_cast<gssize>(value.size()), "text/plain"));
  const std::string label = std::string(config::kProductName) + ": " + std::string(name);
  gboolean stored = secret_service_store_sync(service->get(), schema(), attributes.get(), SECRET_COLLECTION_DEFAULT,
                                              label.c_str(), secret.get(), nullptr, glib::out(error));
  if (!stored) return Outcome::failure("could not save secret '" + std::string(name) + "': " + text_of(error));
  return Outcome::success();
}

Outcome SecretServiceStore::remove(std::string_view name) {
  if (auto ok = check_name(name); !ok.ok()) return ok;
  auto service = connect();
  if (!service) return Outcome::failure(service.error());
  glib::Owned<GError> error;
  auto attributes = attributes_for(name);
  secret_service_clear_sync(service->get(), schema(), attributes.get(), nullptr, glib::out(error));
  // FALSE without an error only means nothing was stored under the name.
  if (error) return Outcome::failure("could not delete secret '" + std::string(name) + "': " + text_of(error));
  return Outcome::success();
}

}  // namespace gw::facilities

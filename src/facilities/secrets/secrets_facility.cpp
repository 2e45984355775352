#include "facilities/secrets/secrets_facility.h"

#include "core/logger.h"

namespace gw::facilities {

namespace {

const log::Logger kLog("gridwren::facilities::secrets");

// The keyring stores names as C strings: a NUL would cut "weird\0name" down to
// "weird" and reach another secret, and other control characters have no
// business in a name either.
std::string secret_name(const ArgReader& r) {
  auto name = r.required<std::string>("name");
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7f) r.fail("name", "secret names may not hold control characters");
  return name;
}

struct NameArgs {
  std::string name;
  static NameArgs decode(const ArgReader& r) { return {secret_name(r)}; }
};

struct SetArgs {
  std::string name;
  std::string value;
  static SetArgs decode(const ArgReader& r) { return {secret_name(r), r.required<std::string>("value")}; }
};

template <class Args, class Body>
Command secret_op(std::string name, Body body) {
  // Each call is a D-Bus round trip (and may wait for an unlock prompt).
  Command c = sync_command<Args>(std::move(name), Execution::Blocking, std::move(body));
  c.facility = true;
  return c;
}

}  // namespace

void register_secrets_facility(CommandRegistry& registry, std::shared_ptr<SecretStore> store) {
  registry.add(secret_op<NameArgs>("secrets.get", [store](const NameArgs& a, const Caller&) {
    auto value = store->get(a.name);
    if (!value) {
      kLog.error("secrets.get: '" + a.name + "': " + value.error());
      return Outcome::failure(value.error());
    }
    return Outcome::success(value->has_value() ? json(**value) : json(nullptr));
  }));
  registry.add(secret_op<SetArgs>("secrets.set", [store](const SetArgs& a, const Caller&) {
    Outcome done = store->set(a.name, a.value);
    if (done.ok())
      kLog.info("secrets.set: stored secret '" + a.name + "'");
    else
      kLog.error("secrets.set: '" + a.name + "': " + done.error());
    return done;
  }));
  registry.add(secret_op<NameArgs>("secrets.delete", [store](const NameArgs& a, const Caller&) {
    Outcome done = store->remove(a.name);
    if (done.ok())
      kLog.info("secrets.delete: removed secret '" + a.name + "'");
    else
      kLog.error("secrets.delete: '" + a.name + "': " + done.error());
    return done;
  }));
}

}  // namespace gw::facilities

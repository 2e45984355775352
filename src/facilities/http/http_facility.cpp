/*
 * Registers the commands with which the front end fetches a URL, reads the body and cancels. A
 * fetch puts a handle in the resource table and uses the id it gets, the rid, as the client's
 * transfer id too, so one number names both. The front end then reads with that rid until it gets
 * null, or cancels, which closes the handle and through it the transfer. The client's answers
 * arrive through its callbacks, on its own thread.
 */
#include "facilities/http/http_facility.h"

#include "core/logger.h"
#include "facilities/common/bytes.h"

namespace gw::facilities {

namespace {

const log::Logger kLog("gridwren::facilities::http");

// A response whose body the front end is reading; closing it stops the transfer.
class HttpResponseHandle final : public Resource {
 public:
  // Holds the client weakly: the table does not keep it alive, and close() does nothing once it is
  // gone.
  HttpResponseHandle(std::weak_ptr<HttpClient> client) : client_(std::move(client)) {}
  void set_id(std::uint64_t id) { id_ = id; }
  void close() override {
    if (auto c = client_.lock()) c->cancel(id_);
  }

 private:
  std::weak_ptr<HttpClient> client_;
  std::uint64_t id_ = 0;
};

// Takes an object or an array of pairs; the array form can repeat a name. The code counts on
// r.fail() not returning, since the lines after it use the value.
HeaderList read_headers(const ArgReader& r) {
  HeaderList headers;
  auto value = r.optional<json>("headers");
  if (!value) return headers;
  if (value->is_object()) {
    for (auto it = value->begin(); it != value->end(); ++it) {
      if (!it.value().is_string()) r.fail("headers", "header '" + it.key() + "' must have a string value");
      headers.emplace_back(it.key(), it.value().get<std::string>());
    }
    return headers;
  }
  if (value->is_array()) {
    for (const json& pair : *value) {
      if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string())
        r.fail("headers", "each header must be a [name, value] pair of strings");
      headers.emplace_back(pair[0].get<std::string>(), pair[1].get<std::string>());
    }
    return headers;
  }
  r.fail("headers", "expected an object or an array of [name, value] pairs");
}

struct FetchArgs {
  FetchRequest request;
  static FetchArgs decode(const ArgReader& r) {
    FetchArgs a;
    a.request.url = r.required<std::string>("url");
    a.request.method = r.optional_or<std::string>("method", "GET");
    a.request.headers = read_headers(r);
    if (auto body = r.optional<json>("body")) {
      auto bytes = decode_bytes(*body, "body");
      if (!bytes) r.fail("body", bytes.error());
      a.request.body = std::move(bytes).value();
    }
    // These defaults repeat the ones in FetchRequest (0, 30000 and 20); change both together.
    a.request.timeout_ms = static_cast<long>(r.optional_or<std::uint64_t>("timeout", 0));
    a.request.connect_timeout_ms = static_cast<long>(r.optional_or<std::uint64_t>("connectTimeout", 30000));
    a.request.max_redirects = static_cast<long>(r.optional_or<std::uint64_t>("maxRedirections", 20));
    return a;
  }
};

struct RidArgs {
  std::uint64_t rid;
  static RidArgs decode(const ArgReader& r) { return {r.required<std::uint64_t>("rid")}; }
};

// Headers go out as pairs, so repeated names such as Set-Cookie survive in order. Starting from
// json::array() gives [] rather than null when there are none.
json head_json(std::uint64_t rid, const ResponseHead& head) {
  json headers = json::array();
  for (const auto& [name, value] : head.headers) headers.push_back({name, value});
  return {
      {"rid", rid}, {"status", head.status}, {"statusText", head.status_text}, {"headers", headers}, {"url", head.url}};
}

template <class Args, class Body>
Command http_op(std::string name, Body body) {
  Command c = async_command<Args>(std::move(name), std::move(body));
  c.facility = true;
  return c;
}

}  // namespace

void register_http_facility(CommandRegistry& registry, std::shared_ptr<HttpClient> client,
                            std::shared_ptr<ResourceTable> resources) {
  registry.add(http_op<FetchArgs>("http.fetch", [client, resources](const FetchArgs& a, const Caller&, Reply reply) {
    // Refused here, before anything is queued or connected.
    auto allowed = client->allow_list().check(a.request.url);
    if (!allowed) {
      kLog.warn("http.fetch refused an address outside the allowed list");
      return reply(Outcome::failure(allowed.error()));
    }
    auto handle = std::make_shared<HttpResponseHandle>(client);
    // The table hands out the id, so the handle learns it afterwards, but before fetch() starts,
    // so that a later close cancels the right transfer.
    const std::uint64_t rid = resources->add(handle);
    handle->set_id(rid);
    client->fetch(rid, a.request, [reply, rid, resources](Result<ResponseHead> head) {
      if (!head) {
        // The client ends a failed transfer by itself, so only the table entry is left to remove.
        resources->forget(rid);
        return reply(Outcome::failure(head.error()));
      }
      reply(Outcome::success(head_json(rid, *head)));
    });
  }));

  registry.add(
      http_op<RidArgs>("http.fetch_read_body", [client, resources](const RidArgs& a, const Caller&, Reply reply) {
        if (!resources->get<HttpResponseHandle>(a.rid))
          return reply(Outcome::failure("no open HTTP response with id " + std::to_string(a.rid)));
        client->read_body(a.rid, [reply, rid = a.rid, resources](Result<std::optional<std::string>> chunk) {
          if (!chunk) {
            resources->forget(rid);
            return reply(Outcome::failure(chunk.error()));
          }
          // No value means the end of the body: the client has already dropped the transfer, and
          // null tells the front end to stop reading.
          if (!chunk->has_value()) {
            resources->forget(rid);
            return reply(Outcome::success(nullptr));
          }
          // Base64 because body bytes need not be valid UTF-8, which a JSON string has to be.
          reply(Outcome::success(to_base64(**chunk)));
        });
      }));

  // Succeeds for an unknown rid too, so cancelling twice or after the end is no error.
  registry.add(http_op<RidArgs>("http.fetch_cancel", [resources](const RidArgs& a, const Caller&, Reply reply) {
    if (resources->get<HttpResponseHandle>(a.rid)) resources->close(a.rid);
    reply(Outcome::success());
  }));
}

}  // namespace gw::facilities

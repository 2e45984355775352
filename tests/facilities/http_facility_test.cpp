// The HTTP facility: the allow-list (checked on the parsed URL, before any
// connection) and streamed responses from a server on 127.0.0.1.
#include "facilities/http/http_facility.h"
#include "core/app_config.h"
#include "facilities/common/bytes.h"
#include "root/endpoints.h"
#include "support/invoke.h"
#include "support/test_http_server.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace gw::facilities {
namespace {

using test::invoke;
using test::TestHttpServer;
using test::TestRequest;
using test::TestResponse;

TEST(UrlAllowList, MatchesSchemeHostPortAndPathOfTheParsedUrl) {
  auto list = UrlAllowList::from_patterns({"http://localhost:3000/**", "https://localhost:3000/**",
                                           "https://service.example/**", "https://*.service.example/**",
                                           "https://api.example/v1/**"});
  const std::vector<std::pair<std::string, bool>> cases = {
      {"http://localhost:3000/", true},
      {"http://localhost:3000", true},
      {"https://localhost:3000/api/auth/refresh?x=1", true},
      {"HTTP://LOCALHOST:3000/x", true},
      {"https://service.example/api/auth/sync", true},
      {"https://service.example:443/x", true},
      {"https://a.b.service.example/x", true},
      {"https://api.example/v1/models", true},
      {"https://api.example/v1", true},
      {"http://localhost:3001/", false},          // other port
      {"http://localhost/", false},               // default port is not 3000
      {"http://127.0.0.1:3000/", false},          // only the name localhost is listed
      {"http://service.example/x", false},        // plain http to the service
      {"https://service.example:8443/x", false},  // other port
      {"http://x.service.example/", false},       // subdomains over https only
      {"https://evilservice.example/", false},    // suffix without a dot boundary
      {"https://service.example.evil.test/", false},
      {"https://localhost:3000@evil.test/", false},  // userinfo trick
      {"https://evil.test/?u=https://service.example/", false},
      {"https://evil.test/#https://service.example/", false},
      {"https://api.example/v2/x", false},
      {"https://api.example/v1/../v2/x", false},  // dot segments are removed before matching
      {"https://api.example/v10/x", false},
      {"ftp://localhost:3000/", false},
      {"file:///etc/passwd", false},
      {"not a url", false},
  };
  for (const auto& [url, allowed] : cases) EXPECT_EQ(list.check(url).ok(), allowed) << url;
}

TEST(UrlAllowList, TheAppListHoldsLocalhostAndTheConfiguredService) {
  auto list = UrlAllowList::app_default();
  const std::string base(config::service_base_url());
  auto service = parse_url(base);
  ASSERT_TRUE(service.ok());
  EXPECT_TRUE(list.check("http://localhost:3000/api/auth/verify").ok());
  EXPECT_TRUE(list.check("https://localhost:3000/api/auth/verify").ok());
  EXPECT_TRUE(list.check(base + "/api/ai/proxy?provider=google").ok());
  EXPECT_TRUE(list.check("https://download." + service->host + "/x").ok());
  EXPECT_FALSE(list.check("http://download." + service->host + "/x").ok());
  EXPECT_FALSE(list.check("https://example.org/").ok());
}

TEST(UrlAllowList, AServiceOnThisMachineReplacesTheCompiledOne) {
  auto list = UrlAllowList::for_service("http://127.0.0.1:45678/");
  EXPECT_TRUE(list.check("http://127.0.0.1:45678/api/auth/verify").ok());
  EXPECT_TRUE(list.check("http://localhost:3000/api/auth/verify").ok());
  EXPECT_FALSE(list.check("http://127.0.0.1:45679/api/auth/verify").ok());
  EXPECT_FALSE(list.check(std::string(config::service_base_url()) + "/api/auth/verify").ok());
  EXPECT_FALSE(list.check("https://x.127.0.0.1/").ok());
}

TEST(UrlAllowList, ModelBasesAdmitWhatIsBelowThemAndNothingBeside) {
  auto list = UrlAllowList::for_service("http://127.0.0.1:45678/", {"http://127.0.0.1:9001/gemini/v1beta/"});
  EXPECT_TRUE(list.check("http://127.0.0.1:9001/gemini/v1beta/models/m:generateContent").ok());
  EXPECT_TRUE(list.check("http://127.0.0.1:45678/api/auth/verify").ok());
  EXPECT_FALSE(list.check("http://127.0.0.1:9001/groq/chat/completions").ok());
  EXPECT_FALSE(list.check("http://127.0.0.1:9002/gemini/v1beta/models").ok());
}

TEST(UrlAllowList, ARefusedServiceSettingLeavesTheCompiledServiceAllowed) {
  const std::string compiled(config::service_base_url());
  Endpoints endpoints = read_endpoints(
      [](const char* name) -> std::optional<std::string> {
        if (std::string_view(name) == "GRIDWREN_SERVICE_URL") return "https://attacker.example";
        return std::nullopt;
      },
      compiled, [](const std::string&) {});
  auto list = UrlAllowList::for_service(endpoints.service_url);
  EXPECT_FALSE(list.check("https://attacker.example/api/auth/verify").ok());
  EXPECT_TRUE(list.check(compiled + "/api/auth/verify").ok());
}

class HttpFacility : public ::testing::Test {
 protected:
  void start(std::vector<std::string> patterns, HttpLimits limits = {}) {
    client = std::make_shared<HttpClient>(UrlAllowList::from_patterns(patterns), limits);
    register_http_facility(registry, client, resources);
  }
  Outcome call(const std::string& name, json args) { return invoke(registry, name, args); }

  // Reads the body to its end; the number of chunks it came in goes to `reads`.
  std::string read_all(std::uint64_t rid, int* reads = nullptr) {
    std::string body;
    for (int i = 0; i < 10000; ++i) {
      Outcome chunk = call("http.fetch_read_body", {{"rid", rid}});
      EXPECT_TRUE(chunk.ok()) << chunk.error();
      if (!chunk.ok() || chunk.value().is_null()) break;
      body += *from_base64(chunk.value().get<std::string>());
      if (reads) ++*reads;
    }
    return body;
  }

  std::shared_ptr<ResourceTable> resources = std::make_shared<ResourceTable>();
  std::shared_ptr<HttpClient> client;
  CommandRegistry registry;
};

TEST_F(HttpFacility, RefusesAddressesOffTheListBeforeConnecting) {
  TestHttpServer server([](const TestRequest&) { return TestResponse{200, {}, {"reached"}}; });
  const std::string port = std::to_string(server.port());
  start({"http://localhost:3000/**", "https://localhost:3000/**", "https://service.example/**",
         "https://*.service.example/**"});
  // Every one of these would reach the counting server if it were fetched.
  const std::vector<std::string> refused = {
      server.url("/"),
      "http://localhost:" + port + "/",
      "http://localhost:3000@127.0.0.1:" + port + "/",
      "http://service.example@127.0.0.1:" + port + "/",
      "http://127.0.0.1:" + port + "/?next=http://localhost:3000/",
      "http://127.0.0.1:" + port + "/http://localhost:3000/",
      "HTTP://127.0.0.1:" + port + "/#https://service.example/",
  };
  for (const auto& url : refused) {
    Outcome o = call("http.fetch", {{"url", url}});
    ASSERT_FALSE(o.ok()) << url;
    EXPECT_NE(o.error().find("not allowed"), std::string::npos) << o.error();
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(server.connections(), 0);
  EXPECT_EQ(resources->size(), 0u);
}

TEST_F(HttpFacility, StreamsTheResponseBodyInChunks) {
  std::vector<std::string> chunks;
  std::string expected;
  for (int i = 0; i < 6; ++i) {
    chunks.push_back(std::string(50000 + i, static_cast<char>('a' + i)));
    expected += chunks.back();
  }
  TestHttpServer server([&](const TestRequest&) {
    TestResponse r{200, {{"Content-Type", "text/plain"}, {"X-Test", "yes"}}, chunks, true, 30};
    return r;
  });
  start({"http://127.0.0.1:" + std::to_string(server.port()) + "/**"});

  Outcome head = call("http.fetch", {{"url", server.url("/stream")}});
  ASSERT_TRUE(head.ok()) << head.error();
  EXPECT_EQ(head.value()["status"], 200);
  EXPECT_EQ(head.value()["statusText"], "OK");
  EXPECT_EQ(head.value()["url"], server.url("/stream"));
  EXPECT_NE(std::find(head.value()["headers"].begin(), head.value()["headers"].end(), json({"X-Test", "yes"})),
            head.value()["headers"].end());
  const auto rid = head.value()["rid"].get<std::uint64_t>();
  int reads = 0;
  EXPECT_EQ(read_all(rid, &reads), expected);
  EXPECT_GT(reads, 1);  // the body arrived while the server was still sending
  EXPECT_FALSE(call("http.fetch_read_body", {{"rid", rid}}).ok());  // closed at its end
  EXPECT_EQ(resources->size(), 0u);
}

TEST_F(HttpFacility, ASlowReaderPausesTheTransferAndLosesNothing) {
  std::string big;
  for (int i = 0; i < 300000; ++i) big += static_cast<char>('0' + i % 10);
  TestHttpServer server([&](const TestRequest&) { return TestResponse{200, {}, {big}}; });
  HttpLimits limits;
  limits.max_buffered = 16 * 1024;
  start({"http://127.0.0.1:" + std::to_string(server.port()) + "/**"}, limits);
  Outcome head = call("http.fetch", {{"url", server.url("/big")}});
  ASSERT_TRUE(head.ok()) << head.error();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // let the buffer fill up
  int reads = 0;
  EXPECT_EQ(read_all(head.value()["rid"].get<std::uint64_t>(), &reads), big);
  EXPECT_GE(reads, 300000 / (16 * 1024 + 16384));
}

TEST_F(HttpFacility, SendsMethodHeadersAndBody) {
  TestHttpServer server([](const TestRequest& r) { return TestResponse{201, {}, {r.method + " " + r.body}}; });
  start({"http://127.0.0.1:" + std::to_string(server.port()) + "/**"});
  Outcome head = call("http.fetch", {{"url", server.url("/api/auth/refresh")},
                                     {"method", "post"},
                                     {"headers", {{"Content-Type", "application/json"}, {"X-GridWrenn-Token", "t"}}},
                                     {"body", to_base64(R"({"token":"t"})")}});
  ASSERT_TRUE(head.ok()) << head.error();
  EXPECT_EQ(head.value()["status"], 201);
  EXPECT_EQ(read_all(head.value()["rid"].get<std::uint64_t>()), R"(POST {"token":"t"})");
  auto seen = server.requests().at(0);
  EXPECT_EQ(seen.headers["content-type"], "application/json");
  EXPECT_EQ(seen.headers["x-gridwrenn-token"], "t");

  // A header that would smuggle a second header line is refused before connecting.
  Outcome smuggled = call("http.fetch", {{"url", server.url("/")}, {"headers", {{"X-A", "1\r\nX-Injected: 2"}}}});
  EXPECT_FALSE(smuggled.ok());
  EXPECT_EQ(server.connections(), 1);
}

TEST_F(HttpFacility, FollowsRedirectsOnlyWithinTheList) {
  TestHttpServer server([](const TestRequest& r) {
    if (r.path == "/allowed/hop") return TestResponse{302, {{"Location", "/allowed/final"}}, {}};
    if (r.path == "/allowed/leave") return TestResponse{302, {{"Location", "/forbidden/target"}}, {}};
    if (r.path == "/allowed/loop") return TestResponse{302, {{"Location", "/allowed/loop"}}, {}};
    return TestResponse{200, {}, {"at " + r.path}};
  });
  const std::string base = "http://127.0.0.1:" + std::to_string(server.port());
  start({base + "/allowed/**"});

  Outcome followed = call("http.fetch", {{"url", base + "/allowed/hop"}});
  ASSERT_TRUE(followed.ok()) << followed.error();
  EXPECT_EQ(followed.value()["url"], base + "/allowed/final");
  EXPECT_EQ(read_all(followed.value()["rid"].get<std::uint64_t>()), "at /allowed/final");

  Outcome left = call("http.fetch", {{"url", base + "/allowed/leave"}});
  ASSERT_FALSE(left.ok());
  EXPECT_NE(left.error().find("redirect refused"), std::string::npos) << left.error();
  for (const auto& r : server.requests()) EXPECT_NE(r.path, "/forbidden/target");

  Outcome looping = call("http.fetch", {{"url", base + "/allowed/loop"}, {"maxRedirections", 3}});
  ASSERT_FALSE(looping.ok());
  EXPECT_NE(looping.error().find("too many redirects"), std::string::npos) << looping.error();

  Outcome unfollowed = call("http.fetch", {{"url", base + "/allowed/leave"}, {"maxRedirections", 0}});
  ASSERT_TRUE(unfollowed.ok()) << unfollowed.error();
  EXPECT_EQ(unfollowed.value()["status"], 302);
}

TEST_F(HttpFacility, CancellingStopsTheTransfer) {
  std::vector<std::string> chunks(40, std::string(1000, 'x'));
  TestHttpServer server([&](const TestRequest&) { return TestResponse{200, {}, chunks, true, 50}; });
  start({"http://127.0.0.1:" + std::to_string(server.port()) + "/**"});
  Outcome head = call("http.fetch", {{"url", server.url("/slow")}});
  ASSERT_TRUE(head.ok()) << head.error();
  const auto rid = head.value()["rid"].get<std::uint64_t>();
  ASSERT_TRUE(call("http.fetch_read_body", {{"rid", rid}}).ok());
  ASSERT_TRUE(call("http.fetch_cancel", {{"rid", rid}}).ok());
  Outcome after = call("http.fetch_read_body", {{"rid", rid}});
  EXPECT_FALSE(after.ok());
  // The server notices the closed connection long before it would have finished (2 s).
  for (int i = 0; i < 100 && server.aborted_writes() == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(server.aborted_writes(), 1);
}

TEST_F(HttpFacility, AWaitingReadIsAnsweredWhenCancelled) {
  TestHttpServer server([](const TestRequest&) { return TestResponse{200, {}, {"a", "b"}, true, 1500}; });
  start({"http://127.0.0.1:" + std::to_string(server.port()) + "/**"});
  Outcome head = call("http.fetch", {{"url", server.url("/")}});
  ASSERT_TRUE(head.ok()) << head.error();
  const auto rid = head.value()["rid"].get<std::uint64_t>();
  std::promise<Outcome> answer;
  auto prepared = std::get<PreparedCall>(registry.find("http.fetch_read_body")->prepare(json{{"rid", rid}}));
  prepared(Caller{}, [&](Outcome o) { answer.set_value(std::move(o)); });
  ASSERT_TRUE(call("http.fetch_cancel", {{"rid", rid}}).ok());
  auto future = answer.get_future();
  ASSERT_EQ(future.wait_for(std::chrono::seconds(1)), std::future_status::ready);
  Outcome read = future.get();
  ASSERT_FALSE(read.ok());
  EXPECT_EQ(read.error(), kRequestCancelled);
}

TEST_F(HttpFacility, BoundsRunningAndOpenRequests) {
  TestHttpServer server([](const TestRequest& r) { return TestResponse{200, {}, {r.path, "-end"}, true, 150}; });
  HttpLimits limits;
  limits.max_active = 1;
  limits.max_open = 2;
  start({"http://127.0.0.1:" + std::to_string(server.port()) + "/**"}, limits);

  Outcome first = call("http.fetch", {{"url", server.url("/a")}});
  ASSERT_TRUE(first.ok()) << first.error();
  // The second request waits for the first transfer to end before it connects.
  std::promise<Outcome> second_answer;
  auto second = second_answer.get_future();
  std::get<PreparedCall>(registry.find("http.fetch")->prepare({{"url", server.url("/b")}}))(
      Caller{}, [&](Outcome o) { second_answer.set_value(std::move(o)); });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(server.connections(), 1);
  ASSERT_EQ(second.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  Outcome b = second.get();
  ASSERT_TRUE(b.ok()) << b.error();
  EXPECT_EQ(server.connections(), 2);

  // Two responses are open (unread): a third request is refused until one is read.
  Outcome third = call("http.fetch", {{"url", server.url("/c")}});
  ASSERT_FALSE(third.ok());
  EXPECT_NE(third.error().find("too many open HTTP requests"), std::string::npos) << third.error();
  EXPECT_EQ(read_all(first.value()["rid"].get<std::uint64_t>()), "/a-end");
  Outcome again = call("http.fetch", {{"url", server.url("/c")}});
  ASSERT_TRUE(again.ok()) << again.error();
  EXPECT_EQ(read_all(b.value()["rid"].get<std::uint64_t>()), "/b-end");
  EXPECT_EQ(read_all(again.value()["rid"].get<std::uint64_t>()), "/c-end");
}

TEST_F(HttpFacility, AFailedConnectionIsAnError) {
  int port;
  {
    TestHttpServer gone([](const TestRequest&) { return TestResponse{}; });
    port = gone.port();
  }
  start({"http://127.0.0.1:" + std::to_string(port) + "/**"});
  Outcome o = call("http.fetch", {{"url", "http://127.0.0.1:" + std::to_string(port) + "/"}});
  ASSERT_FALSE(o.ok());
  EXPECT_NE(o.error().find("error sending request"), std::string::npos) << o.error();
  EXPECT_EQ(resources->size(), 0u);
}

}  // namespace
}  // namespace gw::facilities

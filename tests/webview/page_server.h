#pragma once
// Pages for browser-view tests, served from 127.0.0.1 by the shared test
// server: each route answers a fixed body, optionally after a delay.
#include "support/test_http_server.h"

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace gw::test {

struct Response {
  std::string body;
  std::string content_type = "text/html; charset=utf-8";
  std::chrono::milliseconds delay{0};  // before the answer; a stopping server cuts it short
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers = {};  // sent besides Content-Type
};

class PageServer {
 public:
  using Route = std::function<Response(const std::string& target)>;

  // Path without the query ("/page"); the handler sees the full target.
  void route(std::string path, Route handler);
  void page(std::string path, std::string html);

  std::string origin() const { return "http://127.0.0.1:" + std::to_string(server_.port()); }
  std::string url(std::string_view path) const { return origin() + std::string(path); }
  int requests_to(const std::string& path) const;

 private:
  TestResponse answer(const TestRequest& request);

  mutable std::mutex mutex_;
  std::map<std::string, Route> routes_;
  std::map<std::string, int> hits_;
  TestHttpServer server_{[this](const TestRequest& request) { return answer(request); }};  // last: stops first
};

}  // namespace gw::test

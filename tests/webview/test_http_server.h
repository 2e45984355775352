#pragma once
// A small HTTP/1.0 server on 127.0.0.1 for browser-view tests: each route
// answers a fixed body, optionally after a delay (which a stop cuts short).
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace gw::test {

struct Response {
  std::string body;
  std::string content_type = "text/html; charset=utf-8";
  std::chrono::milliseconds delay{0};
  int status = 200;
};

class TestHttpServer {
 public:
  TestHttpServer();
  ~TestHttpServer();

  // Path without the query ("/page"); the handler sees the full target.
  void route(std::string path, std::function<Response(const std::string& target)> handler);
  void page(std::string path, std::string html);

  std::string origin() const;  // "http://127.0.0.1:{port}"
  std::string url(std::string_view path) const { return origin() + std::string(path); }
  int requests_to(const std::string& path) const;

 private:
  void accept_loop();
  void serve(int fd);

  int listen_fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<int> open_connections_{0};
  std::thread acceptor_;
  mutable std::mutex mutex_;
  std::map<std::string, std::function<Response(const std::string&)>> routes_;
  std::map<std::string, int> hits_;
};

}  // namespace gw::test

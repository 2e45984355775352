#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for tests: one thread per connection,
// a handler that decides each answer, optional chunked streaming with pauses,
// and counters that show whether anyone connected at all. Every wait (for a
// request, before an answer, between chunks) ends when the server stops, so a
// client that never finishes cannot hold a test up.
#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace gw::test {

struct TestRequest {
  std::string method, path, body;
  std::map<std::string, std::string> headers;  // names lower-cased
};

struct TestResponse {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::vector<std::string> chunks;  // sent one by one when `chunked`
  bool chunked = false;
  int delay_ms = 0;                 // pause before each chunk
  int answer_after_ms = 0;          // pause before the answer's head
};

class TestHttpServer {
 public:
  using Handler = std::function<TestResponse(const TestRequest&)>;
  explicit TestHttpServer(Handler handler);
  ~TestHttpServer();

  int port() const { return port_; }
  std::string url(const std::string& path = "/") const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  int connections() const { return connections_; }
  int aborted_writes() const { return aborted_; }
  std::vector<TestRequest> requests() const;

 private:
  void accept_loop();
  void serve(int fd);
  // Waits up to `ms` for `fd` to be readable (-1: only the stop); false once the server stops.
  bool wait_unless_stopped(int fd, int ms) const;

  Handler handler_;
  int listen_fd_ = -1;
  int stop_pipe_[2] = {-1, -1};
  int port_ = 0;
  std::atomic<int> connections_{0};
  std::atomic<int> aborted_{0};
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  std::vector<TestRequest> requests_;
  std::vector<std::thread> workers_;
  std::thread acceptor_;
};

}  // namespace gw::test

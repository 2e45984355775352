/*
 * Accepts connections on a background thread and answers each on a detached thread of its own,
 * which reads one request head, looks up the handler for its path, waits out the delay and sends
 * the reply. The mutex guards the routes and hit counts, which test code and connection threads
 * share. The stop flag and the connection count let the destructor wait until no connection thread
 * still uses the object.
 */
#include "test_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace gw::test {

TestHttpServer::TestHttpServer() {
  listen_fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
  int yes = 1;
  ::setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel pick a free port, so servers running at once do not collide;
  // getsockname below reads the choice back for origin().
  addr.sin_port = 0;
  if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listen_fd_, 64) != 0) {
    throw std::runtime_error("test server cannot listen");
  }
  socklen_t len = sizeof addr;
  ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  acceptor_ = std::thread([this] { accept_loop(); });
}

TestHttpServer::~TestHttpServer() {
  stopping_ = true;
  ::shutdown(listen_fd_, SHUT_RDWR);
  // Only the accept thread raises open_connections_, so after this join the count can only fall,
  // and the listening descriptor is no longer in use when it is closed.
  acceptor_.join();
  ::close(listen_fd_);
  // Connection threads notice the stop within one delay step.
  while (open_connections_ > 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

void TestHttpServer::route(std::string path, std::function<Response(const std::string&)> handler) {
  std::lock_guard lock(mutex_);
  routes_[std::move(path)] = std::move(handler);
}

void TestHttpServer::page(std::string path, std::string html) {
  route(std::move(path), [html](const std::string&) { return Response{html}; });
}

std::string TestHttpServer::origin() const { return "http://127.0.0.1:" + std::to_string(port_); }

int TestHttpServer::requests_to(const std::string& path) const {
  std::lock_guard lock(mutex_);
  auto it = hits_.find(path);
  return it == hits_.end() ? 0 : it->second;
}

void TestHttpServer::accept_loop() {
  while (!stopping_) {
    pollfd p{listen_fd_, POLLIN, 0};
    if (::poll(&p, 1, 50) <= 0) continue;
    int fd = ::accept(listen_fd_, nullptr, nullptr);
    if (fd < 0) continue;
    // Counted before the thread starts, so the destructor cannot read zero while an accepted
    // connection still waits to be served.
    ++open_connections_;
    std::thread([this, fd] {
      serve(fd);
      ::close(fd);
      --open_connections_;
    }).detach();
  }
}

void TestHttpServer::serve(int fd) {
  std::string request;
  char buf[4096];
  while (request.find("\r\n\r\n") == std::string::npos) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 50) <= 0) {
      if (stopping_) return;
      continue;
    }
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) return;
    request.append(buf, static_cast<std::size_t>(n));
  }
  auto first_space = request.find(' ');
  auto second_space = request.find(' ', first_space + 1);
  // For "GET /page?x=1 HTTP/1.1" the spaces are at 3 and 13, so the target is the 9 characters
  // "/page?x=1" and the path is "/page".
  std::string target = request.substr(first_space + 1, second_space - first_space - 1);
  std::string path = target.substr(0, target.find('?'));

  std::function<Response(const std::string&)> handler;
  {
    // The handler is copied out and run after the lock is released, so it may itself call route()
    // or requests_to(). A hit counts for unknown paths too, and before any delay.
    std::lock_guard lock(mutex_);
    ++hits_[path];
    if (auto it = routes_.find(path); it != routes_.end()) handler = it->second;
  }
  Response response = handler ? handler(target) : Response{"not found", "text/plain", {}, 404};
  auto until = std::chrono::steady_clock::now() + response.delay;
  while (std::chrono::steady_clock::now() < until) {
    if (stopping_) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::string head = "HTTP/1.0 " + std::to_string(response.status) + (response.status == 200 ? " OK" : " Not Found") +
                     "\r\nContent-Type: " + response.content_type +
                     "\r\nCache-Control: no-store\r\nContent-Length: " + std::to_string(response.body.size()) +
                     "\r\nConnection: close\r\n\r\n";
  std::string out = head + response.body;
  std::size_t sent = 0;
  while (sent < out.size()) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error return; a SIGPIPE would end
    // the whole test process. One call may take only part of the data, hence the loop.
    ssize_t n = ::send(fd, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return;
    sent += static_cast<std::size_t>(n);
  }
}

}  // namespace gw::test

/*
 * Answers one HTTP request per connection: an accept thread starts a worker for each client, and
 * the worker reads the request, logs it, calls the handler, writes the answer and closes the
 * socket. Stopping uses a flag plus one byte in a pipe; nothing reads that byte, so each later
 * poll on the pipe returns at once in whichever thread makes it. The mutex guards the request log
 * but is not held while the handler runs, so handlers for parallel connections can overlap and
 * must guard state they share.
 */
#include "test_http_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>

namespace gw::test {

namespace {

// A send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a write to a closed
// connection into an error return; otherwise SIGPIPE could end the whole test process.
bool send_all(int fd, const std::string& data) {
  std::size_t sent = 0;
  while (sent < data.size()) {
    ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

std::string trim(const std::string& s) {
  // For "\t 5 " both positions are 2 and the result is "5"; text of blanks alone has no first
  // position and gives "".
  auto b = s.find_first_not_of(" \t\r\n");
  auto e = s.find_last_not_of(" \t\r\n");
  return b == std::string::npos ? "" : s.substr(b, e - b + 1);
}

const char* reason(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 302:
      return "Found";
    case 404:
      return "Not Found";
    case 500:
      return "Internal Server Error";
    default:
      return "Status";
  }
}

}  // namespace

TestHttpServer::TestHttpServer(Handler handler) : handler_(std::move(handler)) {
  listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 makes the kernel pick a free port, so parallel test runs do not collide; getsockname
  // then reads back the number chosen.
  addr.sin_port = 0;
  int one = 1;
  ::setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listen_fd_, 64) != 0)
    throw std::runtime_error("test server: cannot listen on 127.0.0.1");
  socklen_t len = sizeof addr;
  ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  if (::pipe2(stop_pipe_, O_CLOEXEC) != 0) throw std::runtime_error("test server: pipe");
  // Started last, because the loop polls both the listening socket and the stop pipe.
  acceptor_ = std::thread([this] { accept_loop(); });
}

TestHttpServer::~TestHttpServer() {
  // Set before the byte is written, so a worker woken by the pipe already finds the flag true.
  stopping_ = true;
  (void)!::write(stop_pipe_[1], "x", 1);
  acceptor_.join();
  // Only the acceptor adds workers, so once it is joined the list no longer changes. The
  // descriptors are closed after these joins because workers still poll the pipe.
  for (auto& w : workers_) w.join();
  ::close(listen_fd_);
  ::close(stop_pipe_[0]);
  ::close(stop_pipe_[1]);
}

bool TestHttpServer::wait_unless_stopped(int fd, int ms) const {
  pollfd fds[2] = {{stop_pipe_[0], POLLIN, 0}, {fd, POLLIN, 0}};
  int n = ::poll(fds, fd >= 0 ? 2 : 1, ms);
  // With a descriptor, a timeout (n is 0) counts as false just like a stop; with -1, running out
  // the time is the normal, true result.
  return fds[0].revents == 0 && (fd < 0 || n > 0);
}

std::vector<TestRequest> TestHttpServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void TestHttpServer::accept_loop() {
  for (;;) {
    pollfd fds[2] = {{listen_fd_, POLLIN, 0}, {stop_pipe_[0], POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) continue;
    if (fds[1].revents != 0) return;
    int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    // Counted before anything is read, so a client that connects and sends nothing still shows up.
    ++connections_;
    std::lock_guard lock(mutex_);
    workers_.emplace_back([this, fd] {
      serve(fd);
      ::close(fd);
    });
  }
}

void TestHttpServer::serve(int fd) {
  // Read the head (and the body by Content-Length); give up after 5 s of silence.
  std::string data;
  std::size_t head_end = std::string::npos;
  auto read_more = [&] {
    if (!wait_unless_stopped(fd, 5000)) return false;
    char buf[8192];
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) return false;
    data.append(buf, static_cast<std::size_t>(n));
    return true;
  };
  // Searches all the data again after each read, so a blank line split across two reads is still
  // found.
  while ((head_end = data.find("\r\n\r\n")) == std::string::npos)
    if (!read_more()) return;
  TestRequest request;
  std::string head = data.substr(0, head_end);
  std::size_t line_end = head.find("\r\n");
  std::string request_line = head.substr(0, line_end);
  auto sp1 = request_line.find(' ');
  auto sp2 = request_line.find(' ', sp1 + 1);
  request.method = request_line.substr(0, sp1);
  // For "GET /a HTTP/1.1" the spaces are at 3 and 6, so the path is the 2 characters from 4.
  request.path = request_line.substr(sp1 + 1, sp2 - sp1 - 1);
  std::size_t pos = line_end == std::string::npos ? head.size() : line_end + 2;
  while (pos < head.size()) {
    std::size_t end = head.find("\r\n", pos);
    if (end == std::string::npos) end = head.size();
    std::string line = head.substr(pos, end - pos);
    auto colon = line.find(':');
    // Splits at the first colon, so a Host value keeps its port; a repeated header keeps the last
    // value.
    if (colon != std::string::npos) request.headers[lower(trim(line.substr(0, colon)))] = trim(line.substr(colon + 1));
    pos = end + 2;
  }
  std::size_t length = request.headers.count("content-length") ? std::stoul(request.headers["content-length"]) : 0;
  while (data.size() < head_end + 4 + length)
    if (!read_more()) return;
  request.body = data.substr(head_end + 4, length);
  {
    std::lock_guard lock(mutex_);
    // Logged before the handler and any delay, so a test can see a request whose answer is still
    // pending.
    requests_.push_back(request);
  }

  TestResponse response = handler_(request);
  if (response.answer_after_ms > 0) {
    (void)wait_unless_stopped(-1, response.answer_after_ms);
    if (stopping_) return;
  }
  std::string out = "HTTP/1.1 " + std::to_string(response.status) + " " + reason(response.status) + "\r\n";
  for (const auto& [k, v] : response.headers) out += k + ": " + v + "\r\n";
  out += "Connection: close\r\n";
  if (response.chunked) {
    out += "Transfer-Encoding: chunked\r\n\r\n";
    if (!send_all(fd, out)) return void(++aborted_);
    for (const auto& chunk : response.chunks) {
      if (stopping_) return;
      if (response.delay_ms > 0) (void)wait_unless_stopped(-1, response.delay_ms);
      if (stopping_) return;
      char size[32];
      // Chunk sizes are written in hexadecimal: 26 bytes give "1a".
      std::snprintf(size, sizeof size, "%zx\r\n", chunk.size());
      if (!send_all(fd, size + chunk + "\r\n")) return void(++aborted_);
    }
    // The zero-size chunk marks a complete body; a stop between chunks returns without it and is
    // not counted as an aborted write.
    if (!send_all(fd, "0\r\n\r\n")) ++aborted_;
    return;
  }
  std::string body;
  for (const auto& c : response.chunks) body += c;
  out += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
  if (!send_all(fd, out + body)) ++aborted_;
}

}  // namespace gw::test

/*
 * Carries JSON objects as lines over a stream socket, which the object owns and closes. receive()
 * collects bytes in buffer_ until a line is complete, so one read may hold part of a message or
 * several.
 */
#include "commands/table/engine_process/channel.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace gw::table::engine_process {

Channel::~Channel() {
  if (fd_ >= 0) ::close(fd_);
}

bool Channel::send(const json& message) {
  // Invalid UTF-8 is replaced, where the default would throw.
  std::string line = message.dump(-1, ' ', false, json::error_handler_t::replace);
  line += '\n';
  std::lock_guard lock(send_mutex_);
  std::size_t done = 0;
  while (done < line.size()) {
    // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE.
    const ssize_t n = ::send(fd_, line.data() + done, line.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

std::optional<json> Channel::receive() {
  for (;;) {
    const std::size_t end = buffer_.find('\n', scanned_);
    if (end != std::string::npos) {
      json message = json::parse(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(end), nullptr, false);
      buffer_.erase(0, end + 1);
      scanned_ = 0;
      if (message.is_object()) return message;
      continue;
    }
    // Bytes already searched are not searched again when more arrive.
    scanned_ = buffer_.size();
    char chunk[1 << 16];
    const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return std::nullopt;
    buffer_.append(chunk, static_cast<std::size_t>(n));
  }
}

void Channel::shut_down() { ::shutdown(fd_, SHUT_RDWR); }

}  // namespace gw::table::engine_process

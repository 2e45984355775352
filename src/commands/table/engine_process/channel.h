#pragma once
// One end of the private socket between the host and its engine process.
// Messages are JSON objects, one per line (the JSON text never holds a raw
// line break). Sends from several threads are serialised; one thread reads.
#include "core/outcome.h"

#include <mutex>
#include <optional>
#include <string>

namespace gw::table::engine_process {

class Channel {
 public:
  explicit Channel(int fd) : fd_(fd) {}
  ~Channel();
  Channel(const Channel&) = delete;
  Channel& operator=(const Channel&) = delete;

  // False when the peer is gone.
  bool send(const json& message);
  // The next message; nothing at end of stream or on a read error. A line that
  // is not a JSON object is skipped.
  std::optional<json> receive();
  // Ends both directions, which wakes a thread blocked in receive().
  void shut_down();
  int fd() const { return fd_; }

 private:
  int fd_;
  std::mutex send_mutex_;
  std::string buffer_;
  std::size_t scanned_ = 0;
};

}  // namespace gw::table::engine_process

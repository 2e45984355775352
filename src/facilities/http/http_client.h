#pragma once
// The host's HTTP client for the front end: one thread drives every transfer
// through libcurl's multi interface, so slow servers hold no pool thread.
// Each response is answered once its headers arrive; the body is then handed
// out chunk by chunk as the caller asks for it, and a caller that reads
// slowly pauses the transfer instead of filling memory.
#include "core/outcome.h"
#include "facilities/http/url_allow_list.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace gw::facilities {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct FetchRequest {
  std::string method = "GET";
  std::string url;
  HeaderList headers;
  std::optional<std::string> body;
  long max_redirects = 20;  // 0: a redirect response is answered as it is
  long timeout_ms = 0;      // whole transfer; 0: none
  long connect_timeout_ms = 30000;
};

struct ResponseHead {
  long status = 0;
  std::string status_text;
  HeaderList headers;
  std::string url;  // after redirects
};

struct HttpLimits {
  std::size_t max_active = 8;          // transfers running at once; the rest wait their turn
  std::size_t max_open = 64;           // requests not yet read to the end or cancelled
  std::size_t max_buffered = 1 << 20;  // body bytes held per response before the transfer pauses
};

class HttpClient {
 public:
  using HeadCallback = std::function<void(Result<ResponseHead>)>;
  // A chunk of the body, nullopt at its end, or the transfer's error.
  using ChunkCallback = std::function<void(Result<std::optional<std::string>>)>;

  explicit HttpClient(UrlAllowList allow_list, HttpLimits limits = {});
  ~HttpClient();  // cancels whatever is still open
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Starts a request under the caller's id. The URL and every redirect target
  // are checked against the allow-list before a connection is made.
  // `on_head` is called exactly once, on the client's thread.
  void fetch(std::uint64_t id, FetchRequest request, HeadCallback on_head);
  // `on_chunk` is called exactly once, on the client's thread.
  void read_body(std::uint64_t id, ChunkCallback on_chunk);
  // Stops the transfer; a waiting caller gets "Request cancelled".
  void cancel(std::uint64_t id);

  const UrlAllowList& allow_list() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

inline constexpr std::string_view kRequestCancelled = "Request cancelled";

}  // namespace gw::facilities

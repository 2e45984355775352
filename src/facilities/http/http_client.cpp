/*
 * Runs HTTP requests on one background thread and answers callers through callbacks. The public
 * calls queue tasks with post(); run() takes them, starts waiting transfers while slots are free,
 * drives libcurl and passes finished ones to on_done(). libcurl's callbacks fill the Transfer:
 * on_header() answers the head or stops the hop at a redirect, on_body() answers a waiting read or
 * buffers the data. An answered response stays in the map until its body is read out or it is
 * cancelled. The mutex covers the task queue and the stop flag; the transfers belong to the
 * thread.
 */
#include "facilities/http/http_client.h"

#include "core/app_config.h"
#include "core/logger.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

namespace gw::facilities {

namespace {

const log::Logger kLog("gridwren::facilities::http");

std::string lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

std::string trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return std::string(s);
}

// HTTP/2 and later carry no reason phrase; fetch() callers still expect one.
std::string reason_phrase(long status) {
  static const std::map<long, const char*> phrases = {{200, "OK"},
                                                      {201, "Created"},
                                                      {202, "Accepted"},
                                                      {204, "No Content"},
                                                      {206, "Partial Content"},
                                                      {301, "Moved Permanently"},
                                                      {302, "Found"},
                                                      {303, "See Other"},
                                                      {304, "Not Modified"},
                                                      {307, "Temporary Redirect"},
                                                      {308, "Permanent Redirect"},
                                                      {400, "Bad Request"},
                                                      {401, "Unauthorized"},
                                                      {403, "Forbidden"},
                                                      {404, "Not Found"},
                                                      {405, "Method Not Allowed"},
                                                      {409, "Conflict"},
                                                      {410, "Gone"},
                                                      {413, "Payload Too Large"},
                                                      {415, "Unsupported Media Type"},
                                                      {422, "Unprocessable Entity"},
                                                      {429, "Too Many Requests"},
                                                      {500, "Internal Server Error"},
                                                      {501, "Not Implemented"},
                                                      {502, "Bad Gateway"},
                                                      {503, "Service Unavailable"},
                                                      {504, "Gateway Timeout"}};
  auto it = phrases.find(status);
  return it == phrases.end() ? "" : it->second;
}

bool is_redirect(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool valid_token(std::string_view s) {
  if (s.empty()) return false;
  return std::all_of(s.begin(), s.end(), [](unsigned char c) {
    return std::isalnum(c) || std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
  });
}

// A CR or LF would end the header line early and make the rest a line of its own. The length 3 is
// given because the NUL would otherwise end the search set.
bool valid_header_value(std::string_view s) {
  return s.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

bool has_header(const HeaderList& headers, std::string_view name) {
  return std::any_of(headers.begin(), headers.end(), [&](const auto& h) { return lower(h.first) == lower(name); });
}

}  // namespace

struct HttpClient::Impl {
  // One request through all its redirect hops. libcurl holds raw pointers to it and to
  // error_buffer, so it lives behind a unique_ptr and must not move while easy is set.
  struct Transfer {
    std::uint64_t id = 0;
    Impl* impl = nullptr;
    FetchRequest request;
    std::string current_url;
    int redirects = 0;
    CURL* easy = nullptr;
    curl_slist* header_list = nullptr;
    char error_buffer[CURL_ERROR_SIZE] = {};

    ResponseHead head;
    // Once true, read() accepts the id and later failures go to the reader; before that they go to
    // on_head.
    bool head_done = false;
    std::optional<std::string> redirect_to;
    HeadCallback on_head;

    std::string buffered;
    bool paused = false;
    bool finished = false;
    std::optional<std::string> error;
    ChunkCallback pending_read;
  };

  // Not changed after construction, so allow_list() can show it to other threads without the
  // mutex.
  UrlAllowList allow_list;
  HttpLimits limits;
  CURLM* multi = nullptr;

  std::mutex mutex;
  std::deque<std::function<void()>> tasks;
  bool stopping = false;
  std::thread thread;

  // Touched on the client's thread only.
  std::map<std::uint64_t, std::unique_ptr<Transfer>> transfers;
  std::deque<std::uint64_t> waiting;
  std::size_t active = 0;

  // libcurl's global setup must not run twice at once, hence the once_flag. The thread starts last
  // because run() uses multi right away.
  Impl(UrlAllowList list, HttpLimits l) : allow_list(std::move(list)), limits(l) {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    multi = curl_multi_init();
    thread = std::thread([this] { run(); });
  }

  // Stops and joins the thread first; only then may this thread touch the transfers. Easy handles
  // go before the multi handle they sit in. It must not run inside a callback, where join() would
  // wait for its own thread.
  ~Impl() {
    {
      std::lock_guard lock(mutex);
      stopping = true;
    }
    curl_multi_wakeup(multi);
    thread.join();
    for (auto& [id, t] : transfers) {
      fail_waiters(*t, "HTTP client stopped");
      release_easy(*t);
    }
    transfers.clear();
    curl_multi_cleanup(multi);
  }

  void post(std::function<void()> task) {
    {
      std::lock_guard lock(mutex);
      tasks.push_back(std::move(task));
    }
    // libcurl remembers a wakeup sent before the poll begins, so a task queued just ahead of
    // curl_multi_poll() does not wait out its second.
    curl_multi_wakeup(multi);
  }

  void run() {
    for (;;) {
      std::deque<std::function<void()>> batch;
      {
        std::lock_guard lock(mutex);
        if (stopping) return;
        // Tasks run outside the lock: a callback may call fetch() or read_body(), whose post()
        // takes the mutex again. Such a task lands in the next batch.
        batch.swap(tasks);
      }
      for (auto& task : batch) task();
      start_waiting();
      int running = 0;
      curl_multi_perform(multi, &running);
      int left = 0;
      while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        Transfer* t = nullptr;
        curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
        if (t != nullptr) on_done(*t, msg->data.result);
      }
      start_waiting();
      curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
  }

  // ---- requests from other threads, run on the client's thread ----

  void add(std::uint64_t id, FetchRequest request, HeadCallback on_head) {
    // Counts queued, running and finished but unread requests alike: with the default of 64, the
    // 65th is refused until one is read out or cancelled.
    if (transfers.size() >= limits.max_open) {
      on_head(Result<ResponseHead>::failure("too many open HTTP requests (" + std::to_string(limits.max_open) +
                                            "); read their bodies to the end or cancel them"));
      return;
    }
    auto checked = allow_list.check(request.url);
    if (!checked) return on_head(Result<ResponseHead>::failure(checked.error()));
    // start() and follow_redirect() compare with upper-case names, so "post" must become "POST"
    // here.
    for (char& c : request.method) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (!valid_token(request.method))
      return on_head(Result<ResponseHead>::failure("invalid HTTP method '" + request.method + "'"));
    for (const auto& [name, value] : request.headers)
      if (!valid_token(name) || !valid_header_value(value))
        return on_head(Result<ResponseHead>::failure("invalid HTTP header '" + name + "'"));
    auto t = std::make_unique<Transfer>();
    t->id = id;
    t->impl = this;
    t->request = std::move(request);
    // Keeps the normalized text that passed the check, so the address checked and the one
    // connected to are the same.
    t->current_url = *checked;
    t->on_head = std::move(on_head);
    transfers[id] = std::move(t);
    waiting.push_back(id);
  }

  void read(std::uint64_t id, ChunkCallback on_chunk) {
    auto it = transfers.find(id);
    if (it == transfers.end() || !it->second->head_done)
      return on_chunk(
          Result<std::optional<std::string>>::failure("no open HTTP response with id " + std::to_string(id)));
    Transfer& t = *it->second;
    if (t.pending_read)
      return on_chunk(Result<std::optional<std::string>>::failure("a read of this response is already waiting"));
    // Buffered bytes come before the end or an error. The buffer is emptied before resume(),
    // because libcurl may call on_body() from inside it and a full buffer would pause the transfer
    // again.
    if (!t.buffered.empty()) {
      std::string chunk = std::move(t.buffered);
      t.buffered.clear();
      resume(t);
      return on_chunk(std::optional<std::string>(std::move(chunk)));
    }
    if (t.finished) return finish_reading(it, std::move(on_chunk));
    t.pending_read = std::move(on_chunk);
    resume(t);
  }

  // Works on a request that is queued, running or finished but unread; an unknown id is ignored. A
  // waiting callback hears of it before the Transfer is destroyed.
  void cancel(std::uint64_t id) {
    waiting.erase(std::remove(waiting.begin(), waiting.end(), id), waiting.end());
    auto it = transfers.find(id);
    if (it == transfers.end()) return;
    fail_waiters(*it->second, std::string(kRequestCancelled));
    release_easy(*it->second);
    transfers.erase(it);
  }

  // ---- transfer life ----

  void start_waiting() {
    // Oldest first. A paused transfer still holds its slot, as active drops only in
    // release_easy().
    while (active < limits.max_active && !waiting.empty()) {
      std::uint64_t id = waiting.front();
      waiting.pop_front();
      auto it = transfers.find(id);
      if (it != transfers.end()) start(*it->second);
    }
  }

  // Sets up one hop on a fresh easy handle; follow_redirect() calls it again for the next one.
  // Head and redirect target are cleared so that nothing of the last hop shows through.
  void start(Transfer& t) {
    const FetchRequest& r = t.request;
    CURL* e = curl_easy_init();
    t.easy = e;
    t.head = {};
    t.redirect_to.reset();
    curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
    curl_easy_setopt(e, CURLOPT_URL, t.current_url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);  // every hop is checked here first
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.error_buffer);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Impl::on_header);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Impl::on_body);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, r.connect_timeout_ms);
    if (r.timeout_ms > 0) curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, r.timeout_ms);
    if (!has_header(r.headers, "Accept-Encoding")) curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
    if (!has_header(r.headers, "User-Agent"))
      curl_easy_setopt(e, CURLOPT_USERAGENT,
                       (std::string(config::kProductName) + "/" + std::string(config::kVersion)).c_str());

    if (r.method == "HEAD") {
      curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
    } else if (r.method == "GET" && !r.body) {
      curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    } else {
      // Setting post fields makes libcurl send POST; the custom name keeps a PUT, a PATCH or a GET
      // with a body what it is.
      curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, r.method.c_str());
      if (r.body || r.method == "POST" || r.method == "PUT" || r.method == "PATCH") {
        const std::string& body = r.body ? *r.body : std::string();
        // The size goes first: COPYPOSTFIELDS copies that many bytes, and without it would stop at
        // the first NUL of a binary body.
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        curl_easy_setopt(e, CURLOPT_COPYPOSTFIELDS, body.c_str());
      }
    }
    // An entry with no value removes libcurl's own Expect header, which can hold a larger body
    // back while it waits for a 100 response.
    curl_slist* list = curl_slist_append(nullptr, "Expect:");
    for (const auto& [name, value] : r.headers) list = curl_slist_append(list, (name + ": " + value).c_str());
    // libcurl keeps the pointer, not a copy, so the list is freed in release_easy() after the
    // handle.
    t.header_list = list;
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, list);

    curl_multi_add_handle(multi, e);
    ++active;
  }

  void release_easy(Transfer& t) {
    if (t.easy == nullptr) return;
    curl_multi_remove_handle(multi, t.easy);
    curl_easy_cleanup(t.easy);
    curl_slist_free_all(t.header_list);
    t.easy = nullptr;
    t.header_list = nullptr;
    --active;
  }

  void on_done(Transfer& t, CURLcode code) {
    // Looked at before the code, because on_header() ended this hop on purpose and libcurl reports
    // that as a write error.
    if (t.redirect_to) return follow_redirect(t);
    std::string error =
        code == CURLE_OK ? "" : std::string(t.error_buffer[0] ? t.error_buffer : curl_easy_strerror(code));
    release_easy(t);
    if (!t.head_done) {
      // Callback and id are taken out first, as erase() destroys t. The callback is already empty
      // when on_header() has reported too many redirects.
      auto cb = std::move(t.on_head);
      std::uint64_t id = t.id;
      transfers.erase(id);
      if (cb) cb(Result<ResponseHead>::failure("error sending request: " + (error.empty() ? "no response" : error)));
      return;
    }
    t.finished = true;
    if (!error.empty()) t.error = "error reading response body: " + error;
    if (t.pending_read) {
      auto cb = std::move(t.pending_read);
      t.pending_read = nullptr;
      if (!t.buffered.empty()) {
        std::string chunk = std::move(t.buffered);
        t.buffered.clear();
        cb(std::optional<std::string>(std::move(chunk)));
      } else {
        finish_reading(transfers.find(t.id), std::move(cb));
      }
    }
  }

  void finish_reading(std::map<std::uint64_t, std::unique_ptr<Transfer>>::iterator it, ChunkCallback cb) {
    std::optional<std::string> error = it->second->error;
    transfers.erase(it);
    if (error)
      cb(Result<std::optional<std::string>>::failure(*error));
    else
      cb(std::optional<std::string>());
  }

  // Runs once the stopped hop is done: checks the target, adjusts the request, then starts the
  // next hop at once. The slot given up by release_easy() is taken again by start(), so a redirect
  // does not queue behind waiting requests.
  void follow_redirect(Transfer& t) {
    std::string target = *t.redirect_to;
    release_easy(t);
    auto fail = [&](const std::string& why) {
      auto cb = std::move(t.on_head);
      const std::uint64_t id = t.id;
      transfers.erase(id);
      if (cb) cb(Result<ResponseHead>::failure(why));
    };
    auto resolved = resolve_url(t.current_url, target);
    if (!resolved) return fail(resolved.error());
    auto checked = allow_list.check(*resolved);
    if (!checked) {
      kLog.warn("refused a redirect that leaves the allowed addresses");
      return fail("redirect refused: " + checked.error());
    }
    auto before = parse_url(t.current_url);
    auto after = parse_url(*checked);
    // parse_url() fills in default ports, so https with and without :443 is one origin, while a
    // step from http to https is a new one.
    const bool same_origin = before && after && before->scheme == after->scheme && before->host == after->host &&
                             before->port == after->port;
    long status = t.head.status;
    // A POST answered 302 goes on as GET without a body; a PUT answered 302, or a request answered
    // 307 or 308, keeps its method and body. HEAD stays HEAD even on 303.
    if (status == 303 || ((status == 301 || status == 302) && t.request.method == "POST")) {
      if (t.request.method != "HEAD") t.request.method = "GET";
      t.request.body.reset();
      auto& h = t.request.headers;
      h.erase(std::remove_if(h.begin(), h.end(),
                             [](const auto& x) {
                               auto n = lower(x.first);
                               return n == "content-type" || n == "content-length" || n == "content-encoding";
                             }),
              h.end());
    }
    if (!same_origin) {
      // As browsers do: credentials meant for one origin are not handed to another.
      auto& h = t.request.headers;
      h.erase(std::remove_if(h.begin(), h.end(), [](const auto& x) { return lower(x.first) == "authorization"; }),
              h.end());
    }
    ++t.redirects;
    t.current_url = *checked;
    start(t);
  }

  void resume(Transfer& t) {
    if (!t.paused || t.easy == nullptr) return;
    // Cleared before the call: libcurl may run on_body() inside it, which can set paused again,
    // and clearing afterwards would lose that and leave the transfer stuck.
    t.paused = false;
    curl_easy_pause(t.easy, CURLPAUSE_CONT);
  }

  static void fail_waiters(Transfer& t, const std::string& why) {
    if (t.on_head) {
      auto cb = std::move(t.on_head);
      t.on_head = nullptr;
      cb(Result<ResponseHead>::failure(why));
    }
    if (t.pending_read) {
      auto cb = std::move(t.pending_read);
      t.pending_read = nullptr;
      cb(Result<std::optional<std::string>>::failure(why));
    }
  }

  // ---- libcurl callbacks ----

  static size_t on_header(char* data, size_t size, size_t count, void* user) {
    // libcurl passes one header line per call; returning a count other than length aborts the
    // transfer.
    auto& t = *static_cast<Transfer*>(user);
    const size_t length = size * count;
    std::string_view line(data, length);
    if (line.rfind("HTTP/", 0) == 0) {
      // A new response starts (after an interim 1xx, or the first one).
      t.head.headers.clear();
      std::string status_line = trim(line);
      // "HTTP/1.1 404 Not Found" has spaces at 8 and 12, so the text starts at 13. "HTTP/2 200"
      // has no second space and leaves the text empty for reason_phrase().
      auto first = status_line.find(' ');
      auto second = first == std::string::npos ? std::string::npos : status_line.find(' ', first + 1);
      t.head.status_text = second == std::string::npos ? "" : status_line.substr(second + 1);
      return length;
    }
    if (trim(line).empty()) {
      long status = 0;
      curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
      if (status >= 100 && status < 200) return length;
      t.head.status = status;
      if (t.head.status_text.empty()) t.head.status_text = reason_phrase(status);
      if (is_redirect(status) && t.request.max_redirects > 0) {
        auto location = std::find_if(t.head.headers.begin(), t.head.headers.end(),
                                     [](const auto& h) { return lower(h.first) == "location"; });
        if (location != t.head.headers.end()) {
          // With a limit of 2, two redirects are followed and the third one fails.
          if (t.redirects >= t.request.max_redirects) {
            t.error = "too many redirects";
          } else {
            t.redirect_to = location->second;
            return 0;  // stop this hop; on_done() checks the target before connecting
          }
        }
      }
      t.head_done = true;
      t.head.url = t.current_url;
      auto cb = std::move(t.on_head);
      t.on_head = nullptr;
      if (t.error) {
        std::string why = *t.error;
        t.error.reset();
        // Put back so that on_done() treats this as a request without a response and removes it.
        t.head_done = false;
        if (cb) cb(Result<ResponseHead>::failure("error following redirects: " + why));
        return 0;
      }
      if (cb) cb(t.head);
      return length;
    }
    auto colon = line.find(':');
    if (colon != std::string_view::npos)
      t.head.headers.emplace_back(trim(line.substr(0, colon)), trim(line.substr(colon + 1)));
    return length;
  }

  static size_t on_body(char* data, size_t size, size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    const size_t length = size * count;
    if (!t.head_done) return length;
    // Tested before appending, so the buffer can pass the limit by one piece: at 1048575 bytes a
    // piece of 16384 is still taken, giving 1064959.
    if (t.buffered.size() >= t.impl->limits.max_buffered) {
      // The reader is behind: keep this data in libcurl and stop receiving until it catches up.
      t.paused = true;
      // libcurl delivers this same piece again after the resume, so none of it may be stored here.
      return CURL_WRITEFUNC_PAUSE;
    }
    t.buffered.append(data, length);
    if (t.pending_read) {
      auto cb = std::move(t.pending_read);
      t.pending_read = nullptr;
      std::string chunk = std::move(t.buffered);
      t.buffered.clear();
      cb(std::optional<std::string>(std::move(chunk)));
    }
    return length;
  }
};

HttpClient::HttpClient(UrlAllowList allow_list, HttpLimits limits)
    : impl_(std::make_unique<Impl>(std::move(allow_list), limits)) {}

HttpClient::~HttpClient() = default;

void HttpClient::fetch(std::uint64_t id, FetchRequest request, HeadCallback on_head) {
  // The raw pointer is good for as long as tasks run, because ~Impl() joins the thread that runs
  // them.
  impl_->post([impl = impl_.get(), id, request = std::move(request), on_head = std::move(on_head)]() mutable {
    impl->add(id, std::move(request), std::move(on_head));
  });
}

void HttpClient::read_body(std::uint64_t id, ChunkCallback on_chunk) {
  impl_->post(
      [impl = impl_.get(), id, on_chunk = std::move(on_chunk)]() mutable { impl->read(id, std::move(on_chunk)); });
}

void HttpClient::cancel(std::uint64_t id) {
  impl_->post([impl = impl_.get(), id] { impl->cancel(id); });
}

const UrlAllowList& HttpClient::allow_list() const { return impl_->allow_list; }

}  // namespace gw::facilities

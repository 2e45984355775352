/*
 * Fetches the update manifest into memory and the release into a file, both over libcurl on the
 * calling thread. Each download first passes check_update_url, then takes a handle from new_easy
 * with the shared limits and hands libcurl a local Sink that its write callback fills. That
 * callback stops a transfer by returning a short count and leaves the reason in the Sink, so the
 * flags there are read before the generic curl error is reported.
 */
#include "facilities/updater/download.h"

#include "core/app_config.h"
#include "core/system_error.h"
#include "facilities/http/url_allow_list.h"

#include <curl/curl.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

namespace gw::facilities {

namespace {

constexpr std::uint64_t kProgressStep = 64 * 1024;  // coalesce progress events to this size

using Easy = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;

Easy new_easy(const std::string& url, char* error_buffer) {
  // curl_global_init must run before handles are made; call_once covers threads that arrive
  // together.
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  Easy e(curl_easy_init(), &curl_easy_cleanup);
  curl_easy_setopt(e.get(), CURLOPT_URL, url.c_str());
  curl_easy_setopt(e.get(), CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e.get(), CURLOPT_FOLLOWLOCATION, 1L);
  // Applies to loopback too: a local http server can redirect only to https.
  curl_easy_setopt(e.get(), CURLOPT_REDIR_PROTOCOLS_STR, "https");  // a redirect never downgrades to http
  curl_easy_setopt(e.get(), CURLOPT_MAXREDIRS, 10L);
  // Keeps libcurl from using signals for timeouts, which do not suit a worker thread.
  curl_easy_setopt(e.get(), CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e.get(), CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
  curl_easy_setopt(e.get(), CURLOPT_CONNECTTIMEOUT, 30L);
  // Give up on a stalled transfer: less than 1 byte/s for a minute.
  curl_easy_setopt(e.get(), CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(e.get(), CURLOPT_LOW_SPEED_TIME, 60L);
  // Only the pointer is kept, so the caller's buffer must outlive the handle; option strings such
  // as the temporary below are copied.
  curl_easy_setopt(e.get(), CURLOPT_ERRORBUFFER, error_buffer);
  curl_easy_setopt(e.get(), CURLOPT_USERAGENT,
                   (std::string(config::kProductName) + "/" + std::string(config::kVersion)).c_str());
  return e;
}

std::string failure_text(CURLcode code, const char* buffer) {
  return buffer[0] != '\0' ? buffer : curl_easy_strerror(code);
}

}  // namespace

Outcome check_update_url(const std::string& url) {
  auto parsed = parse_url(url);
  if (!parsed) return Outcome::failure(parsed.error());
  if (parsed->scheme == "https") return Outcome::success();
  const bool loopback = parsed->host == "127.0.0.1" || parsed->host == "localhost" || parsed->host == "[::1]";
  if (parsed->scheme == "http" && loopback) return Outcome::success();
  return Outcome::failure("update address refused: '" + url + "' must use https");
}

Result<std::optional<std::string>> download_text(const std::string& url, std::size_t max_bytes) {
  using R = Result<std::optional<std::string>>;
  if (Outcome ok = check_update_url(url); !ok.ok()) return R::failure(ok.error());
  struct Sink {
    std::string data;
    std::size_t limit;
    bool overflow = false;
  } sink{{}, max_bytes};
  char error_buffer[CURL_ERROR_SIZE] = {};
  Easy e = new_easy(url, error_buffer);
  // Rejects a body whose announced length is too big before reading it; the check in the callback
  // covers bodies with no announced length.
  curl_easy_setopt(e.get(), CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(max_bytes));
  curl_easy_setopt(e.get(), CURLOPT_WRITEDATA, &sink);
  curl_easy_setopt(
      e.get(), CURLOPT_WRITEFUNCTION, +[](char* d, size_t s, size_t n, void* u) -> size_t {
        auto* k = static_cast<Sink*>(u);
        // Exactly the limit is allowed: with a limit of 100 and 90 held, 10 more bytes pass and 11
        // stop the transfer.
        if (k->data.size() + s * n > k->limit) {
          k->overflow = true;
          return 0;
        }
        k->data.append(d, s * n);
        return s * n;
      });
  CURLcode code = curl_easy_perform(e.get());
  if (sink.overflow || code == CURLE_FILESIZE_EXCEEDED)
    return R::failure("the update manifest is larger than expected");
  if (code != CURLE_OK) return R::failure("could not fetch the update manifest: " + failure_text(code, error_buffer));
  long status = 0;
  curl_easy_getinfo(e.get(), CURLINFO_RESPONSE_CODE, &status);
  // FAILONERROR is not set here, so the status is judged by hand: 204 means no update, and a page
  // sent with 404 is not mistaken for a manifest.
  if (status == 204) return std::optional<std::string>();
  if (status < 200 || status >= 300)
    return R::failure("could not fetch the update manifest: the server answered " + std::to_string(status));
  return std::optional<std::string>(std::move(sink.data));
}

Outcome download_file(const std::string& url, const std::filesystem::path& destination,
                      const DownloadProgress& progress) {
  if (Outcome ok = check_update_url(url); !ok.ok()) return ok;
  // Opened after the address check, so a refused URL leaves an existing file alone; from here on
  // the old content is gone.
  std::unique_ptr<FILE, decltype(&std::fclose)> file(std::fopen(destination.c_str(), "wbe"), &std::fclose);
  if (!file) return Outcome::failure("cannot create '" + destination.string() + "': " + system_error_text(errno));

  struct Sink {
    CURL* easy;
    FILE* file;
    const DownloadProgress* progress;
    bool started = false;
    bool write_failed = false;
    std::uint64_t unreported = 0;
    void start() {
      if (started) return;
      started = true;
      curl_off_t length = -1;
      // libcurl gives -1 when the length is unknown, passed on as nullopt. By the first body chunk
      // the headers are complete, so the length can be asked for.
      curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
      if (progress->started) progress->started(length >= 0 ? std::optional<std::uint64_t>(length) : std::nullopt);
    }
    void flush() {
      if (unreported > 0 && progress->progress) progress->progress(unreported);
      unreported = 0;
    }
  };
  char error_buffer[CURL_ERROR_SIZE] = {};
  Easy e = new_easy(url, error_buffer);
  Sink sink{e.get(), file.get(), &progress};
  // Answers of 400 and above fail the transfer, so an error page is not saved as the update.
  curl_easy_setopt(e.get(), CURLOPT_FAILONERROR, 1L);
  if (progress.cancelled) {
    curl_easy_setopt(e.get(), CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(e.get(), CURLOPT_XFERINFODATA, &progress);
    curl_easy_setopt(
        e.get(), CURLOPT_XFERINFOFUNCTION, +[](void* u, curl_off_t, curl_off_t, curl_off_t, curl_off_t) -> int {
          return static_cast<const DownloadProgress*>(u)->cancelled() ? 1 : 0;
        });
  }
  curl_easy_setopt(e.get(), CURLOPT_WRITEDATA, &sink);
  curl_easy_setopt(
      e.get(), CURLOPT_WRITEFUNCTION, +[](char* d, size_t s, size_t n, void* u) -> size_t {
        auto* k = static_cast<Sink*>(u);
        k->start();
        if (std::fwrite(d, 1, s * n, k->file) != s * n) {
          k->write_failed = true;
          return 0;
        }
        k->unreported += s * n;
        // Chunks of 16 KiB are reported in fours: the fourth brings the count to 65536 and flushes
        // it.
        if (k->unreported >= kProgressStep) k->flush();
        return s * n;
      });
  CURLcode code = curl_easy_perform(e.get());
  if (code == CURLE_ABORTED_BY_CALLBACK) return Outcome::failure("the update download was stopped");
  if (sink.write_failed) return Outcome::failure("cannot write the update to '" + destination.string() + "'");
  if (code != CURLE_OK) return Outcome::failure("could not download the update: " + failure_text(code, error_buffer));
  sink.start();  // an empty body still starts (and finishes)
  sink.flush();
  // fwrite may only have filled the buffer; a full disk can show up first here, and the result of
  // the deleter's fclose is lost.
  if (std::fflush(file.get()) != 0)
    return Outcome::failure("cannot write the update to '" + destination.string() + "'");
  return Outcome::success();
}

}  // namespace gw::facilities

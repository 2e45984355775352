#include "commands/webview/content/compaction.h"
#include "commands/webview/content/nesting_bound.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <memory>

#include "commands/webview/content/html_document.h"
#include "commands/webview/content/html_minifier.h"
#include "commands/webview/content/html_serializer.h"
#include "commands/webview/content/tag_removal.h"
#include "commands/webview/content/text_measure.h"
#include "core/logger.h"

namespace gw::webview {
namespace {

const gw::log::Logger kLog("gridwren::commands::webview::content");

using Clock = std::chrono::steady_clock;

constexpr std::size_t kKeptBufferBytes = 16u << 20;

double elapsed_ms(Clock::time_point since) {
  return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

std::string format(const char* pattern, auto... values) {
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, pattern, values...);
  return buffer;
}

void log_step(const char* step, std::size_t before, std::size_t after, double ms) {
  kLog.debug(format("%s: before=%zu chars, after=%zu chars, compression=%.2f%%, runtime=%.2fms", step, before, after,
                    compression_percent(before, after), ms));
}

// Serialises the removal result into `text`, checked like any text we hand
// on. Returns the error text, or an empty one.
std::string serialise_checked(const HtmlDocument& document, std::size_t size_hint, std::string& text) {
  try {
    serialize_html_to(document.document(), text, size_hint);
  } catch (const std::exception& e) {
    return std::string("Failed to serialize HTML: ") + e.what();
  }
  if (const std::string_view fault = utf8_error(text); !fault.empty()) {
    return "Failed to convert serialized HTML to string: " + std::string(fault);
  }
  return {};
}

Result<std::string> minified_checked(HtmlDocument& document, std::size_t size_hint) {
  std::string text = minify_document(document, size_hint);
  if (const std::string_view fault = utf8_error(text); !fault.empty()) {
    return Result<std::string>::failure("Failed to convert compressed HTML to string: " + std::string(fault));
  }
  return text;
}

struct Removal {
  std::string bounded;  // the markup with its nesting bounded, when it needed that
  std::unique_ptr<HtmlDocument> document;
};

// The removal pass. The document points into `html` or into
// `removal.bounded`, so `html` must outlive the result.
Result<Removal> run_removal(std::string_view html, std::string& serialised) {
  const auto started = Clock::now();
  const std::size_t before = count_characters(html);
  Removal removal;
  std::string_view markup = html;
  if (auto bounded = bound_nesting(html)) {
    removal.bounded = std::move(*bounded);
    markup = removal.bounded;
  }
  removal.document = std::make_unique<HtmlDocument>(markup);
  remove_unwanted_elements(*removal.document);
  if (auto fault = serialise_checked(*removal.document, markup.size(), serialised); !fault.empty()) {
    return Result<Removal>::failure(std::move(fault));
  }
  log_step("remove_tags_from_html", before, count_characters(serialised), elapsed_ms(started));
  return removal;
}

}  // namespace

Result<std::string> remove_tags_from_html(std::string_view html) {
  std::string serialised;
  Result<Removal> removal = run_removal(html, serialised);
  if (!removal) return Result<std::string>::failure(removal.error());
  return serialised;
}

Result<std::string> minify_html_content(std::string_view html) {
  const auto started = Clock::now();
  const auto bounded = bound_nesting(html);
  HtmlDocument document(bounded ? std::string_view(*bounded) : html);
  Result<std::string> minified = minified_checked(document, html.size());
  if (minified) {
    log_step("minify_html_content", count_characters(html), count_characters(minified.value()), elapsed_ms(started));
  }
  return minified;
}

Result<std::string> compact_html(std::string_view html) {
  const auto started = Clock::now();
  const std::size_t before = count_characters(html);
  // compact_html needs the serialised removal result only for its figures;
  // a per-thread buffer spares the allocation (and its page faults) on
  // every call. Very large ones are not kept.
  thread_local std::string serialised;
  Result<Removal> removal = run_removal(html, serialised);
  if (!removal) return Result<std::string>::failure(removal.error());
  const std::size_t after_removal = count_characters(serialised);
  const std::size_t removal_bytes = serialised.size();
  if (serialised.capacity() > kKeptBufferBytes) std::string().swap(serialised);

  // The minifier works on the tree the removal pass already holds: it is the
  // tree the parser builds from the serialised text, so parsing that text a
  // second time would only repeat the work.
  const auto minify_started = Clock::now();
  Result<std::string> minified = minified_checked(*removal.value().document, removal_bytes);
  if (!minified) return minified;
  const std::size_t after = count_characters(minified.value());
  log_step("minify_html_content", after_removal, after, elapsed_ms(minify_started));

  kLog.debug(
      format("compress_html: total - before=%zu chars, after=%zu chars, tag_removal=%.2f%%, minify=%.2f%%, "
             "total_compression=%.2f%%, total_runtime=%.2fms",
             before, after, compression_percent(before, after_removal), compression_percent(after_removal, after),
             compression_percent(before, after), elapsed_ms(started)));
  return minified;
}

}  // namespace gw::webview

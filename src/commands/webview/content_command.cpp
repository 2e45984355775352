// get_content: the page's markup, text, title and address, with the markup compacted.
#include "commands/webview/command_parts.h"
#include "commands/webview/content/compaction.h"
#include "commands/webview/script_wait.h"

namespace gw::webview {

namespace {

// Reads the reported envelope into the command's answer (the uncompacted
// record inside a success envelope), or the error text of the failing step.
Outcome read_content(const std::string& label, const std::string& text) {
  // The report is checked in two layers: the envelope with its `success` flag, then the record
  // under `value`. Each early return is a failure, so a success holds all four fields as strings.
  // finish_content relies on that when it reads them without checking again.
  json envelope;
  try {
    envelope = json::parse(text);
  } catch (const json::exception& e) {
    kLog.error("get_content: Failed to parse result JSON: " + std::string(e.what()));
    return Outcome::failure("Failed to parse result: " + std::string(e.what()));
  }
  // Text that parses to something other than an object, such as `[1]`, ends in the missing-field
  // error below. So does `{"success": 1}`: only a JSON boolean passes, which keeps the get<bool>()
  // further down from throwing.
  auto success = envelope.is_object() ? envelope.find("success") : envelope.end();
  if (!envelope.is_object() || success == envelope.end() || !success->is_boolean()) {
    kLog.error("get_content: Result missing 'success' field");
    return Outcome::failure("Result missing 'success' field");
  }
  if (!success->get<bool>()) {
    // The page's own error text is passed on only if it is a string; an absent, null or structured
    // `error` becomes "Unknown error".
    auto error = envelope.find("error");
    std::string message = error != envelope.end() && error->is_string() ? error->get<std::string>() : "Unknown error";
    kLog.error("get_content: Error getting content for webview '" + label + "': " + message);
    return Outcome::failure(message);
  }
  auto value = envelope.find("value");
  if (value == envelope.end()) {
    kLog.error("get_content: Result missing 'value' field");
    return Outcome::failure("Result missing 'value' field");
  }
  kLog.debug("get_content: Deserializing content");
  // The first field that does not fit ends the check. With `{"html": "", "text": 3}` the empty
  // html passes, because an empty string is still a string, and text gives "invalid type for
  // `text`: expected a string, found number"; title and url are not looked at.
  for (const char* field : {"html", "text", "title", "url"}) {
    std::string why;
    // This test has to precede the lookups, which need an object. A `value` of null is reported on
    // the first pass, ending in "found null".
    if (!value->is_object()) {
      why = "invalid type: expected struct WebviewContent, found " + std::string(value->type_name());
    } else if (!value->contains(field)) {
      why = std::string("missing field `") + field + "`";
    } else if (!(*value)[field].is_string()) {
      why = std::string("invalid type for `") + field + "`: expected a string, found " + (*value)[field].type_name();
    }
    if (!why.empty()) {
      kLog.error("get_content: Failed to deserialize content: " + why);
      return Outcome::failure("Failed to deserialize content: " + why);
    }
  }
  // Moved, not copied: the markup and text of a large page run to megabytes.
  json content = json::object();
  // Nothing is moved until all four fields have passed. Any further member of `value` stays behind
  // in the envelope and does not reach the caller. This list has to match the one checked above.
  for (const char* field : {"html", "text", "title", "url"}) content[field] = std::move((*value)[field]);
  return Outcome::success(std::move(content));
}

// The answer from the page's report: its record with the markup compacted.
Outcome finish_content(const WebviewServices& s, const std::string& label, const std::string& text) {
  Outcome content = read_content(label, text);
  if (!content.ok()) return content;
  json& page = content.value();
  kLog.debug("get_content: Compressing HTML content");
  // The reference points into `page`, so the markup is not copied for the call. A compaction error
  // fails the whole command; the uncompacted markup is not returned in its place.
  auto compacted = compact_html(page["html"].get_ref<const std::string&>());
  if (!compacted) {
    kLog.error("get_content: Failed to compress HTML: " + compacted.error());
    return Outcome::failure(compacted.error());
  }
  // Copied, not moved, because the log line below still reads the size of `compacted`.
  page["html"] = *compacted;
  // Reached only once the answer is complete, so a failed read or compaction does not count as a
  // use of the view.
  s.registry.record_use(label);
  const auto& page_text = page["text"].get_ref<const std::string&>();
  kLog.info("get_content: Successfully retrieved content for webview '" + label + "' (title: '" +
            page["title"].get<std::string>() + "', url: '" + page["url"].get<std::string>() + "', html_size: " +
            std::to_string(compacted->size()) + " chars, text_size: " + std::to_string(page_text.size()) + " chars)");
  return content;
}

}  // namespace

void add_content_command(CommandRegistry& registry, const Services& s) {
  registry.add(view_command<LabelArgs>("get_content", [s](const LabelArgs& a, const Caller&, Reply reply) {
    kLog.debug("Getting content for webview '" + a.label + "'");
    // An unknown label is answered here, before any script is started.
    if (!s->views.view_exists(a.label)) {
      kLog.error(not_found_text(a.label));
      return reply(Outcome::failure(not_found_text(a.label)));
    }
    kLog.debug("get_content: Executing content extraction script");
    // The callback can run after this handler has returned, so it owns what it needs: the shared
    // services, a copy of the label and the reply. The budget is captured only so that the timeout
    // log can state it.
    run_and_wait(
        *s, ScriptRun{a.label, content_script(), s->limits.page_script},
        [s, label = a.label, budget = s->limits.page_script, reply = std::move(reply)](ScriptEnd end) {
          if (end.kind == ScriptEnd::Kind::NotRun) {
            kLog.error("get_content: Failed to execute script in webview '" + label + "': " + end.text);
            return reply(Outcome::failure("Failed to get content: " + end.text));
          }
          // The caller gets the same text as for a real timeout; only the log tells a script that
          // ended early from one that ran out of time.
          if (end.kind == ScriptEnd::Kind::Failed) {
            kLog.error("get_content: Script in webview '" + label + "' ended without a result: " + end.text);
            return reply(Outcome::failure("Timeout while getting content"));
          }
          if (end.kind == ScriptEnd::Kind::OutOfTime) {
            kLog.error("get_content: Timeout while getting content for webview '" + label + "' (after " +
                       std::to_string(budget.count()) + " ms)");
            return reply(Outcome::failure("Timeout while getting content"));
          }
          kLog.debug("get_content: Result received (after " + std::to_string(end.elapsed.count()) + " ms)");
          // Parsing and compacting a large page takes seconds; the window stays responsive meanwhile.
          s->run_off_main([s, label, text = std::move(end.text), reply]() { reply(finish_content(*s, label, text)); });
        });
  }));
}

}  // namespace gw::webview

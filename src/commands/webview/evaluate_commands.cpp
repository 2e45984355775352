// evaluate and store_eval_result: page scripts with a keyed result hand-back.
#include "commands/webview/command_parts.h"
#include "commands/webview/result_poll.h"

namespace gw::webview {

namespace {

struct EvaluateArgs {
  std::string label;
  std::string script;
  static EvaluateArgs decode(const ArgReader& r) {
    return {r.required<std::string>("label"), r.required<std::string>("script")};
  }
};

struct StoreArgs {
  std::string key;
  std::string result;
  static StoreArgs decode(const ArgReader& r) {
    return {r.required<std::string>("key"), r.required<std::string>("result")};
  }
};

}  // namespace

void add_evaluate_commands(CommandRegistry& registry, const Services& s) {
  registry.add(
      sync_command<StoreArgs>("store_eval_result", Execution::Inline, [s](const StoreArgs& a, const Caller& caller) {
        kLog.debug("store_eval_result: Storing result for key: '" + a.key + "'");
        // A page answers only for keys issued to its own view; the app's front end for any outstanding key.
        std::optional<std::string_view> view;
        if (!caller.app_origin) view = caller.view_label;
        StoreVerdict verdict = s->results.store(a.key, a.result, view);
        if (verdict != StoreVerdict::Stored) {
          kLog.warn("store_eval_result: Dropped result for key '" + a.key + "' from '" + caller.view_label +
                    "': " + std::string(to_string(verdict)));
          // One text for both refusals, so a page cannot probe other views' keys.
          return Outcome::failure("No script in this view is waiting for key '" + a.key + "'");
        }
        kLog.debug("store_eval_result: Result stored successfully, total results: " +
                   std::to_string(s->results.result_count()));
        return Outcome::success();
      }));

  registry.add(view_command<EvaluateArgs>("evaluate", [s](const EvaluateArgs& a, const Caller&, Reply reply) {
    kLog.debug("Evaluating script in webview '" + a.label + "'");
    if (!s->views.view_exists(a.label)) {
      kLog.error(not_found_text(a.label));
      return reply(Outcome::failure(not_found_text(a.label)));
    }
    auto key = s->results.issue("eval_", a.label);
    if (!key) {
      kLog.error("evaluate: Failed to evaluate script in webview '" + a.label + "': " + key.error());
      return reply(Outcome::failure("Failed to evaluate script: " + key.error()));
    }
    kLog.debug("evaluate: Executing script in webview '" + a.label + "'");
    if (auto ran = s->views.run_script(a.label, evaluate_script(a.script, *key, s->store_call())); !ran) {
      s->results.release(*key);
      kLog.error("evaluate: Failed to evaluate script in webview '" + a.label + "': " + ran.error());
      return reply(Outcome::failure("Failed to evaluate script: " + ran.error()));
    }
    kLog.debug("evaluate: Script executed, waiting for result with key: '" + *key + "'");
    const int attempts = s->limits.evaluate.attempts;
    poll_result(*s, *key, s->limits.evaluate,
                [s, label = a.label, attempts, reply = std::move(reply)](std::optional<PolledResult> polled) {
                  if (!polled) {
                    kLog.error("evaluate: Evaluation timeout for webview '" + label + "' (attempted " +
                               std::to_string(attempts) + " times)");
                    return reply(Outcome::failure("Evaluation timeout or failed to store result"));
                  }
                  s->registry.record_use(label);
                  kLog.info("evaluate: Evaluation result received for webview '" + label + "' (attempt " +
                            std::to_string(polled->attempt) + ")");
                  reply(Outcome::success(std::move(polled->text)));
                });
  }));
}

}  // namespace gw::webview

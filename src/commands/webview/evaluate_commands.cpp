// evaluate and store_eval_result: page scripts with a keyed result hand-back.
#include "commands/webview/command_parts.h"
#include "commands/webview/script_wait.h"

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
        // The waiter took the result at once; what remains are the keys still waiting.
        kLog.debug("store_eval_result: Result stored successfully, total results: " +
                   std::to_string(s->results.pending_count()));
        return Outcome::success();
      }));

  registry.add(view_command<EvaluateArgs>("evaluate", [s](const EvaluateArgs& a, const Caller&, Reply reply) {
    kLog.debug("Evaluating script in webview '" + a.label + "'");
    if (!s->views.view_exists(a.label)) {
      kLog.error(not_found_text(a.label));
      return reply(Outcome::failure(not_found_text(a.label)));
    }
    kLog.debug("evaluate: Executing script in webview '" + a.label + "'");
    const auto budget = s->limits.page_script;
    run_and_wait(*s,
                 ScriptRun{a.label, "eval_",
                           [s, script = a.script](const std::string& key) {
                             kLog.debug("evaluate: Script executed, waiting for result with key: '" + key + "'");
                             return evaluate_script(script, key, s->store_call());
                           },
                           budget},
                 [s, label = a.label, budget, reply = std::move(reply)](ScriptEnd end) {
                   switch (end.kind) {
                     case ScriptEnd::Kind::NotRun:
                       kLog.error("evaluate: Failed to evaluate script in webview '" + label + "': " + end.text);
                       return reply(Outcome::failure("Failed to evaluate script: " + end.text));
                     case ScriptEnd::Kind::OutOfTime:
                       kLog.error("evaluate: Evaluation timeout for webview '" + label + "' (attempted " +
                                  std::to_string(attempt_number(budget, kScriptLogPause) - 1) + " times)");
                       return reply(Outcome::failure("Evaluation timeout or failed to store result"));
                     case ScriptEnd::Kind::Reported:
                       s->registry.record_use(label);
                       kLog.info("evaluate: Evaluation result received for webview '" + label + "' (attempt " +
                                 std::to_string(attempt_number(end.elapsed, kScriptLogPause)) + ")");
                       return reply(Outcome::success(std::move(end.text)));
                   }
                 });
  }));
}

}  // namespace gw::webview

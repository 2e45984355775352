// evaluate: runs the caller's script in the page and answers its result envelope.
#include "commands/webview/command_parts.h"
#include "commands/webview/script_wait.h"

namespace gw::webview {

namespace {

struct EvaluateArgs {
  std::string label;
  std::string script;
  static EvaluateArgs decode(const ArgReader& r) {
    // The values are assigned by position, so the label has to stay ahead of the script, as in the
    // members above; both are strings, and a swap would compile.
    return {r.required<std::string>("label"), r.required<std::string>("script")};
  }
};

}  // namespace

void add_evaluate_commands(CommandRegistry& registry, const Services& s) {
  registry.add(view_command<EvaluateArgs>("evaluate", [s](const EvaluateArgs& a, const Caller&, Reply reply) {
    kLog.debug("Evaluating script in webview '" + a.label + "'");
    // An unknown label is answered before any script is started.
    if (!s->views.view_exists(a.label)) {
      kLog.error(not_found_text(a.label));
      return reply(Outcome::failure(not_found_text(a.label)));
    }
    kLog.debug("evaluate: Executing script in webview '" + a.label + "'");
    const auto budget = s->limits.page_script;
    kLog.debug("evaluate: Script executed, waiting for result");
    // The callback may run after this handler has returned, so it holds its own label, budget and
    // reply, and shares ownership of the services.
    run_and_wait(*s, ScriptRun{a.label, evaluate_script(a.script), budget},
                 [s, label = a.label, budget, reply = std::move(reply)](ScriptEnd end) {
                   // Each case answers and returns, so the reply is called once per ending.
                   switch (end.kind) {
                     case ScriptEnd::Kind::NotRun:
                       kLog.error("evaluate: Failed to evaluate script in webview '" + label + "': " + end.text);
                       return reply(Outcome::failure("Failed to evaluate script: " + end.text));
                     case ScriptEnd::Kind::Failed:
                       // A script that does not compile, or whose page went away, never has a result.
                       kLog.error("evaluate: Script in webview '" + label + "' ended without a result: " + end.text);
                       return reply(Outcome::failure("Evaluation timeout or failed to store result"));
                     case ScriptEnd::Kind::OutOfTime:
                       kLog.error("evaluate: Evaluation timeout for webview '" + label + "' (after " +
                                  std::to_string(budget.count()) + " ms)");
                       // The same text as for a script that failed; only the log tells the two
                       // endings apart.
                       return reply(Outcome::failure("Evaluation timeout or failed to store result"));
                     case ScriptEnd::Kind::Reported:
                       // Only a reported result counts as a use of the view; the three other
                       // endings leave its record alone.
                       s->registry.record_use(label);
                       kLog.info("evaluate: Evaluation result received for webview '" + label + "' (after " +
                                 std::to_string(end.elapsed.count()) + " ms)");
                       // The envelope goes back as unparsed text. The command therefore succeeds
                       // whenever a report arrives, and the caller has to look inside it for the
                       // script's own result.
                       return reply(Outcome::success(std::move(end.text)));
                   }
                 });
  }));
}

}  // namespace gw::webview

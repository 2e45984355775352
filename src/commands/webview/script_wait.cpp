#include "commands/webview/script_wait.h"

namespace gw::webview {

namespace {

using Clock = std::chrono::steady_clock;

class Wait final : public ScriptWait, public std::enable_shared_from_this<Wait> {
 public:
  Wait(WebviewServices& services, std::function<void(ScriptEnd)> done)
      : services_(services), done_(std::move(done)), started_(Clock::now()) {}

  void start(ScriptRun run) {
    // The view's answer and the timer keep the wait alive until it ends; the caller need not.
    auto self = shared_from_this();
    label_ = run.label;
    auto ran = services_.views.call_script(run.label, run.body, [self](Result<std::string> value) {
      if (value) return self->finish(ScriptEnd::Kind::Reported, std::move(value).value());
      self->finish(ScriptEnd::Kind::Failed, value.error());
    });
    if (!ran) return finish(ScriptEnd::Kind::NotRun, ran.error());
    if (run.budget) services_.views.run_after(*run.budget, [self] { self->run_out(); });
  }

  void cancel() override {
    finished_ = true;
    done_ = nullptr;
  }

 private:
  // A script past its budget may be a page stuck in a loop, which would hold
  // every later command on the view: that view is restarted before the wait ends.
  void run_out() {
    if (finished_) return;
    finished_ = true;
    auto self = shared_from_this();
    services_.views.restart_if_stuck(label_, services_.limits.stuck_probe, [self](bool) {
      self->finished_ = false;
      self->finish(ScriptEnd::Kind::OutOfTime, {});
    });
  }

  void finish(ScriptEnd::Kind kind, std::string text) {
    if (finished_ || !done_) return;
    finished_ = true;
    auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started_);
    auto done = std::move(done_);
    done(ScriptEnd{kind, std::move(text), elapsed});
  }

  WebviewServices& services_;
  std::function<void(ScriptEnd)> done_;
  Clock::time_point started_;
  std::string label_;
  bool finished_ = false;
};

}  // namespace

std::shared_ptr<ScriptWait> run_and_wait(WebviewServices& services, ScriptRun run,
                                         std::function<void(ScriptEnd)> done) {
  auto wait = std::make_shared<Wait>(services, std::move(done));
  wait->start(std::move(run));
  return wait;
}

}  // namespace gw::webview

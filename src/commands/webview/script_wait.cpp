#include "commands/webview/script_wait.h"

namespace gw::webview {

namespace {

using Clock = std::chrono::steady_clock;

class Wait final : public ScriptWait, public std::enable_shared_from_this<Wait> {
 public:
  Wait(WebviewServices& services, std::function<void(ScriptEnd)> done)
      : services_(services), done_(std::move(done)), started_(Clock::now()) {}

  void start(ScriptRun run) {
    // The store and the timer keep the wait alive until it ends; the caller need not.
    auto self = shared_from_this();
    auto issued = services_.results.issue(run.key_prefix, run.label, [self](std::string result) {
      self->finish(ScriptEnd::Kind::Reported, std::move(result));
    });
    if (!issued) return finish(ScriptEnd::Kind::NotRun, issued.error());
    key_ = *issued;
    if (run.budget) {
      services_.views.run_after(*run.budget, [self] { self->finish(ScriptEnd::Kind::OutOfTime, {}); });
    }
    if (auto ran = services_.views.run_script(run.label, run.build(key_)); !ran) {
      finish(ScriptEnd::Kind::NotRun, ran.error());
    }
  }

  void cancel() override {
    if (finished_) return;
    finished_ = true;
    services_.results.release(key_);
    done_ = nullptr;
  }

 private:
  void finish(ScriptEnd::Kind kind, std::string text) {
    if (finished_) return;
    finished_ = true;
    // A result delivered by the store has spent its key; any other end gives it back.
    if (kind != ScriptEnd::Kind::Reported && !key_.empty()) services_.results.release(key_);
    auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started_);
    auto done = std::move(done_);
    done(ScriptEnd{kind, std::move(text), elapsed});
  }

  WebviewServices& services_;
  std::function<void(ScriptEnd)> done_;
  Clock::time_point started_;
  std::string key_;
  bool finished_ = false;
};

}  // namespace

std::shared_ptr<ScriptWait> run_and_wait(WebviewServices& services, ScriptRun run,
                                         std::function<void(ScriptEnd)> done) {
  auto wait = std::make_shared<Wait>(services, std::move(done));
  wait->start(std::move(run));
  return wait;
}

int attempt_number(std::chrono::milliseconds elapsed, std::chrono::milliseconds pause) {
  if (pause.count() <= 0) return 1;
  return static_cast<int>(elapsed / pause) + 1;
}

}  // namespace gw::webview

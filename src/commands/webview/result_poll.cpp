/*
 * Retries a look into the result store on the UI timer; one shared state travels from each timer
 * callback to the next and keeps the poll alive between them.
 */
#include "commands/webview/result_poll.h"

#include <memory>

namespace gw::webview {

namespace {

struct PollState {
  // Not owned: the services must outlive the poll.
  WebviewServices* services;
  std::string key;
  PollLimits limits;
  std::function<void(std::optional<PolledResult>)> done;
  int attempt = 0;
};

void attempt_once(std::shared_ptr<PollState> state) {
  ++state->attempt;
  if (auto found = state->services->results.take(state->key)) {
    state->services->results.release(state->key);
    state->done(PolledResult{std::move(*found), state->attempt});
    return;
  }
  // With attempts = 3, the third miss sets this, waits one more pause and then answers nullopt
  // without a fourth look.
  const bool last = state->attempt >= state->limits.attempts;
  state->services->views.run_after(state->limits.pause, [state, last] {
    if (last) {
      state->services->results.release(state->key);
      state->done(std::nullopt);
    } else {
      attempt_once(state);
    }
  });
}

}  // namespace

void poll_result(WebviewServices& services, std::string key, PollLimits limits,
                 std::function<void(std::optional<PolledResult>)> done) {
  auto state = std::make_shared<PollState>(PollState{&services, std::move(key), limits, std::move(done)});
  attempt_once(std::move(state));
}

}  // namespace gw::webview

#pragma once
// Results that page scripts hand back, keyed by a text the host issued.
//
// Pages are untrusted (any site the agent opens), so the store only accepts a
// result for a key that the host issued to that same view and is still
// waiting for. A page can therefore neither fill the store with keys of its
// own choosing nor answer for another view; the number of keys outstanding at
// once is bounded.
//
// Nobody polls: the waiter given with a key is called as soon as its result
// arrives, on the thread that stores it.
#include "app/outcome.h"

#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace gw::webview {

enum class StoreVerdict {
  Stored,
  UnknownKey,  // never issued, or its waiter has finished
  WrongView,   // issued to another view
};

class EvalResultStore {
 public:
  static constexpr std::size_t kDefaultMaxPendingKeys = 256;
  using Waiter = std::function<void(std::string result)>;

  explicit EvalResultStore(std::size_t max_pending_keys = kDefaultMaxPendingKeys) : max_pending_(max_pending_keys) {}

  // Issues "{prefix}{nanoseconds since the epoch}" for a script about to run in
  // `view_label`; `waiter` receives the first result stored under it, after
  // which the key is spent. Fails when too many keys are outstanding.
  Result<std::string> issue(std::string_view prefix, std::string_view view_label, Waiter waiter);

  // Hands a result from a page in `view_label` (nullopt: the app's own front
  // end, which may answer for any outstanding key) to the key's waiter. The
  // waiter runs after the store's lock is released.
  StoreVerdict store(std::string_view key, std::string result, std::optional<std::string_view> view_label);

  // The waiter gave up (time ran out, the page went away): later results for
  // the key are refused.
  void release(std::string_view key);

  std::size_t pending_count() const;
  std::vector<std::string> pending_keys() const;

 private:
  struct Pending {
    std::string view_label;
    Waiter waiter;
  };

  mutable std::mutex mutex_;
  std::size_t max_pending_;
  std::unordered_map<std::string, Pending> pending_;
  unsigned __int128 last_nanos_ = 0;
};

std::string_view to_string(StoreVerdict verdict);

}  // namespace gw::webview

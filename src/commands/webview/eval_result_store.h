#pragma once
// Results that page scripts hand back, keyed by a text the host issued.
//
// Pages are untrusted (any site the agent opens), so the store only accepts a
// result for a key that the host issued to that same view and is still
// waiting for. A page can therefore neither fill the store with keys of its
// own choosing nor answer for another view; the number of keys outstanding at
// once is bounded.
#include "app/outcome.h"

#include <cstddef>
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

  explicit EvalResultStore(std::size_t max_pending_keys = kDefaultMaxPendingKeys) : max_pending_(max_pending_keys) {}

  // Issues "{prefix}{nanoseconds since the epoch}" for a script about to run in
  // `view_label`. Fails when too many keys are outstanding.
  Result<std::string> issue(std::string_view prefix, std::string_view view_label);

  // Stores a result handed back by a page in `view_label` (nullopt: the app's
  // own front end, which may answer for any outstanding key). Replaces an
  // earlier result under the same key.
  StoreVerdict store(std::string_view key, std::string result, std::optional<std::string_view> view_label);

  // Removes and answers the result under the key, if one arrived.
  std::optional<std::string> take(std::string_view key);

  // The waiter is done with the key: later results for it are refused.
  void release(std::string_view key);

  std::size_t result_count() const;
  std::size_t pending_count() const;
  std::vector<std::string> pending_keys() const;

 private:
  mutable std::mutex mutex_;
  std::size_t max_pending_;
  std::unordered_map<std::string, std::string> owners_;   // outstanding key -> view label
  std::unordered_map<std::string, std::string> results_;  // key -> result text
  unsigned __int128 last_nanos_ = 0;
};

std::string_view to_string(StoreVerdict verdict);

}  // namespace gw::webview

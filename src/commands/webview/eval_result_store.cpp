/*
 * Issues one-time keys for waiting callbacks and delivers each accepted result to the callback
 * behind its key. A key enters the map through issue and leaves it through store, which calls the
 * waiter, or through release, which drops the waiter uncalled. The map and the last issued number
 * are shared between threads under one mutex.
 */
#include "commands/webview/eval_result_store.h"

#include <algorithm>
#include <chrono>

namespace gw::webview {

namespace {
std::string decimal(unsigned __int128 value) {
  // Zero needs its own branch because the loop would yield an empty text. Otherwise the digits
  // come out lowest first: 407 is collected as "704" and then reversed.
  if (value == 0) return "0";
  std::string digits;
  while (value != 0) {
    digits.push_back(static_cast<char>('0' + static_cast<int>(value % 10)));
    value /= 10;
  }
  std::reverse(digits.begin(), digits.end());
  return digits;
}

unsigned __int128 now_nanos() {
  using namespace std::chrono;
  return static_cast<unsigned __int128>(duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count());
}
}  // namespace

Result<std::string> EvalResultStore::issue(std::string_view prefix, std::string_view view_label, Waiter waiter) {
  std::lock_guard lock(mutex_);
  if (pending_.size() >= max_pending_) {
    return Result<std::string>::failure("Too many page scripts waiting for results (limit " +
                                        std::to_string(max_pending_) + ")");
  }
  // Two keys issued within one clock tick would collide; keep them strictly increasing.
  unsigned __int128 nanos = std::max(now_nanos(), last_nanos_ + 1);
  // If the last number was 1000 and the clock still reads 1000, or was set back to 990, the new
  // number is 1001.
  last_nanos_ = nanos;
  std::string key = std::string(prefix) + decimal(nanos);
  pending_.emplace(key, Pending{std::string(view_label), std::move(waiter)});
  return key;
}

StoreVerdict EvalResultStore::store(std::string_view key, std::string result,
                                    std::optional<std::string_view> view_label) {
  Waiter waiter;
  {
    std::lock_guard lock(mutex_);
    auto it = pending_.find(std::string(key));
    if (it == pending_.end()) return StoreVerdict::UnknownKey;
    // The entry stays in place after a refusal, so the right view can still answer.
    if (view_label && it->second.view_label != *view_label) return StoreVerdict::WrongView;
    waiter = std::move(it->second.waiter);
    pending_.erase(it);
  }
  // The mutex is not recursive: a waiter that issued or released a key under the lock would
  // deadlock.
  if (waiter) waiter(std::move(result));
  return StoreVerdict::Stored;
}

void EvalResultStore::release(std::string_view key) {
  std::lock_guard lock(mutex_);
  // Erasing a key that store has already spent does nothing.
  pending_.erase(std::string(key));
}

std::size_t EvalResultStore::pending_count() const {
  std::lock_guard lock(mutex_);
  return pending_.size();
}

std::vector<std::string> EvalResultStore::pending_keys() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> keys;
  for (const auto& [key, pending] : pending_) keys.push_back(key);
  return keys;
}

std::string_view to_string(StoreVerdict verdict) {
  switch (verdict) {
    case StoreVerdict::Stored:
      return "stored";
    case StoreVerdict::UnknownKey:
      return "no script is waiting for this key";
    case StoreVerdict::WrongView:
      return "the key belongs to another view";
  }
  return "";
}

}  // namespace gw::webview

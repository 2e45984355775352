#include "commands/webview/eval_result_store.h"

#include <algorithm>
#include <chrono>

namespace gw::webview {

namespace {
std::string decimal(unsigned __int128 value) {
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

Result<std::string> EvalResultStore::issue(std::string_view prefix, std::string_view view_label) {
  std::lock_guard lock(mutex_);
  if (owners_.size() >= max_pending_) {
    return Result<std::string>::failure("Too many page scripts waiting for results (limit " +
                                        std::to_string(max_pending_) + ")");
  }
  // Two keys issued within one clock tick would collide; keep them strictly increasing.
  unsigned __int128 nanos = std::max(now_nanos(), last_nanos_ + 1);
  last_nanos_ = nanos;
  std::string key = std::string(prefix) + decimal(nanos);
  owners_.emplace(key, std::string(view_label));
  return key;
}

StoreVerdict EvalResultStore::store(std::string_view key, std::string result,
                                    std::optional<std::string_view> view_label) {
  std::lock_guard lock(mutex_);
  auto owner = owners_.find(std::string(key));
  if (owner == owners_.end()) return StoreVerdict::UnknownKey;
  if (view_label && owner->second != *view_label) return StoreVerdict::WrongView;
  results_.insert_or_assign(owner->first, std::move(result));
  return StoreVerdict::Stored;
}

std::optional<std::string> EvalResultStore::take(std::string_view key) {
  std::lock_guard lock(mutex_);
  auto it = results_.find(std::string(key));
  if (it == results_.end()) return std::nullopt;
  std::string result = std::move(it->second);
  results_.erase(it);
  return result;
}

void EvalResultStore::release(std::string_view key) {
  std::lock_guard lock(mutex_);
  owners_.erase(std::string(key));
  results_.erase(std::string(key));
}

std::size_t EvalResultStore::result_count() const {
  std::lock_guard lock(mutex_);
  return results_.size();
}

std::size_t EvalResultStore::pending_count() const {
  std::lock_guard lock(mutex_);
  return owners_.size();
}

std::vector<std::string> EvalResultStore::pending_keys() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> keys;
  for (const auto& [key, owner] : owners_) keys.push_back(key);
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

// The result store accepts answers only for keys the host issued to that view
// and still waits for, wakes the waiter at once, and bounds how many keys are
// outstanding.
#include "commands/webview/eval_result_store.h"

#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <vector>

namespace gw::webview {
namespace {

TEST(EvalResultStore, KeysArePrefixAndNanosecondsAndNeverRepeat) {
  EvalResultStore store;
  std::string previous;
  for (int i = 0; i < 50; ++i) {
    auto key = store.issue("eval_", "v", nullptr);
    ASSERT_TRUE(key.ok());
    EXPECT_TRUE(std::regex_match(*key, std::regex("eval_[0-9]{19,}"))) << *key;
    EXPECT_NE(*key, previous);
    previous = *key;
    store.release(*key);
  }
}

TEST(EvalResultStore, OnlyTheIssuingViewMayAnswerAndOnlyOnce) {
  EvalResultStore store;
  std::vector<std::string> delivered;
  auto key = *store.issue("nav_wait_", "view-a", [&](std::string result) { delivered.push_back(std::move(result)); });
  EXPECT_EQ(store.store("nav_wait_1", "x", std::string_view("view-a")), StoreVerdict::UnknownKey);
  EXPECT_EQ(store.store(key, "forged", std::string_view("view-b")), StoreVerdict::WrongView);
  EXPECT_TRUE(delivered.empty());

  EXPECT_EQ(store.store(key, "first", std::string_view("view-a")), StoreVerdict::Stored);
  EXPECT_EQ(delivered, std::vector<std::string>{"first"}) << "the waiter is woken at once";
  EXPECT_EQ(store.store(key, "second", std::string_view("view-a")), StoreVerdict::UnknownKey) << "the key is spent";
  EXPECT_EQ(store.pending_count(), 0u);

  // The app's own front end may answer for any outstanding key.
  auto other = *store.issue("eval_", "view-a", [&](std::string result) { delivered.push_back(std::move(result)); });
  EXPECT_EQ(store.store(other, "from app", std::nullopt), StoreVerdict::Stored);
  EXPECT_EQ(delivered.back(), "from app");

  // A released key refuses its late result and wakes nobody.
  auto late = *store.issue("content_", "view-a", [&](std::string result) { delivered.push_back(std::move(result)); });
  store.release(late);
  EXPECT_EQ(store.store(late, "late", std::string_view("view-a")), StoreVerdict::UnknownKey);
  EXPECT_EQ(delivered.size(), 2u);
}

TEST(EvalResultStore, WaiterMayIssueTheNextKey) {
  // A navigation's stage wait is started from inside a result's waiter: the store's lock must be free by then.
  EvalResultStore store;
  std::optional<std::string> next;
  auto key = *store.issue("nav_wait_", "v", [&](std::string) { next = *store.issue("nav_wait_", "v", nullptr); });
  ASSERT_EQ(store.store(key, "{}", std::string_view("v")), StoreVerdict::Stored);
  ASSERT_TRUE(next.has_value());
  EXPECT_EQ(store.pending_keys(), std::vector<std::string>{*next});
}

TEST(EvalResultStore, OutstandingKeysAreBounded) {
  EvalResultStore store(2);
  auto a = store.issue("eval_", "v", nullptr);
  auto b = store.issue("eval_", "v", nullptr);
  ASSERT_TRUE(a.ok() && b.ok());
  auto c = store.issue("eval_", "v", nullptr);
  ASSERT_FALSE(c.ok());
  EXPECT_EQ(c.error(), "Too many page scripts waiting for results (limit 2)");
  store.release(*a);
  EXPECT_TRUE(store.issue("eval_", "v", nullptr).ok());
}

}  // namespace
}  // namespace gw::webview

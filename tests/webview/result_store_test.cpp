// The result store accepts answers only for keys the host issued to that view
// and still waits for, and bounds how many are outstanding.
#include "commands/webview/eval_result_store.h"

#include <gtest/gtest.h>

#include <regex>

namespace gw::webview {
namespace {

TEST(EvalResultStore, KeysArePrefixAndNanosecondsAndNeverRepeat) {
  EvalResultStore store;
  std::string previous;
  for (int i = 0; i < 50; ++i) {
    auto key = store.issue("eval_", "v");
    ASSERT_TRUE(key.ok());
    EXPECT_TRUE(std::regex_match(*key, std::regex("eval_[0-9]{19,}"))) << *key;
    EXPECT_NE(*key, previous);
    previous = *key;
    store.release(*key);
  }
}

TEST(EvalResultStore, OnlyTheIssuingViewMayAnswerAnOutstandingKey) {
  EvalResultStore store;
  auto key = *store.issue("nav_wait_", "view-a");
  EXPECT_EQ(store.store("nav_wait_1", "x", std::string_view("view-a")), StoreVerdict::UnknownKey);
  EXPECT_EQ(store.store(key, "forged", std::string_view("view-b")), StoreVerdict::WrongView);
  EXPECT_EQ(store.result_count(), 0u);
  EXPECT_FALSE(store.take(key));

  EXPECT_EQ(store.store(key, "first", std::string_view("view-a")), StoreVerdict::Stored);
  EXPECT_EQ(store.store(key, "second", std::string_view("view-a")), StoreVerdict::Stored);
  EXPECT_EQ(store.result_count(), 1u);
  EXPECT_EQ(store.take(key), "second") << "a later result replaces an earlier one";
  EXPECT_FALSE(store.take(key)) << "a result is delivered once";

  // The app's own front end may answer for any outstanding key.
  EXPECT_EQ(store.store(key, "from app", std::nullopt), StoreVerdict::Stored);
  store.release(key);
  EXPECT_EQ(store.result_count(), 0u) << "releasing drops an unread result";
  EXPECT_EQ(store.store(key, "late", std::string_view("view-a")), StoreVerdict::UnknownKey)
      << "nobody waits any more";
  EXPECT_EQ(store.pending_count(), 0u);
}

TEST(EvalResultStore, OutstandingKeysAreBounded) {
  EvalResultStore store(2);
  auto a = store.issue("eval_", "v");
  auto b = store.issue("eval_", "v");
  ASSERT_TRUE(a.ok() && b.ok());
  auto c = store.issue("eval_", "v");
  ASSERT_FALSE(c.ok());
  EXPECT_EQ(c.error(), "Too many page scripts waiting for results (limit 2)");
  store.release(*a);
  EXPECT_TRUE(store.issue("eval_", "v").ok());
}

}  // namespace
}  // namespace gw::webview

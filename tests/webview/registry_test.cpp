// The registry of created views.
#include "commands/webview/webview_registry.h"

#include <gtest/gtest.h>

namespace gw::webview {
namespace {

TEST(WebviewRegistry, JsonFormHasExactlyFourKeys) {
  // The last field, 5, is the time of last use and must not appear in the JSON. A missing parent
  // is written as null, so the key is still there.
  EXPECT_EQ(to_json(WebviewInfo{"a", "https://x/", "Web Preview", std::nullopt, 5}),
            (json{{"label", "a"}, {"url", "https://x/"}, {"title", "Web Preview"}, {"parent_label", nullptr}}));
  EXPECT_EQ(to_json(WebviewInfo{"b", "index.html", "T", "main", 5})["parent_label"], "main");
}

TEST(WebviewRegistry, ChildrenOfAParentKeepCreationOrder) {
  WebviewRegistry r;
  // The use times 30, 10 and 10 would put "a" last if children were sorted by them, so the
  // expected a, b, c can only be creation order.
  r.insert({"a", "u", "t", "main", 30});
  r.insert({"loose", "u", "t", std::nullopt, 1});
  r.insert({"b", "u", "t", "main", 10});
  r.insert({"other", "u", "t", "side", 1});
  r.insert({"c", "u", "t", "main", 10});
  auto children = r.children_of("main");
  ASSERT_EQ(children.size(), 3u);
  EXPECT_EQ(children[0], (std::pair<std::string, std::uint64_t>{"a", 30}));
  EXPECT_EQ(children[1].first, "b");
  EXPECT_EQ(children[2].first, "c");
  EXPECT_TRUE(r.remove("b"));
  EXPECT_FALSE(r.remove("b"));
  EXPECT_EQ(r.children_of("main").size(), 2u);
}

TEST(WebviewRegistry, UseAndUrlChangeOnlyRegisteredViews) {
  WebviewRegistry r;
  r.insert({"a", "first", "t", std::nullopt, 1});
  // The view starts with a use time of 1, so passing the check below needs a fresh time. Neither
  // call on "ghost" may add an entry, hence the final size of 1.
  r.record_use("a");
  r.record_use("ghost");
  EXPECT_GE(r.lookup("a")->last_accessed, now_millis() - 1000);
  EXPECT_TRUE(r.set_url("a", "second"));
  EXPECT_FALSE(r.set_url("ghost", "x"));
  EXPECT_EQ(r.lookup("a")->url, "second");
  EXPECT_FALSE(r.lookup("ghost"));
  EXPECT_EQ(r.size(), 1u);
}

}  // namespace
}  // namespace gw::webview

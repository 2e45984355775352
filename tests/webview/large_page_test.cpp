// Reading and extracting a page of several megabytes within the production
// budget, with the times printed for the record.
#include "large_page.h"
#include "gtk_fixture.h"

#include <iostream>

namespace gw::test {
namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

class LargePageTest : public BrowserViewsTest {
 protected:
  // The production page script budget. Loading 8.7 MB while other tests share
  // the machine may take longer than a navigation is allowed: the first page
  // gets more here, which is not what is measured.
  webview::WaitLimits limits() const override {
    webview::WaitLimits limits;
    limits.navigation = std::chrono::minutes(2);
    return limits;
  }
  void SetUp() override {
    answer_limit = std::chrono::seconds(150);
    BrowserViewsTest::SetUp();
  }
  void add_pages() override {
    BrowserViewsTest::add_pages();
    page_bytes = catalogue_page(60000).size();
    server.page("/catalogue", catalogue_page(60000));
  }
  std::size_t page_bytes = 0;
};

TEST_F(LargePageTest, CatalogueOfSixtyThousandRowsIsReadAndExtracted) {
  ASSERT_GT(page_bytes, 8'000'000u);
  create("big", "/catalogue");

  // The first script after the page loaded is the heaviest: it lays the page out.
  auto start = Clock::now();
  Outcome content = call("get_content", {{"label", "big"}});
  const double content_ms = ms_since(start);
  ASSERT_TRUE(content.ok()) << content.error();
  const std::string last_row = "SKU-059999";
  EXPECT_NE(content.value()["text"].get<std::string>().find(last_row), std::string::npos);
  EXPECT_NE(content.value()["html"].get<std::string>().find(last_row), std::string::npos);
  EXPECT_EQ(content.value()["html"].get<std::string>().find("<style"), std::string::npos) << "the markup is compacted";

  start = Clock::now();
  json rows = eval("big", kExtractRows);
  const double extract_ms = ms_since(start);
  ASSERT_TRUE(rows.value("success", false)) << rows.dump().substr(0, 300);
  ASSERT_EQ(rows["value"].size(), 60000u);
  EXPECT_EQ(rows["value"][59999][0], last_row);
  EXPECT_EQ(rows["value"][59999][1], "Catalogue item 59999 in brushed stainless steel");

  // A plain string of a megabyte, as a script may return one.
  start = Clock::now();
  json big_string = eval("big", "'x'.repeat(1 << 20)");
  const double string_ms = ms_since(start);
  ASSERT_TRUE(big_string.value("success", false));
  EXPECT_EQ(big_string["value"].get<std::string>().size(), 1u << 20);

  std::cout << "[ timing ] page " << page_bytes << " bytes: get_content " << content_ms << " ms, extracting evaluate "
            << extract_ms << " ms, 1 MB string " << string_ms << " ms\n";
  RecordProperty("get_content_ms", static_cast<int>(content_ms));
  RecordProperty("extract_ms", static_cast<int>(extract_ms));
}

}  // namespace
}  // namespace gw::test

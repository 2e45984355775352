// The compaction on real pages: it must keep the text a browser shows and the
// element tree, and the single-parse pipeline must equal the two steps run on
// text one after the other.
#include <gtest/gtest.h>

#include "commands/webview/content/compaction.h"
#include "commands/webview/content/html_document.h"
#include "commands/webview/content/html_serializer.h"
#include "commands/webview/content/rendered_text.h"
#include "dom_outline.h"
#include "page_corpus.h"

namespace gw::webview {
namespace {

namespace fs = std::filesystem;
using testing::fixture_pages;
using testing::installed_manual_pages;
using testing::read_file;

std::string visible_text(std::string_view html, bool mark_boxes) {
  return collapse_whitespace(rendered_text(html, {.mark_boxes = mark_boxes}));
}

// Reports the first difference with some context instead of two huge strings.
::testing::AssertionResult same_text(const std::string& expected, const std::string& actual) {
  if (expected == actual) return ::testing::AssertionSuccess();
  std::size_t i = 0;
  while (i < expected.size() && i < actual.size() && expected[i] == actual[i]) ++i;
  const std::size_t from = i > 80 ? i - 80 : 0;
  return ::testing::AssertionFailure() << "texts differ at " << i << "\n  expected: ..."
                                       << expected.substr(from, 160) << "\n  actual:   ..."
                                       << actual.substr(from, 160);
}

void check_page(const fs::path& path) {
  SCOPED_TRACE(path.string());
  const std::string page = read_file(path);
  const auto removed = remove_tags_from_html(page);
  const auto compacted = compact_html(page);
  ASSERT_TRUE(removed.ok()) << removed.error();
  ASSERT_TRUE(compacted.ok()) << compacted.error();

  // The minifier keeps every character a reader sees, and the gaps beside
  // pictures and controls.
  EXPECT_TRUE(same_text(visible_text(removed.value(), true), visible_text(compacted.value(), true)));
  // The whole compaction keeps the page's text (scripts, styles and metadata
  // show nothing).
  EXPECT_TRUE(same_text(visible_text(page, false), visible_text(compacted.value(), false)));
  // Omitted tags come back where they were: same elements, same nesting.
  EXPECT_TRUE(same_text(testing::element_outline(removed.value()), testing::element_outline(compacted.value())));
  // Markup whose tree the parser rebuilds exactly (everything but misnested
  // formatting elements, which the adoption agency reshapes differently on
  // every round): minifying the tree the removal pass holds equals minifying
  // its text, and a second round finds nothing left to remove.
  HtmlDocument reparsed(removed.value());
  if (serialize_html(reparsed.document()) == removed.value()) {
    const auto minified_text = minify_html_content(removed.value());
    ASSERT_TRUE(minified_text.ok());
    EXPECT_TRUE(same_text(minified_text.value(), compacted.value()));
    EXPECT_TRUE(same_text(minify_html_content(compacted.value()).value(), compacted.value()));
  }
  EXPECT_LT(compacted.value().size(), page.size());
}

TEST(RealPages, ShippedFixturesKeepTextAndStructure) {
  const auto pages = fixture_pages();
  ASSERT_FALSE(pages.empty());
  for (const fs::path& page : pages) check_page(page);
}

TEST(RealPages, InstalledManualsKeepTextAndStructure) {
  // python3-doc, debian-reference-en and the nodejs manual; at least one of
  // them is on every machine that builds the front end (nodejs).
  const auto pages = installed_manual_pages(12u << 20);
  ASSERT_FALSE(pages.empty()) << "no HTML manuals under /usr/share (install python3-doc or debian-reference-en)";
  for (const fs::path& page : pages) check_page(page);
}

}  // namespace
}  // namespace gw::webview

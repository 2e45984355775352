// Broken markup is repaired as a browser would and never makes the
// compaction fail or lose text.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "commands/webview/content/compaction.h"
#include "commands/webview/content/nesting_bound.h"
#include "commands/webview/content/rendered_text.h"
#include "commands/webview/content/text_measure.h"
#include "dom_outline.h"

namespace gw::webview {
namespace {

std::string text_of(const std::string& html) { return collapse_whitespace(rendered_text(html, {.mark_boxes = true})); }

TEST(MalformedInput, IsRepairedAndKeepsItsText) {
  const char* pages[] = {
      "<p>unclosed <b>bold <i>both</b> italic</i> tail",
      "<div><span>stray end tags</div></span></p></table> after",
      "<TABLE><TR><TD>upper<TD>case<TR><TD>tags</TABLE>",
      "<table>foster <b>parented</b><tr><td>cell</td></tr></table>",
      "<a href=x>outer <a href=y>inner</a> rest</a>",
      "<ul><li>one<li>two<ul><li>nested</ul><li>three</ul>",
      "<p id=a id=b class = \"c\"  title=unquoted/value>duplicate attributes</p>",
      "<p>a <!-- unterminated comment",
      "<p>lt < sign & amp &amp more &notanentity; &#x110000; &#0;</p>",
      "<select><p>not allowed</p><option>ok</select><button>b<button>c</button>",
      "<frameset><frame src=a></frameset>",
      "<body><body class=second>two bodies</body></body><html lang=late>",
      "<math><mi>x</mi><mo>+</mo><svg><text>dropped</text></svg></math> after",
  };
  for (const char* page : pages) {
    const auto removed = remove_tags_from_html(page);
    const auto compacted = compact_html(page);
    ASSERT_TRUE(removed.ok()) << page;
    ASSERT_TRUE(compacted.ok()) << page;
    EXPECT_EQ(text_of(compacted.value()), text_of(removed.value())) << page;
    EXPECT_EQ(testing::element_outline(compacted.value()), testing::element_outline(removed.value())) << page;
  }
}

TEST(MalformedInput, InvalidUtf8AndNulBytesBecomeReplacementCharacters) {
  const std::string page = std::string("<p>bad \xFF\xFE bytes \xC3 and nul ") + '\0' + " end</p>";
  const auto compacted = compact_html(page);
  ASSERT_TRUE(compacted.ok()) << compacted.error();
  EXPECT_TRUE(utf8_error(compacted.value()).empty());
  EXPECT_NE(compacted.value().find("\xEF\xBF\xBD"), std::string::npos);
  EXPECT_NE(compacted.value().find("end"), std::string::npos);
}

TEST(MalformedInput, BadBytesInUnknownTagNamesAreReplacedToo) {
  const std::string page = std::string("<x\xFFy>one</x\xFFy><my-el") + '\0' + ">two</my-el>";
  const auto compacted = compact_html(page);
  ASSERT_TRUE(compacted.ok()) << compacted.error();
  EXPECT_EQ(compacted.value(), "<x\xEF\xBF\xBDy>one</x\xEF\xBF\xBDy><my-el\xEF\xBF\xBD>two</my-el\xEF\xBF\xBD>");
}

TEST(MalformedInput, DeepNestingAndHugeAttributesDoNotBreakIt) {
  std::string page;
  // Spans: the parser's scope checks make deep block nesting quadratic, and
  // depth is what this case is about, not the parser's speed.
  for (int i = 0; i < 100000; ++i) page += "<span>";
  page += "bottom";
  page += "<p title=\"" + std::string(1 << 20, 'x') + "\">big</p>";
  const auto compacted = compact_html(page);
  ASSERT_TRUE(compacted.ok());
  EXPECT_NE(compacted.value().find("bottom"), std::string::npos);
  EXPECT_NE(compacted.value().find(std::string(1 << 20, 'x')), std::string::npos);
}

// Deep block nesting is what makes the parser slow (its scope checks walk the
// open elements): nesting past the bound is flattened before parsing, and the
// text inside and after it stays.
TEST(MalformedInput, DeepBlockNestingIsBoundedAndKeepsItsText) {
  std::string page;
  for (int i = 0; i < 200000; ++i) page += "<div class=\"d\">";
  page += "deep<table><tr><td>cell</td></tr></table>";
  for (int i = 0; i < 200000; ++i) page += "</div>";
  page += "<p>after</p>";
  const auto compacted = compact_html(page);
  ASSERT_TRUE(compacted.ok());
  const std::string& html = compacted.value();
  for (const char* text : {"deep", "cell", ">after"}) EXPECT_NE(html.find(text), std::string::npos) << text;
  std::size_t divs = 0;
  for (std::size_t at = html.find("<div"); at != std::string::npos; at = html.find("<div", at + 1)) ++divs;
  EXPECT_LE(divs, kMaxNesting);
}

TEST(MalformedInput, TheNestingBoundReadsTagsAsTheParserDoes) {
  struct Case {
    std::string html;
    std::optional<std::string> expected;  // nothing: unchanged
  };
  const std::vector<Case> cases = {
      // Within the bound nothing is copied.
      {"<div><div>a</div></div>", std::nullopt},
      // Raw text and quoted attribute values hold no tags; void, self-closing
      // and implicitly closed elements do not nest.
      {"<script>'<div><div><div>'</script><p title='<div>'>x<br><img/><li>1<li>2", std::nullopt},
      {"<div><div><div>x</div></div></div>y", "<div><div>x</div></div>y"},
      {"<b><i><u>t</u></i></b><!-- <div><div><div> -->", "<b><i>t</i></b><!-- <div><div><div> -->"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.html);
    EXPECT_EQ(bound_nesting(c.html, 2), c.expected);
  }
}

TEST(MalformedInput, CharacterCountsAreUnicodeScalarValues) {
  EXPECT_EQ(count_characters("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"), 4u);
  std::string long_text;
  for (int i = 0; i < 999; ++i) long_text += "\xC3\xA9";  // counted a word at a time
  long_text += "abc";
  EXPECT_EQ(count_characters(long_text), 1002u);
  EXPECT_DOUBLE_EQ(compression_percent(200, 50), 75.0);
  EXPECT_DOUBLE_EQ(compression_percent(0, 0), 0.0);
  EXPECT_FALSE(utf8_error("\xED\xA0\x80").empty());  // a surrogate is not a scalar value
  EXPECT_FALSE(utf8_error("\xC0\xAF").empty());      // overlong form
  EXPECT_TRUE(utf8_error("plain \xE2\x82\xAC").empty());
}

}  // namespace
}  // namespace gw::webview

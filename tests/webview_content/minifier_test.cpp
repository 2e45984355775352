// The minifier's options, one group each: comments, optional tags,
// attributes, character references, doctype. Every case also checks that
// the parser builds the same elements from the output as from the input.
#include <gtest/gtest.h>

#include "commands/webview/content/compaction.h"
#include "commands/webview/content/rendered_text.h"
#include "dom_outline.h"

namespace gw::webview {
namespace {

struct MinifyCase {
  const char* input;
  const char* expected;
};

void expect_minified(std::initializer_list<MinifyCase> cases) {
  for (const MinifyCase& c : cases) {
    const auto result = minify_html_content(c.input);
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(result.value(), c.expected) << "input: " << c.input;
    EXPECT_EQ(testing::element_outline(result.value()), testing::element_outline(c.input)) << "input: " << c.input;
    EXPECT_EQ(collapse_whitespace(rendered_text(result.value(), {.mark_boxes = true})),
              collapse_whitespace(rendered_text(c.input, {.mark_boxes = true})))
        << "input: " << c.input;
  }
}

TEST(Minifier, RemovesCommentsOfEveryKind) {
  expect_minified({
      {"<p>a<!-- plain -->b</p>", "<p>ab"},
      {"<p>a<!--#include virtual=\"/footer.html\" -->b</p>", "<p>ab"},  // server-side include
      {"<!--[if IE]><p>old</p><![endif]--><p>new</p>", "<p>new"},
      {"<?xml version=\"1.0\"?><p>x</p>", "<p>x"},  // processing instruction, parsed as a comment
      {"<!DOCTYPE html><!-- top --><html><!-- in --><body>x<!-- end --></body></html><!-- after -->",
       "<!DOCTYPE html>x"},
  });
}

TEST(Minifier, OmitsOptionalTagsWhereTheParserRestoresThem) {
  expect_minified({
      {"<html><head><title>t</title></head><body><p>x</p></body></html>", "<title>t</title><p>x"},
      {"<ul><li>a</li><li>b</li></ul>", "<ul><li>a<li>b</ul>"},
      {"<ol><li><p>a</p></li><li><p>b</p></li></ol>", "<ol><li><p>a<li><p>b</ol>"},
      {"<dl><dt>t</dt><dd>d</dd><dt>u</dt><dd>e</dd></dl>", "<dl><dt>t<dd>d<dt>u<dd>e</dl>"},
      {"<div><p>a</p><p>b</p><div>c</div></div>", "<div><p>a<p>b<div>c</div></div>"},
      {"<table><thead><tr><th>h</th></tr></thead><tbody><tr><td>1</td><td>2</td></tr></tbody></table>",
       "<table><thead><tr><th>h<tbody><tr><td>1<td>2</table>"},
      {"<table><caption>c</caption><colgroup><col><col></colgroup><tr><td>1</td></tr></table>",
       "<table><caption>c<col><col><tr><td>1</table>"},
      {"<select><option>a</option><optgroup label=g><option>b</option></optgroup></select>",
       "<select><option>a<optgroup label=g><option>b</select>"},
      {"<ruby>k<rp>(</rp><rt>kan</rt><rp>)</rp></ruby>", "<ruby>k<rp>(<rt>kan<rp>)</ruby>"},
  });
}

TEST(Minifier, KeepsTagsTheParserCouldNotRestore) {
  expect_minified({
      // Attributes live on the start tag.
      {"<html lang=en><head data-x=1></head><body class=b>x</body></html>",
       "<html lang=en><head data-x=1><body class=b>x"},
      // A span's end tag does not close an open p: the p must close itself.
      {"<span><p>a</p></span>b", "<span><p>a</p></span>b"},
      {"<a href=x><p>a</p></a>", "<a href=x><p>a</p></a>"},
      // Text after the p would end up inside it.
      {"<div><p>a</p>b</div>", "<div><p>a</p>b</div>"},
      {"<ul><li>a</li>b</ul>", "<ul><li>a</li>b</ul>"},
      // In quirks mode (no doctype) a table opens inside a p.
      {"<p>a</p><table><tr><td>1</td></tr></table>", "<p>a</p><table><tr><td>1</table>"},
      {"<!DOCTYPE html><p>a</p><table><tr><td>1</td></tr></table>", "<!DOCTYPE html><p>a<table><tr><td>1</table>"},
      // Without <body> these would be put into the head.
      {"<head></head><body><noscript>n</noscript>x</body>", "<body><noscript>n</noscript>x"},
      {"<head></head><body><template>t</template>x</body>", "<body><template>t</template>x"},
      // A dt is closed only by dt or dd.
      {"<dl><dt>t</dt></dl>", "<dl><dt>t</dt></dl>"},
      // Second tbody after an omitted end tag needs its start tag.
      {"<table><tbody><tr><td>1</td></tr></tbody><tbody><tr><td>2</td></tr></tbody></table>",
       "<table><tr><td>1<tbody><tr><td>2</table>"},
  });
}

TEST(Minifier, WritesAttributesShortestConformingWay) {
  expect_minified({
      {"<a href=\"/a/b?c\" title=\"two words\">x</a>", "<a href=/a/b?c title=\"two words\">x</a>"},
      {"<a title='say \"hi\"'>x</a>", "<a title='say \"hi\"'>x</a>"},
      {"<a title=\"it's &quot;both&quot;\">x</a>", "<a title='it&#39;s \"both\"'>x</a>"},
      {"<a title=\"&quot;it's&quot; isn't\">x</a>", "<a title=\"&#34;it's&#34; isn't\">x</a>"},
      {"<a title=\"it's\">x</a>", "<a title=\"it's\">x</a>"},
      {"<a href=\"?a=1&amp;b=2\">x</a>", "<a href=\"?a=1&amp;b=2\">x</a>"},
      {"<a data-x=\"a&amp; b\">x</a>", "<a data-x=\"a& b\">x</a>"},
      {"<a data-x=\"`tick`\" data-y=\"a<b>\">x</a>", "<a data-x=\"`tick`\" data-y=\"a<b>\">x</a>"},
      {"<img alt=\"\" src=a>", "<img alt src=a>"},
      {"<input disabled=\"disabled\" checked=\"\" readonly=readonly>", "<input disabled checked readonly>"},
      {"<div hidden=\"until-found\">x</div>", "<div hidden=until-found>x</div>"},
      {"<input type=\"text\" name=q><input type=TEXT><input type=email>", "<input name=q><input><input type=email>"},
      {"<button type=text>b</button>", "<button type=text>b</button>"},
      {"<p class=\"  a   b\n c \">x</p>", "<p class=\"a b c\">x"},
      {"<p style=\"color : red ; margin: 0 auto ;\">x</p>", "<p style=\"color:red;margin:0 auto\">x"},
      {"<p style=\"color:red\" id=p1>x</p>", "<p style=color:red id=p1>x"},
  });
}

TEST(Minifier, WritesOnlyTheCharacterReferencesTheParserNeeds) {
  expect_minified({
      {"<p>a &amp; b</p>", "<p>a & b"},
      {"<p>&amp;copy; &amp;#38;</p>", "<p>&amp;copy; &amp;#38;"},
      {"<p>1 &lt; 2 &gt; 0</p>", "<p>1 < 2 > 0"},
      {"<p>&lt;b&gt; &lt;/b&gt; &lt;!x &lt;?y</p>", "<p>&lt;b> &lt;/b> &lt;!x &lt;?y"},
      {"<p>&nbsp;&eacute;&#8364;</p>", "<p>\xC2\xA0\xC3\xA9\xE2\x82\xAC"},
      {"<p>ends with &lt;</p>", "<p>ends with &lt;"},
  });
}

TEST(Minifier, KeepsTheDoctypeAsWritten) {
  expect_minified({
      {"<!DOCTYPE html><p>x", "<!DOCTYPE html><p>x"},
      {"<!doctype HTML><p>x", "<!DOCTYPE html><p>x"},
  });
}

TEST(Minifier, LeavesScriptAndStyleTextAlone) {
  // The compaction removes both before minifying; on its own the minifier
  // keeps their text exactly.
  expect_minified({
      {"<script>if (a < b) {\n  go();\n}</script>", "<script>if (a < b) {\n  go();\n}</script>"},
      {"<style>\na > b { color: red }\n</style>", "<style>\na > b { color: red }\n</style>"},
  });
}

TEST(Minifier, EmptyPageIsTheMinimalDocumentMinified) {
  const auto result = compact_html("");
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(result.value(), "");
  EXPECT_EQ(testing::element_outline(result.value()), testing::element_outline("<html><head></head><body></body></html>"));
}

}  // namespace
}  // namespace gw::webview

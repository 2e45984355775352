// The HTML serialisation algorithm: escaping, raw text, void and foreign
// elements, and trees too deep for recursion.
#include <gtest/gtest.h>

#include <string>

#include "commands/webview/content/html_document.h"
#include "commands/webview/content/html_serializer.h"

namespace gw::webview {
namespace {

// Parses and writes back with no removal or minifying between, so a difference from the input
// comes from parser repair or from the serialiser.
std::string round_trip(const std::string& html) {
  HtmlDocument document(html);
  return serialize_html(document.document());
}

// Cuts out what lies between the body tags; 6 is the length of the opening tag. The output must
// hold a body tag without attributes, because the search matches that exact text.
std::string body_of(const std::string& html) {
  const std::string out = round_trip(html);
  const auto start = out.find("<body>") + 6;
  return out.substr(start, out.rfind("</body>") - start);
}

struct EscapeCase {
  const char* input;
  const char* body;
};

// Covers the differences between contexts: a double quote is escaped in an attribute but plain in
// text, and a non-breaking space is written as its named entity in both. Void elements get no end
// tag, whereas self-closed svg children get an explicit one. The input is streamed into each
// failure because all cases share one loop.
TEST(Serializer, EscapesTextAndAttributesAsTheAlgorithmSays) {
  const EscapeCase cases[] = {
      {"a &amp; b &lt; c &gt; d", "a &amp; b &lt; c &gt; d"},
      {"no&nbsp;break", "no&nbsp;break"},
      {"\"quoted\" 'single'", "\"quoted\" 'single'"},  // quotes are plain in text
      {"<a title='say \"hi\" &amp; &lt;go&gt;'>x</a>", "<a title=\"say &quot;hi&quot; &amp; &lt;go&gt;\">x</a>"},
      {"<a title=\"it's\">x</a>", "<a title=\"it's\">x</a>"},
      {"<a title=\"a&nbsp;b\">x</a>", "<a title=\"a&nbsp;b\">x</a>"},
      {"<textarea>a&lt;b&amp;</textarea>", "<textarea>a&lt;b&amp;</textarea>"},
      {"<xmp>a<b>&amp;</xmp>", "<xmp>a<b>&amp;</xmp>"},  // raw text stays raw
      {"<iframe>a<b></iframe>", "<iframe>a<b></iframe>"},
      {"<br><hr><img src=a><input><wbr>", "<br><hr><img src=\"a\"><input><wbr>"},
      {"<p>unclosed", "<p>unclosed</p>"},
      {"<svg viewBox=\"0 0 1 1\"><linearGradient/><use xlink:href=\"#a\"/></svg>",
       "<svg viewBox=\"0 0 1 1\"><linearGradient></linearGradient><use xlink:href=\"#a\"></use></svg>"},
      {"<math><mi>x</mi></math>", "<math><mi>x</mi></math>"},
      {"<custom-card data-x=1>c</custom-card>", "<custom-card data-x=\"1\">c</custom-card>"},
      {"<p>caf\xC3\xA9 \xE2\x82\xAC</p>", "<p>caf\xC3\xA9 \xE2\x82\xAC</p>"},
  };
  for (const auto& c : cases) EXPECT_EQ(body_of(c.input), c.body) << c.input;
}

// The parser does not decode entities inside script and style, so an escaped less-than sign would
// come back as literal entity text and change the code.
TEST(Serializer, ScriptAndStyleTextIsNotEscaped) {
  EXPECT_EQ(round_trip("<script>if (a < b && c) x();</script>"),
            "<html><head><script>if (a < b && c) x();</script></head><body></body></html>");
  EXPECT_EQ(round_trip("<style>a > b { content: \"&\" }</style>"),
            "<html><head><style>a > b { content: \"&\" }</style></head><body></body></html>");
}

TEST(Serializer, KeepsALeadingNewlineThatTheParserWouldDrop) {
  // The source has two newlines; the parser keeps one as text; writing it
  // back must give the parser two again.
  const std::string once = round_trip("<pre>\n\nline</pre>");
  EXPECT_EQ(once, "<html><head></head><body><pre>\n\nline</pre></body></html>");
  // A second trip must change nothing. If only the one newline in the tree were written, the next
  // parse would drop it and the blank line would be lost.
  EXPECT_EQ(round_trip(once), once);
  EXPECT_EQ(body_of("<textarea>\n\nt</textarea>"), "<textarea>\n\nt</textarea>");
}

// The comment stands before the html element, so it is a child of the document itself and is
// reached only by a walk that starts there.
TEST(Serializer, WritesTheDoctypeAndDocumentLevelComments) {
  EXPECT_EQ(round_trip("<!DOCTYPE html><!--c--><p>x"),
            "<!DOCTYPE html><!--c--><html><head></head><body><p>x</p></body></html>");
}

// A walk that used one call frame per level could overflow the stack here and crash the test
// program. The input is 100000 six-character tags plus four letters, 600004 characters with no end
// tags, so the output, which adds end tags and the page skeleton, must be longer.
TEST(Serializer, HandlesNestingDeeperThanAnyStack) {
  std::string html;
  constexpr int kDepth = 100000;
  for (int i = 0; i < kDepth; ++i) html += "<span>";
  html += "deep";
  const std::string out = round_trip(html);
  EXPECT_NE(out.find("deep"), std::string::npos);
  EXPECT_GT(out.size(), html.size());
}

}  // namespace
}  // namespace gw::webview

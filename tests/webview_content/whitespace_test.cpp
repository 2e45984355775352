// White space: what the minifier may drop (it does not render) and what it
// must keep (between inline pieces, in pre-formatted text).
#include <gtest/gtest.h>

#include <ostream>

#include "commands/webview/content/compaction.h"
#include "commands/webview/content/rendered_text.h"

namespace gw::webview {
namespace {

// Both strings leave out the doctype, which the test puts in front of each.
struct WhitespaceCase {
  const char* input;
  const char* expected;
};

// Cases have no name field and GoogleTest numbers them by position, so the printed input is what
// identifies a failing one.
void PrintTo(const WhitespaceCase& c, std::ostream* os) { *os << c.input; }

class Whitespace : public ::testing::TestWithParam<WhitespaceCase> {};

// The doctype makes the parser use standards mode instead of quirks mode. The second check does
// not depend on the expected string: input and output must render the same text, so an expectation
// that itself lost a visible space would still fail. Marking boxes makes a lost space beside an
// image or button count too.
TEST_P(Whitespace, CollapsesOnlyWhatDoesNotRender) {
  const std::string input = std::string("<!DOCTYPE html>") + GetParam().input;
  const auto result = minify_html_content(input);
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(result.value(), std::string("<!DOCTYPE html>") + GetParam().expected);
  EXPECT_EQ(collapse_whitespace(rendered_text(result.value(), {.mark_boxes = true})),
            collapse_whitespace(rendered_text(input, {.mark_boxes = true})));
}

// A run of spaces may cross element borders, and its first space is the one kept: in the bold "a "
// followed by " c", the space inside the bold stays and the later one goes. A hidden span does not
// break such a run, but an image or control does, so spaces on both its sides stay. Non-breaking
// spaces never collapse. The literal before "b" is split because b is a hex digit and would extend
// the escape.
INSTANTIATE_TEST_SUITE_P(
    Inline, Whitespace,
    ::testing::Values(
        WhitespaceCase{"<p>a  <b>b</b>\n\t c</p>", "<p>a <b>b</b> c"},
        WhitespaceCase{"<span>a</span> <span>b</span>", "<span>a</span> <span>b</span>"},
        WhitespaceCase{"<b>a </b> c", "<b>a </b>c"},
        WhitespaceCase{"a<b> </b>c", "a<b> </b>c"},
        WhitespaceCase{"<a href=x> link </a> text", "<a href=x>link </a>text"},
        WhitespaceCase{"x <img src=a> y", "x <img src=a> y"},
        WhitespaceCase{"<label>Name</label> <input name=n> <button>Go</button>",
                       "<label>Name</label> <input name=n> <button>Go</button>"},
        WhitespaceCase{"<button>\n  Save\n</button>", "<button>Save</button>"},
        WhitespaceCase{"a <span hidden>x</span> b", "a <span hidden>x</span>b"},
        WhitespaceCase{"a&nbsp; &nbsp;b", "a\xC2\xA0 \xC2\xA0" "b"},
        WhitespaceCase{"<custom-tag>a</custom-tag> <custom-tag>b</custom-tag>",
                       "<custom-tag>a</custom-tag> <custom-tag>b</custom-tag>"}));

// Spaces touching a block edge or a line break vanish, while the one between "lead" and "and" sits
// inside a line and stays. End tags of p, li, td and tr are left out because the parser restores
// them; those of ul, table and div are required.
INSTANTIATE_TEST_SUITE_P(
    Blocks, Whitespace,
    ::testing::Values(
        WhitespaceCase{"<div> a </div>\n\n<div>\n b\n</div>", "<div>a</div><div>b</div>"},
        WhitespaceCase{"<p>one</p>\n  <p>two</p>", "<p>one<p>two"},
        WhitespaceCase{"<ul>\n  <li> a </li>\n  <li>b </li>\n</ul>", "<ul><li>a<li>b</ul>"},
        WhitespaceCase{"<p>line <br> next</p>", "<p>line<br>next"},
        WhitespaceCase{"text <div>block</div> text", "text<div>block</div>text"},
        WhitespaceCase{"<table>\n <tr>\n  <td> 1 </td>\n  <td>2</td>\n </tr>\n</table>",
                       "<table><tr><td>1<td>2</table>"},
        WhitespaceCase{"<p><span> lead</span> and <em>trail </em></p>", "<p><span>lead</span> and <em>trail</em>"}));

// Preserved text can come from the element or from a white-space style, and it covers nested
// elements too. The style value itself is still minified, losing its space and quotes. Two leading
// newlines must both be written, since the parser drops the first.
INSTANTIATE_TEST_SUITE_P(
    Preformatted, Whitespace,
    ::testing::Values(
        WhitespaceCase{"<pre>  a\n    b  </pre>", "<pre>  a\n    b  </pre>"},
        WhitespaceCase{"<pre>\n\nfirst line blank</pre>", "<pre>\n\nfirst line blank</pre>"},
        WhitespaceCase{"<pre><code>  x  <b> y </b></code></pre>", "<pre><code>  x  <b> y </b></code></pre>"},
        WhitespaceCase{"<textarea>  keep\n  me </textarea>", "<textarea>  keep\n  me </textarea>"},
        WhitespaceCase{"<span style=\"white-space: pre\">a   b</span> c", "<span style=white-space:pre>a   b</span> c"},
        WhitespaceCase{"<div style=\"white-space:pre-wrap\">  x </div>", "<div style=white-space:pre-wrap>  x </div>"},
        WhitespaceCase{"<listing>\n\n a</listing>", "<listing>\n\n a</listing>"}));

}  // namespace
}  // namespace gw::webview

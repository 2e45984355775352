// The removal pass: what goes, what stays, and the exact document it writes.
#include <gtest/gtest.h>

#include <ostream>

#include "commands/webview/content/compaction.h"

namespace gw::webview {
namespace {

// The name becomes part of the test's name through the generator at the end of the suite, so it
// must be unique and use only letters, digits and underscores.
struct RemovalCase {
  const char* name;
  const char* input;
  const char* expected;  // the serialised document
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RemovalCase. A failure then shows the case name instead of the struct's raw bytes.
void PrintTo(const RemovalCase& c, std::ostream* os) { *os << c.name; }

class RemovalPass : public ::testing::TestWithParam<RemovalCase> {};

// The comparison is byte for byte, so it also pins quoting and the tags the parser adds. The
// ASSERT ends the test on an error, before value() is read.
TEST_P(RemovalPass, WritesTheExpectedDocument) {
  const auto result = remove_tags_from_html(GetParam().input);
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(result.value(), GetParam().expected);
}

// Relies on the joining of adjacent literals, so the argument must itself be a string literal.
// Cases that leave something in the head or keep a doctype spell out the whole document instead.
#define DOC(body) "<html><head></head><body>" body "</body></html>"

// Expected strings show the parser's repairs as well as the removals: a table gains its tbody,
// attribute values gain double quotes and open paragraphs are closed. An image goes when its src
// is a base64 data URL; a percent-encoded data URL, a path containing the word base64, or the same
// words in alt leave it in place. Style elements go, but a style attribute keeps even its odd
// spacing. An svg goes with its text, so a, svg, b becomes ab, while template and noscript stay
// and lose only the unwanted elements inside them.
INSTANTIATE_TEST_SUITE_P(
    Cases, RemovalPass,
    ::testing::Values(
        RemovalCase{"comments_around_a_word", "<p><!-- a -->word<!-- b --></p>", DOC("<p>word</p>")},
        RemovalCase{"comment_across_lines", "<p>a<!--\nline\n-->b</p>", DOC("<p>ab</p>")},
        // Shortest match: text between two comments survives.
        RemovalCase{"two_comments_keep_middle", "<!--1-->x<!--2-->", DOC("x")},
        // Never closed: the parser makes it a comment running to the end, and it goes.
        RemovalCase{"unclosed_comment", "<p>a</p><!-- never closed", DOC("<p>a</p>")},
        // Comments are taken from the parsed tree: a "<!--" inside a script
        // string is script text, and the table and text after it stay.
        RemovalCase{"comment_opener_inside_script_text",
                    "<script>var a = '<!--';</script><table><tr><td>1</td></tr></table><p>x</p><!-- y --><p>z</p>",
                    DOC("<table><tbody><tr><td>1</td></tr></tbody></table><p>x</p><p>z</p>")},
        RemovalCase{"style_script_meta_link_in_head",
                    "<head><meta charset=utf-8><title>T</title><link rel=stylesheet href=a.css>"
                    "<style>p{}</style><script>1</script></head><p>x",
                    "<html><head><title>T</title></head><body><p>x</p></body></html>"},
        RemovalCase{"nested_anywhere_in_body",
                    "<div><p>a<script>b()</script>c</p><section><style>.x{}</style><span>d<link rel=x></span></section></div>",
                    DOC("<div><p>ac</p><section><span>d</span></section></div>")},
        RemovalCase{"svg_with_its_children", "<p>a<svg viewBox='0 0 1 1'><style>.s{}</style><text>t</text></svg>b</p>",
                    DOC("<p>ab</p>")},
        RemovalCase{"inside_template_contents", "<template><script>x</script><b>kept</b></template>",
                    "<html><head><template><b>kept</b></template></head><body></body></html>"},
        RemovalCase{"inside_noscript", "<div><noscript><link rel=stylesheet href=x.css><p>on</p></noscript></div>",
                    DOC("<div><noscript><p>on</p></noscript></div>")},
        RemovalCase{"base64_png_image", "<p>a<img src=\"data:image/png;base64,iVBORw0KGgo=\" alt=x>b</p>",
                    DOC("<p>ab</p>")},
        RemovalCase{"urlencoded_svg_data_image_stays",
                    "<img src=\"data:image/svg+xml,%3Csvg%3E%3C/svg%3E\">",
                    DOC("<img src=\"data:image/svg+xml,%3Csvg%3E%3C/svg%3E\">")},
        RemovalCase{"ordinary_image_stays", "<img src=/a.png alt=\"A\">", DOC("<img src=\"/a.png\" alt=\"A\">")},
        RemovalCase{"base64_in_path_but_not_data_url_stays", "<img src=/base64/a.png>",
                    DOC("<img src=\"/base64/a.png\">")},
        RemovalCase{"data_image_without_src_word_stays", "<img alt=\"data:image base64\">",
                    DOC("<img alt=\"data:image base64\">")},
        RemovalCase{"inline_style_attribute_survives", "<p style=\"color : red ;\">x</p>",
                    DOC("<p style=\"color : red ;\">x</p>")},
        RemovalCase{"empty_page", "", DOC("")},
        RemovalCase{"doctype_kept", "<!DOCTYPE html><title>t</title>",
                    "<!DOCTYPE html><html><head><title>t</title></head><body></body></html>"}),
    [](const ::testing::TestParamInfo<RemovalCase>& info) { return std::string(info.param.name); });

#undef DOC

}  // namespace
}  // namespace gw::webview

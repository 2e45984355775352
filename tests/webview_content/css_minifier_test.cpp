// CSS in style attributes: white space and comments go, values stay intact.
#include <gtest/gtest.h>

#include "commands/webview/content/css_minifier.h"

namespace gw::webview {
namespace {

// Runs style attribute text through minify_style_declarations and compares the result exactly, so
// both a space left over and a space wrongly removed fail.
TEST(StyleAttributeCss, DropsWhatCssDoesNotNeed) {
  // Spaces survive where they carry meaning: between values, around the minus in calc(), inside
  // quotes and inside an unquoted url(). A semicolon splits declarations only outside strings and
  // when not escaped, so "a:b\;;c:d" keeps its first one and splits at the second.
  const std::pair<const char*, const char*> cases[] = {
      {"color : red ;", "color:red"},
      {"  margin: 0  auto;\n padding :1px 2px ; ", "margin:0 auto;padding:1px 2px"},
      {"color:red;;;font-weight:bold;", "color:red;font-weight:bold"},
      {";color:red", "color:red"},
      {"color: red !important", "color:red!important"},
      {"font-family: \"Open  Sans\" , Arial", "font-family:\"Open  Sans\",Arial"},
      {"color:/* note */red", "color:red"},
      {"margin:1px/**/2px", "margin:1px 2px"},  // a comment separates like a space
      {"width: calc( 100% - 2px )", "width:calc(100% - 2px)"},
      {"background: url( a b.png ) no-repeat", "background:url( a b.png ) no-repeat"},
      {"content: 'a ; b'", "content:'a ; b'"},
      {"color: rgb(1, 2, 3)", "color:rgb(1,2,3)"},
      {"content:\"\\\"\" ; x:y", "content:\"\\\"\";x:y"},
      {"a:b\\;;c:d", "a:b\\;;c:d"},
      {"", ""},
      {"   ", ""},
  };
  for (const auto& [input, expected] : cases) EXPECT_EQ(minify_style_declarations(input), expected) << input;
}

}  // namespace
}  // namespace gw::webview

// The text extractor the compaction is checked with: it must see block
// boundaries, hidden elements and white space as a browser does, or the
// real-page checks would prove nothing.
#include <gtest/gtest.h>

#include "commands/webview/content/rendered_text.h"

namespace gw::webview {
namespace {

TEST(RenderedText, FollowsBlocksInlinesAndHiddenElements) {
  const std::pair<const char*, const char*> cases[] = {
      {"<div>a</div><div>b</div>", "a\nb"},
      {"<span>a</span><span>b</span>", "ab"},
      {"<span>a</span> <span>b</span>", "a b"},
      {"<p>  lead and trail  </p>", "lead and trail"},
      {"<p>a<br>b</p>", "a\nb"},
      {"<p>a <b> b</b></p>", "a b"},
      {"<head><title>not shown</title></head><p>x</p>", "x"},
      {"<p>a<span hidden>h</span>b</p>", "ab"},
      {"<p>a<span style=\"display : none\">h</span>b</p>", "ab"},
      {"<p>a<template>t</template><noscript>n</noscript>b</p>", "ab"},
      {"<pre>  two  spaces\n  kept</pre>", "  two  spaces\n  kept"},
      {"<table><tr><td>1</td><td>2</td></tr></table>", "1\n2"},
      {"<p>x<img src=a>y</p>", "xy"},
      {"<button> Go </button>", "Go"},
  };
  for (const auto& [html, expected] : cases) EXPECT_EQ(rendered_text(html), expected) << html;
}

TEST(RenderedText, MarksReplacedBoxesWhenAsked) {
  EXPECT_EQ(rendered_text("x <img src=a> y", {.mark_boxes = true}), "x \xEF\xBF\xBC\xEF\xBF\xBC y");
  EXPECT_EQ(rendered_text("x <img src=a>y", {.mark_boxes = true}), "x \xEF\xBF\xBC\xEF\xBF\xBCy");
  EXPECT_EQ(rendered_text("<button> Go </button>", {.mark_boxes = true}), "\xEF\xBF\xBCGo\xEF\xBF\xBC");
}

TEST(RenderedText, ComparisonFormCollapsesAllWhiteSpace) {
  EXPECT_EQ(collapse_whitespace("  a \n\n b\t c  "), "a b c");
  EXPECT_EQ(collapse_whitespace(""), "");
}

}  // namespace
}  // namespace gw::webview

// Decoding of the JSON values JavaScript sends.
#include "core/arg_reader.h"

#include <gtest/gtest.h>

namespace gw {
namespace {

// JavaScript has one ordinary number type, so a whole value may arrive as 5.0; 2.5 is refused
// rather than rounded, and -2 fits the signed type but not the unsigned one.
TEST(ArgReaderTest, IntegersAcceptWholeDoublesFromJavaScript) {
  const json args = {{"a", 5}, {"b", 5.0}, {"c", -2}, {"d", 2.5}};
  ArgReader r("cmd", args);
  EXPECT_EQ(r.required<std::int64_t>("a"), 5);
  EXPECT_EQ(r.required<std::int64_t>("b"), 5);
  EXPECT_EQ(r.required<std::int64_t>("c"), -2);
  EXPECT_THROW(r.required<std::int64_t>("d"), ArgumentError);
  EXPECT_THROW(r.required<std::uint64_t>("c"), ArgumentError);
}

// Only absence and null are forgiven: a present value of the wrong type still throws, as the
// string read as bool shows.
TEST(ArgReaderTest, OptionalKeysReadAbsentAndNullAsNotGiven) {
  const json args = {{"n", nullptr}, {"s", "x"}};
  ArgReader r("cmd", args);
  EXPECT_FALSE(r.optional<std::string>("n").has_value());
  EXPECT_FALSE(r.optional<std::string>("missing").has_value());
  EXPECT_EQ(r.optional_or<std::string>("missing", "load"), "load");
  EXPECT_EQ(r.optional<std::string>("s"), "x");
  EXPECT_THROW(r.optional<bool>("s"), ArgumentError);
}

TEST(ArgReaderTest, StringListsRejectMixedArrays) {
  const json args = {{"ok", {"a", "b"}}, {"mixed", {"a", 1}}};
  ArgReader r("join_files", args);
  EXPECT_EQ(r.required<std::vector<std::string>>("ok"), (std::vector<std::string>{"a", "b"}));
  // The text is checked in a handler because EXPECT_THROW sees only the type; FAIL covers the case
  // where nothing is thrown.
  try {
    r.required<std::vector<std::string>>("mixed");
    FAIL();
  } catch (const ArgumentError& e) {
    EXPECT_STREQ(
        e.what(),
        "invalid args `mixed` for command `join_files`: invalid type: expected an array of strings, found array");
  }
}

// A null argument value behaves like {}: building the reader does not throw and the key reads as
// absent.
TEST(ArgReaderTest, NullArgumentsReadAsAnEmptyObject) {
  const json args = nullptr;
  ArgReader r("cmd", args);
  EXPECT_FALSE(r.optional<std::string>("x").has_value());
}

}  // namespace
}  // namespace gw

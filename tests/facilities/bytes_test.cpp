// Bytes on the bridge: base64 both ways, and arrays of numbers.
#include "facilities/common/bytes.h"

#include <gtest/gtest.h>

namespace gw::facilities {
namespace {

TEST(Base64, MatchesTheStandardEncoding) {
  // RFC 4648 test vectors.
  const std::vector<std::pair<std::string, std::string>> vectors = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"}, {std::string("\x00\xff\xfe\x80", 4), "AP/+gA=="}};
  for (const auto& [plain, encoded] : vectors) {
    EXPECT_EQ(to_base64(plain), encoded);
    auto back = from_base64(encoded);
    ASSERT_TRUE(back.ok()) << encoded;
    EXPECT_EQ(*back, plain);
  }
  // The input is 769 bytes: 7 is coprime to 256, so the first 768 hold each byte value three
  // times. The one byte left over after the groups of three makes the encoding end in padding.
  std::string all;
  for (int i = 0; i < 256 * 3 + 1; ++i) all.push_back(static_cast<char>(i * 7));
  EXPECT_EQ(*from_base64(to_base64(all)), all);
  EXPECT_EQ(*from_base64("Zm9v\r\nYmFy"), "foobar");  // wrapped lines
  EXPECT_EQ(*from_base64("Zm9vYg"), "foob");          // unpadded
  // One character carries only 6 bits, too few for a byte, so "Z" is refused. Padding may be
  // absent, as above, but once present it must be complete and last: "Zg=" fails although "Zg=="
  // decodes.
  for (const char* bad : {"Z", "Zm9v!", "Zm=v", "Zm9vY===", "Zg=", "=Zg="}) EXPECT_FALSE(from_base64(bad).ok()) << bad;
}

TEST(Base64, ArgumentsAcceptBase64OrAnArrayOfBytes) {
  EXPECT_EQ(*decode_bytes("aGk=", "data"), "hi");
  EXPECT_EQ(*decode_bytes(json::array({104, 105}), "data"), "hi");
  // Both arrays start with a valid byte, so one bad element is enough to refuse the whole
  // argument.
  EXPECT_FALSE(decode_bytes(json::array({104, -1}), "data").ok());
  EXPECT_FALSE(decode_bytes(json::array({104, 1.5}), "data").ok());
  EXPECT_FALSE(decode_bytes(json::object(), "data").ok());
}

}  // namespace
}  // namespace gw::facilities

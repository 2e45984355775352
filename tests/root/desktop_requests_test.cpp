// Open requests, deep links and second launches turned into state and events.
#include "root/desktop_requests.h"

#include <gtest/gtest.h>

#include <sstream>

namespace gw {
namespace {

// Stands in for the real event channel and keeps name and payload in the order sent. Both are
// copied, since the view and the reference need only live as long as the call.
struct RecordingEmitter : EventEmitter {
  std::vector<std::pair<std::string, json>> events;
  void emit(std::string_view e, const json& p) override { events.emplace_back(std::string(e), p); }
};

TEST(FileUrlToPathTest, DecodesLocalFileUrlsOnly) {
  struct Case {
    const char* url;
    std::optional<std::string> path;
  };
  // The scheme matches in any letter case, and the host must be empty or localhost. Escapes are
  // decoded byte by byte, so %C3%A9 becomes the two UTF-8 bytes of one letter. A cut-off escape
  // (%2), one that is not hex (%zz) and %00, which would end a C path early, give no path.
  const Case cases[] = {
      {"file:///home/u/a.csv", "/home/u/a.csv"},
      {"file:///home/u/two%20words.csv", "/home/u/two words.csv"},
      {"file://localhost/tmp/x.json", "/tmp/x.json"},
      {"FILE:///tmp/%C3%A9t%C3%A9.csv", "/tmp/\xC3\xA9t\xC3\xA9.csv"},
      {"file://server/share/a.csv", std::nullopt},
      {"file:///bad%2", std::nullopt},
      {"file:///bad%zz", std::nullopt},
      {"file:///nul%00byte", std::nullopt},
      {"gridwren://auth/callback", std::nullopt},
      {"https://example.com/a.csv", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(file_url_to_path(c.url), c.path) << c.url;
}

TEST(OpenRequestTest, TwoFilesGiveOneEventWithBothPathsInOrder) {
  OpenedFiles opened;
  RecordingEmitter events;
  handle_open_request({"file:///a.csv", "file:///b%20c.parquet"}, opened, events);
  ASSERT_EQ(events.events.size(), 1u);
  EXPECT_EQ(events.events[0].first, "file-opened");
  // Two plain strings in braces make a JSON array, so the payload is the list of decoded paths,
  // the same list that the state holds afterwards.
  EXPECT_EQ(events.events[0].second, json({"/a.csv", "/b c.parquet"}));
  EXPECT_EQ(opened.get(), (std::vector<std::string>{"/a.csv", "/b c.parquet"}));
}

// The second list takes the place of the first instead of being added to it, so the state holds
// the files of the latest request only.
TEST(OpenRequestTest, ALaterRequestReplacesTheEarlierOne) {
  OpenedFiles opened;
  RecordingEmitter events;
  handle_open_request({"file:///a.csv"}, opened, events);
  handle_open_request({"file:///b.csv"}, opened, events);
  EXPECT_EQ(opened.get(), std::vector<std::string>{"/b.csv"});
}

TEST(OpenRequestTest, LinksAloneChangeNothingAndSendNothing) {
  // The state starts filled, so the test can tell "left alone" from "replaced by an empty list".
  OpenedFiles opened;
  opened.replace({"/kept.csv"});
  RecordingEmitter events;
  handle_open_request({"gridwren://auth/callback?token=x"}, opened, events);
  EXPECT_TRUE(events.events.empty());
  EXPECT_EQ(opened.get(), std::vector<std::string>{"/kept.csv"});
}

// Differs from a request of links alone: a file URL counts as a request to open files even when it
// yields no path. The old list is therefore replaced by an empty one, and the event carries an
// empty array.
TEST(OpenRequestTest, UnconvertibleFileUrlsAreSkippedButTheEventStillGoes) {
  OpenedFiles opened;
  opened.replace({"/old.csv"});
  RecordingEmitter events;
  handle_open_request({"file://otherhost/x.csv"}, opened, events);
  ASSERT_EQ(events.events.size(), 1u);
  EXPECT_EQ(events.events[0].second, json::array());
  EXPECT_TRUE(opened.get().empty());
}

TEST(DeepLinkTest, PrintsWithoutQueryAndSendsTheFullLinks) {
  RecordingEmitter events;
  std::ostringstream out;
  handle_deep_links({"gridwren://auth/callback?token=secret&mode=x#f", "gridwren://other"}, events, out);
  // The printed form is cut at the question mark, which drops the token and the fragment behind
  // it; the event below still carries the link whole.
  EXPECT_EQ(out.str(), "Deep link received: [\"gridwren://auth/callback\", \"gridwren://other\"]\n");
  ASSERT_EQ(events.events.size(), 1u);
  EXPECT_EQ(events.events[0].first, "deep-link-received");
  EXPECT_EQ(events.events[0].second, json({"gridwren://auth/callback?token=secret&mode=x#f", "gridwren://other"}));
}

TEST(SecondLaunchTest, PrintsNameArgumentsAndDirectoryThenSendsTheArguments) {
  RecordingEmitter events;
  std::ostringstream out;
  handle_second_launch({"/usr/bin/gridwren", "a \"b\".csv", "gridwren://auth/callback?token=t"}, "/home/u", events,
                       out);
  // One line holds the name, the quoted argument list and the directory. Quotes inside an argument
  // are escaped, and a link among the arguments loses its query just as a deep link does.
  EXPECT_EQ(out.str(),
            "Grid Wren, [\"/usr/bin/gridwren\", \"a \\\"b\\\".csv\", \"gridwren://auth/callback\"], /home/u\n");
  ASSERT_EQ(events.events.size(), 1u);
  EXPECT_EQ(events.events[0].first, "single-instance");
  // The payload is the argument array itself, program path first, so index 2 is the link, here
  // with its query intact.
  EXPECT_EQ(events.events[0].second[2], "gridwren://auth/callback?token=t");
}

}  // namespace
}  // namespace gw

// Files dragged onto the window reach the front end as `drag-drop` events in
// CSS pixels, with only absolute local paths, each admitted like a picked one.
#include "root/file_drop_relay.h"
#include "support/invoke.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace gw {
namespace {

struct RecordedEvents final : EventEmitter {
  std::vector<std::pair<std::string, json>> sent;
  void emit(std::string_view event, const json& payload) override { sent.emplace_back(std::string(event), payload); }
};

using platform::DropPhase;
using platform::FileDrop;

TEST(FileDropRelay, ReportsTheDragInCssPixelsAndKeepsItsLastPositionForLeave) {
  RecordedEvents events;
  FileDropRelay relay(events, [](const std::string&, bool) { ADD_FAILURE() << "nothing was dropped"; });
  relay(FileDrop{DropPhase::Over, 300, 120, 1.5, {}});
  relay(FileDrop{DropPhase::Over, 10, 20, 1, {}});
  relay(FileDrop{DropPhase::Leave, 0, 0, 1, {}});
  ASSERT_EQ(events.sent.size(), 3u);
  for (const auto& [name, payload] : events.sent) EXPECT_EQ(name, "drag-drop");
  EXPECT_EQ(events.sent[0].second, json::parse(R"({"type":"over","position":{"x":200.0,"y":80.0},"paths":[]})"));
  EXPECT_EQ(events.sent[1].second, json::parse(R"({"type":"over","position":{"x":10.0,"y":20.0},"paths":[]})"));
  EXPECT_EQ(events.sent[2].second, json::parse(R"({"type":"leave","position":{"x":10.0,"y":20.0},"paths":[]})"));
}

TEST(FileDropRelay, ADropCarriesAndAdmitsOnlyAbsoluteLocalPathsOnce) {
  test::TempDir dir;
  std::filesystem::create_directories(dir / "folder");
  const std::string file = (dir / "x.csv").string(), folder = (dir / "folder").string();
  RecordedEvents events;
  std::vector<std::pair<std::string, bool>> admitted;
  FileDropRelay relay(events, [&](const std::string& path, bool is_directory) {
    EXPECT_TRUE(events.sent.empty()) << "a path is admitted before the front end hears of it";
    admitted.emplace_back(path, is_directory);
  });
  // Empty: an item with no local file (a remote location); relative text names nothing that was dropped.
  relay(FileDrop{DropPhase::Drop, 50, 60, 2, {"", "relative.csv", file, folder, file}});
  ASSERT_EQ(events.sent.size(), 1u);
  EXPECT_EQ(events.sent[0].second["type"], "drop");
  EXPECT_EQ(events.sent[0].second["position"], json({{"x", 25.0}, {"y", 30.0}}));
  EXPECT_EQ(events.sent[0].second["paths"], json({file, folder}));
  EXPECT_EQ(admitted, (std::vector<std::pair<std::string, bool>>{{file, false}, {folder, true}}));
}

}  // namespace
}  // namespace gw

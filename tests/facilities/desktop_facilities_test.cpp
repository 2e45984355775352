// The dialog, window and clipboard facilities over fake desktops: argument
// decoding, answers, texts and what reaches the platform, with no display.
#include "facilities/clipboard/clipboard_facility.h"
#include "facilities/dialog/dialog_facility.h"
#include "facilities/window/window_facility.h"
#include "support/invoke.h"

#include <gtest/gtest.h>

namespace gw::facilities {
namespace {

using test::invoke;

// Records the request, then calls `done` before returning, so a test can inspect both the recorded
// request and the outcome straight after `invoke`. Set `answer` or `accept` before invoking,
// because they are read during the call.
class FakeDialogs final : public platform::Dialogs {
 public:
  bool open = true;
  // An empty vector plays the user cancelling the dialog.
  std::vector<std::string> answer;  // what the user "picks"
  bool accept = true;
  // Empty until a dialog is reached, which lets a test prove that a refused call did not get as
  // far as the platform.
  std::optional<platform::PickRequest> last_pick;
  std::optional<platform::MessageRequest> last_message;

  bool available() const override { return open; }
  void pick(const platform::PickRequest& request, std::function<void(std::vector<std::string>)> done) override {
    last_pick = request;
    done(answer);
  }
  void show_message(const platform::MessageRequest& request, std::function<void(bool)> done) override {
    last_message = request;
    done(accept);
  }
};

// Wires the dialog facility to the fake and logs what its callbacks report. The registry is
// declared last, so it is destroyed before the fake and the vectors that those callbacks write to.
class Dialogs : public ::testing::Test {
 protected:
  FakeDialogs dialogs;
  std::vector<std::pair<std::string, bool>> picked;
  std::vector<std::string> saved;  // paths chosen in a save dialog: consent to replace them
  CommandRegistry registry;

  // The first callback receives a picked path and whether it is a folder; the last one receives
  // only paths from a save dialog. Both capture `this`, so they write into the fixture of the
  // running test.
  void SetUp() override {
    register_dialog_facility(
        registry, dialogs,
        [this](const std::string& path, bool is_directory) { picked.emplace_back(path, is_directory); }, nullptr,
        [this](const std::string& path) { saved.push_back(path); });
  }
};

// A cancelled dialog is a success with a null answer, not an error. Without `multiple` the answer
// is a bare string; with it, an array.
TEST_F(Dialogs, PickersAnswerNullOnePathOrAllAndAdmitExactlyThePicks) {
  struct Case {
    const char* what;
    std::string op;
    json args;
    std::vector<std::string> chosen;
    json answer;
    bool directory;
    // Defaults to false so that the open rows can leave it out.
    bool saving = false;
  };
  const std::vector<Case> cases = {
      {"cancelled", "dialog.open", json::object(), {}, nullptr, false},
      {"one file", "dialog.open", json::object(), {"/a/x.csv"}, "/a/x.csv", false},
      {"several files", "dialog.open", {{"multiple", true}}, {"/a/x.csv", "/a/y.csv"}, {"/a/x.csv", "/a/y.csv"}, false},
      {"a folder", "dialog.open", {{"directory", true}}, {"/a/parts"}, "/a/parts", true},
      {"a cancelled save", "dialog.save", json::object(), {}, nullptr, false, true},
      {"a save target", "dialog.save", {{"defaultPath", "/a/out.csv"}}, {"/a/out.csv"}, "/a/out.csv", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // All rows share one fixture, so the logs must be emptied or a row would also see the picks of
    // the rows before it.
    picked.clear();
    saved.clear();
    dialogs.answer = c.chosen;
    Outcome o = invoke(registry, c.op, c.args);
    ASSERT_TRUE(o.ok()) << o.error();
    EXPECT_EQ(o.value(), c.answer);
    std::vector<std::pair<std::string, bool>> expected;
    // A save target is reported as picked too, with the folder flag false. For a cancelled row
    // `chosen` is empty, so this expects that nothing was admitted.
    for (const auto& p : c.chosen) expected.emplace_back(p, c.directory);
    EXPECT_EQ(picked, expected);
    // Only a save dialog's answer is consent to replace the file.
    EXPECT_EQ(saved, c.saving ? c.chosen : std::vector<std::string>{});
  }
  // The fake still holds the request of the last row, so these three checks depend on the save
  // target staying last in the table. That row passes no title, which makes "Save" the facility's
  // default.
  EXPECT_EQ(dialogs.last_pick->kind, platform::PickKind::SaveFile);
  EXPECT_EQ(dialogs.last_pick->title, "Save");
  EXPECT_EQ(dialogs.last_pick->default_path, "/a/out.csv");
}

TEST_F(Dialogs, FiltersAreDecodedAndBadOnesRefusedBeforeAnyDialog) {
  // The user cancels here, which still counts as ok; only the recorded request matters.
  dialogs.answer = {};
  ASSERT_TRUE(invoke(registry, "dialog.open",
                     {{"title", "Import"}, {"filters", {{{"name", "Tables"}, {"extensions", {"csv", "parquet"}}}}}})
                  .ok());
  ASSERT_EQ(dialogs.last_pick->filters.size(), 1u);
  EXPECT_EQ(dialogs.last_pick->filters[0].extensions, (std::vector<std::string>{"csv", "parquet"}));
  EXPECT_EQ(dialogs.last_pick->title, "Import");
  // The valid call above filled `last_pick`. Without this reset the final check could not tell
  // whether a refused call had opened a dialog.
  dialogs.last_pick.reset();
  // Three malformed shapes: a string instead of a list, a filter with a name but no extensions,
  // and an extension that is a number.
  for (const json& filters : {json("csv"), json({{{"name", "x"}}}), json({{{"name", "x"}, {"extensions", {1}}}})}) {
    Outcome o = invoke(registry, "dialog.open", {{"filters", filters}});
    ASSERT_FALSE(o.ok()) << filters.dump();
    // The error has to name both the argument and the command, so a caller can tell which part of
    // the call was refused.
    EXPECT_NE(o.error().find("invalid args `filters` for command `dialog.open`"), std::string::npos) << o.error();
  }
  EXPECT_FALSE(dialogs.last_pick.has_value());
}

TEST_F(Dialogs, MessageBoxesWordTheirButtonsAndAnswerTheChoice) {
  struct Case {
    std::string op;
    json args;
    bool accept;
    json answer;
    std::string accept_label;
    // Empty means that the box has no decline button, which is how a plain message differs from a
    // question.
    std::optional<std::string> decline_label;
  };
  const std::vector<Case> cases = {
      {"dialog.message", {{"message", "Saved"}}, true, nullptr, "OK", std::nullopt},
      {"dialog.ask", {{"message", "Delete?"}}, false, false, "Yes", "No"},
      {"dialog.ask", {{"message", "Delete?"}, {"okLabel", "Delete"}}, true, true, "Delete", "No"},
      {"dialog.confirm", {{"message", "Go on?"}, {"cancelLabel", "Stop"}}, true, true, "OK", "Stop"},
  };
  // The first row accepts yet answers null, since a message has no choice to report. The second
  // declines and is still ok with the value false. The last two replace one label each and keep
  // the default for the other: "Delete" with "No", and "OK" with "Stop".
  for (const auto& c : cases) {
    SCOPED_TRACE(c.op + " " + c.args.dump());
    dialogs.accept = c.accept;
    Outcome o = invoke(registry, c.op, c.args);
    ASSERT_TRUE(o.ok()) << o.error();
    EXPECT_EQ(o.value(), c.answer);
    EXPECT_EQ(dialogs.last_message->accept_label, c.accept_label);
    EXPECT_EQ(dialogs.last_message->decline_label, c.decline_label);
  }
  // Without a title the message is the heading and the product names the window; with one, the title leads.
  ASSERT_TRUE(invoke(registry, "dialog.message", {{"message", "Body"}}).ok());
  EXPECT_EQ(dialogs.last_message->window_title, "Grid Wren");
  EXPECT_EQ(dialogs.last_message->heading, "Body");
  // With no title the body has already become the heading, so it must not be repeated as details.
  EXPECT_FALSE(dialogs.last_message->details.has_value());
  ASSERT_TRUE(invoke(registry, "dialog.message", {{"message", "Body"}, {"title", "Head"}, {"kind", "error"}}).ok());
  EXPECT_EQ(dialogs.last_message->heading, "Head");
  EXPECT_EQ(dialogs.last_message->details, "Body");
  EXPECT_EQ(dialogs.last_message->kind, platform::MessageKind::Error);
  // An unknown kind is an error; it does not fall back to a default kind.
  EXPECT_FALSE(invoke(registry, "dialog.message", {{"message", "x"}, {"kind", "loud"}}).ok());
}

TEST_F(Dialogs, WithoutTheMainWindowEveryDialogSaysSo) {
  dialogs.open = false;
  // `dialog.ask` gets its message so that the closed window, not a missing argument, is what makes
  // the call fail.
  for (const auto& [op, args] : std::vector<std::pair<std::string, json>>{
           {"dialog.open", json::object()}, {"dialog.save", json::object()}, {"dialog.ask", {{"message", "x"}}}}) {
    Outcome o = invoke(registry, op, args);
    ASSERT_FALSE(o.ok()) << op;
    EXPECT_EQ(o.error(), "dialogs need the main window");
  }
  // The refusal has to come before the platform is asked and before a path is admitted.
  EXPECT_FALSE(dialogs.last_pick.has_value());
  EXPECT_TRUE(picked.empty());
}

// A window with fixed answers and three switches: `open`, `maximized` and `view_visible`. The
// inner and outer heights differ, 760 against 800, so mixing up the two sizes would show in a
// test.
class FakeWindow final : public platform::AppWindow {
 public:
  bool open = true;
  bool maximized = false;
  bool view_visible = true;

  bool is_open() const override { return open; }
  std::string label() const override { return "main"; }
  std::vector<platform::MonitorInfo> monitors() const override { return {{"HDMI-1", {0, 0}, {1920, 1080}, 2}}; }
  platform::Size inner_size() const override { return {1280, 760}; }
  platform::Size outer_size() const override { return {1280, 800}; }
  // The one query that fails, used to check that a platform error reaches the caller with its text
  // unchanged.
  Result<platform::Point> screen_position() const override {
    return Result<platform::Point>::failure("window position is not available on this display server");
  }
  Result<platform::Point> cursor_position() const override { return platform::Point{5, 6}; }
  int scale_factor() const override { return 2; }
  std::string theme() const override { return "dark"; }
  std::string title() const override { return "Grid Wren"; }
  // Flags other than `Maximized` read as false, whatever the state of the window.
  bool flag(platform::WindowFlag f) const override { return f == platform::WindowFlag::Maximized && maximized; }
  void toggle_maximize() override { maximized = !maximized; }
  void close() override { open = false; }
  void set_view_visible(bool visible) override { view_visible = visible; }
  platform::Size view_size() const override { return {1280, 760}; }
  void toggle_devtools() override {}
};

TEST(WindowFacility, AnswersForTheMainWindowOnlyAndOnlyOnceItIsOpen) {
  FakeWindow window;
  CommandRegistry registry;
  register_window_facility(registry, window);

  // No label is passed here, and the call still reaches the window labelled "main"; further down
  // the label is given explicitly with the same effect.
  EXPECT_EQ(invoke(registry, "window.inner_size").value(), json({{"width", 1280}, {"height", 760}}));
  EXPECT_EQ(invoke(registry, "window.monitors").value(),
            json::parse(
                R"([{"name":"HDMI-1","position":{"x":0,"y":0},"size":{"width":1920,"height":1080},"scaleFactor":2}])"));
  EXPECT_EQ(invoke(registry, "window.cursor_position").value(), json({{"x", 5}, {"y", 6}}));
  EXPECT_EQ(invoke(registry, "window.inner_position").error(),
            "window position is not available on this display server");
  EXPECT_EQ(invoke(registry, "window.is_maximized").value(), false);
  ASSERT_TRUE(invoke(registry, "window.toggle_maximize").ok());
  EXPECT_EQ(invoke(registry, "window.is_maximized", {{"label", "main"}}).value(), true);
  ASSERT_TRUE(invoke(registry, "webview.hide").ok());
  EXPECT_FALSE(window.view_visible);

  // The window is still open at this point, so the label alone causes the refusal. Once it is
  // closed, the default label gives the same kind of error.
  EXPECT_EQ(invoke(registry, "window.title", {{"label", "other"}}).error(), "window not found: other");
  // Closing has to come after the successful calls, because operations need an open window. The
  // loop below only reads the registry, so it is unaffected.
  window.open = false;
  EXPECT_EQ(invoke(registry, "window.title").error(), "window not found: main");

  // Walks the registered names rather than a fixed list, so an operation added later is held to
  // the same rule: it needs the window and runs inline.
  for (const auto& name : registry.names()) {
    const Command* c = registry.find(name);
    EXPECT_TRUE(c->facility && c->needs_window) << name;
    EXPECT_EQ(c->execution, Execution::Inline) << name;
  }
}

// Keeps the last text written. The text "fail" is a trigger that returns an error and leaves the
// stored text as it was.
class FakeClipboard final : public platform::Clipboard {
 public:
  std::string text;
  Status write_text(const std::string& t) override {
    if (t == "fail") return Status::failure("clipboard is not available: no display");
    text = t;
    return ok_status();
  }
};

TEST(ClipboardFacility, WritesTextAndPassesTheDesktopsRefusalOn) {
  FakeClipboard clipboard;
  CommandRegistry registry;
  register_clipboard_facility(registry, clipboard);
  ASSERT_TRUE(invoke(registry, "clipboard.write_text", {{"text", "a\tb"}}).ok());
  EXPECT_EQ(clipboard.text, "a\tb");
  EXPECT_EQ(invoke(registry, "clipboard.write_text", {{"text", "fail"}}).error(),
            "clipboard is not available: no display");
  // A missing `text` is an error, not a request to write an empty string.
  EXPECT_FALSE(invoke(registry, "clipboard.write_text").ok());
  EXPECT_TRUE(registry.find("clipboard.write_text")->needs_window);
}

}  // namespace
}  // namespace gw::facilities

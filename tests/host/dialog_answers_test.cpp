// File dialogs answered from a test's answer file: order, cancel, lists,
// message boxes, malformed lines, and the answered paths admitted to the file
// scope exactly as picked ones are.
#include "facilities/dialog/dialog_answers.h"
#include "facilities/dialog/dialog_facility.h"
#include "facilities/fs/fs_scope.h"
#include "support/invoke.h"

#include <gtest/gtest.h>

#include <fstream>

namespace gw::facilities {
namespace {

using test::invoke;
using test::TempDir;

// Fails the test if the facility ever reaches for a real dialog.
class NoDialogs final : public platform::Dialogs {
 public:
  // Counts pickers and message boxes together, so a zero at the end of a test shows that neither
  // was opened.
  int shown = 0;
  bool available() const override { return true; }
  // Answers at once with a path no test expects, so a picker reached by mistake also shows up as a
  // wrong value.
  void pick(const platform::PickRequest&, std::function<void(std::vector<std::string>)> done) override {
    ++shown;
    done({"/from/a/real/picker"});
  }
  void show_message(const platform::MessageRequest&, std::function<void(bool)> done) override {
    ++shown;
    done(true);
  }
};

class AnsweredDialogs : public ::testing::Test {
 protected:
  TempDir dir;
  std::filesystem::path answers_file = dir / "answers.jsonl";
  NoDialogs shown;
  // Only the data folder is a root at first. Its siblings in the same temporary folder stay
  // outside until an answered path admits them.
  FsScope scope{{dir / "data"}};
  CommandRegistry registry;

  void SetUp() override {
    register_dialog_facility(
        registry, shown,
        [this](const std::string& path, bool is_directory) {
          // A folder admits everything below it, a file only itself, so the flag decides how much
          // of the disk opens up.
          if (is_directory)
            scope.allow_picked_directory(path);
          else
            scope.allow_picked(path);
        },
        std::make_shared<DialogAnswers>(answers_file));
  }
  // The temporary stream is closed when the statement ends, so the text is on disk before the next
  // invoke. Writing again replaces the earlier lines.
  void write_answers(const std::string& text) { std::ofstream(answers_file) << text; }
};

TEST_F(AnsweredDialogs, AnswersComeInOrderAsPathsListsCancelAndChoices) {
  const std::string a = (dir / "a.csv").string(), b = (dir / "b.csv").string(), out = (dir / "out.csv").string();
  // Seven lines for six steps: the second line is blank and must be skipped without using up a
  // step. Otherwise the list would not reach the second dialog.
  write_answers("\"" + a + "\"\n\n[\"" + a + "\", \"" + b + "\"]\nnull\ntrue\n\"" + out + "\"\nfalse\n");
  struct Step {
    std::string op;
    json args;
    json answer;
  };
  // The null line is paired with a save: a cancelled dialog is a success whose value is null, not
  // an error.
  const std::vector<Step> steps = {
      {"dialog.open", json::object(), a},       {"dialog.open", {{"multiple", true}}, {a, b}},
      {"dialog.save", json::object(), nullptr}, {"dialog.ask", {{"message", "Delete?"}}, true},
      {"dialog.save", json::object(), out},     {"dialog.confirm", {{"message", "Go on?"}}, false},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.op + " " + step.answer.dump());
    Outcome o = invoke(registry, step.op, step.args);
    ASSERT_TRUE(o.ok()) << o.error();
    EXPECT_EQ(o.value(), step.answer);
  }
  EXPECT_EQ(shown.shown, 0);
}

TEST_F(AnsweredDialogs, AnsweredPathsBecomeRootsOfTheFileScopeLikePickedOnes) {
  const std::filesystem::path outside = dir / "elsewhere";
  std::filesystem::create_directories(outside / "parts");
  const std::string file = (outside / "export.csv").string(), folder = (outside / "parts").string();
  // Checked before any dialog runs; without it, the later successes could come from a scope that
  // already held the file.
  EXPECT_FALSE(scope.locate(file).ok());
  write_answers("\"" + file + "\"\n\"" + folder + "\"\n");

  ASSERT_TRUE(invoke(registry, "dialog.save").ok());
  EXPECT_TRUE(scope.locate(file).ok());
  EXPECT_FALSE(scope.locate(outside / "other.csv").ok()) << "a picked file admits that file alone";

  ASSERT_TRUE(invoke(registry, "dialog.open", {{"directory", true}}).ok());
  EXPECT_TRUE(scope.locate(outside / "parts" / "part-1.csv").ok()) << "a picked folder admits what lies below it";
}

// A bad line is used up by the dialog that reads it, so one mistake costs one answer and does not
// block those after it.
TEST_F(AnsweredDialogs, MalformedLinesAreClearErrorsAndTheQueueMovesOn) {
  const std::string file = answers_file.string();
  const std::string next = (dir / "next.csv").string();
  // Lines two and four are valid JSON and fail only because of the dialog that asks: a picker
  // cannot use true, and a single pick cannot use two paths. Line five is read with multiple set,
  // so its list is acceptable and the number inside it is what fails.
  write_answers("{not json\ntrue\n\"relative/x.csv\"\n[\"/a/x.csv\", \"/a/y.csv\"]\n[1]\n\"" + next + "\"\n");
  struct Case {
    json args;
    std::string error;
  };
  const std::vector<Case> cases = {
      {json::object(), "dialog answer 1 in " + file + " is not JSON: {not json"},
      {json::object(), "dialog answer 2 in " + file + " is not a path, a list of paths or null: true"},
      {json::object(), "dialog answer 3 in " + file + " is not an absolute path: \"relative/x.csv\""},
      {json::object(), "dialog answer 4 in " + file + " holds 2 paths for a dialog that picks one"},
      {{{"multiple", true}}, "dialog answer 5 in " + file + " is not a path, a list of paths or null: [1]"},
  };
  for (const auto& c : cases) {
    Outcome o = invoke(registry, "dialog.open", c.args);
    ASSERT_FALSE(o.ok()) << c.error;
    EXPECT_EQ(o.error(), c.error);
  }
  // The sixth call gets the sixth line. Had a failed line stayed in the queue, this would repeat
  // an earlier error; had one failure used up two lines, the path would be gone.
  Outcome o = invoke(registry, "dialog.open");
  ASSERT_TRUE(o.ok()) << o.error();
  EXPECT_EQ(o.value(), next);
  EXPECT_EQ(shown.shown, 0);
}

TEST_F(AnsweredDialogs, AnExhaustedOrMissingQueueCancelsAndLaterLinesAreStillRead) {
  // No file yet: the test writes its answers after the app started.
  EXPECT_EQ(invoke(registry, "dialog.open").value(), nullptr);
  const std::string later = (dir / "later.csv").string();
  // The queue has already been asked once while the file was absent, so it must look at the file
  // again rather than remember that it was missing.
  write_answers("\"" + later + "\"\n");
  EXPECT_EQ(invoke(registry, "dialog.save").value(), later);
  // The single line went to the save before, so this one gets null, just as a cancelled dialog
  // does.
  EXPECT_EQ(invoke(registry, "dialog.save").value(), nullptr);
  EXPECT_EQ(shown.shown, 0);
}

TEST_F(AnsweredDialogs, MessageBoxesTakeOnlyBooleanLinesAndOtherwiseShowTheBox) {
  const std::string path = (dir / "kept.csv").string();
  write_answers("\"" + path + "\"\n");
  // The next line is meant for a picker: the box is shown and the line kept.
  EXPECT_EQ(invoke(registry, "dialog.ask", {{"message", "Sure?"}}).value(), true);
  // The count tells a box that was really shown from a true taken out of the file.
  EXPECT_EQ(shown.shown, 1);
  // The same line now answers the picker, which shows that the message box looked at it without
  // using it up. A picker, by contrast, does use up a boolean line.
  EXPECT_EQ(invoke(registry, "dialog.open").value(), path);
}

TEST(DialogAnswersFromEnvironment, OnlyANonEmptyVariableEnablesTheQueue) {
  {
    test::ScopedEnv unset(kDialogAnswersVariable, "");
    EXPECT_EQ(DialogAnswers::from_environment(), nullptr);
  }
  test::ScopedEnv set(kDialogAnswersVariable, "/tmp/answers.jsonl");
  auto answers = DialogAnswers::from_environment();
  ASSERT_NE(answers, nullptr);
  EXPECT_EQ(answers->file(), "/tmp/answers.jsonl");
}

}  // namespace
}  // namespace gw::facilities

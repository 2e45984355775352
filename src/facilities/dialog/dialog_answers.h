#pragma once
// Answers for the dialog facility read from a file instead of a person, so that
// end-to-end tests can drive open and save pickers (and, optionally, message
// boxes). Only the host's start-up code creates one, from the process
// environment; no command, setting or front-end path can.
//
// The file holds one JSON value per line, taken in order, one per dialog:
//   "/abs/path"            a picked path
//   ["/abs/a", "/abs/b"]   several picked paths
//   null                   the picker was cancelled
//   true / false           a message box's accepting or declining button
// Blank lines are skipped. The file is read again at every dialog, so a test
// may write the next answers after the app has started.
#include "core/outcome.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace gw::facilities {

inline constexpr const char* kDialogAnswersVariable = "GRIDWREN_TEST_DIALOG_ANSWERS";

class DialogAnswers {
 public:
  explicit DialogAnswers(std::filesystem::path file);

  // The queue named by GRIDWREN_TEST_DIALOG_ANSWERS in this process's
  // environment; none when it is unset or empty (every normal start).
  static std::shared_ptr<DialogAnswers> from_environment();

  const std::filesystem::path& file() const { return file_; }

  // The next answer for a picker: the chosen absolute paths, or none for
  // cancel. An exhausted queue answers cancel and logs a warning. A line that
  // is not JSON, not a path, a list of paths or null, holds a relative path,
  // or holds several paths for a picker that takes one, is an error (and is
  // used up, so the next dialog reads the next line).
  Result<std::vector<std::string>> next_pick(bool multiple);

  // The next answer for a message box when that line is true or false; none
  // (and nothing used up) when the queue is exhausted or the line is meant for
  // a picker, so the box is shown as usual.
  std::optional<bool> next_choice();

 private:
  // The next unused line, or none when every line has been used.
  std::optional<std::string> peek_line() const;
  std::string where() const;  // "dialog answer <n> in <file>"

  std::filesystem::path file_;
  mutable std::mutex mutex_;
  std::size_t used_ = 0;
};

}  // namespace gw::facilities

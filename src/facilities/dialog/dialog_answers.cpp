/*
 * Serves scripted answers to pickers and message boxes from a file of JSON lines. The position is
 * used_, the number of non-blank lines already taken; each request reopens the file and reads
 * forward to that line. Both kinds of dialog share this count, so the lines must stand in the
 * order the dialogs appear, and both hold the mutex from reading a line to counting it as used.
 */
#include "facilities/dialog/dialog_answers.h"

#include "core/logger.h"

#include <cstdlib>
#include <fstream>

namespace gw::facilities {

namespace {

const log::Logger kLog("gridwren::facilities::dialog");

bool blank(const std::string& line) { return line.find_first_not_of(" \t\r") == std::string::npos; }

}  // namespace

DialogAnswers::DialogAnswers(std::filesystem::path file) : file_(std::move(file)) {}

std::shared_ptr<DialogAnswers> DialogAnswers::from_environment() {
  const char* value = std::getenv(kDialogAnswersVariable);
  if (value == nullptr || *value == '\0') return nullptr;
  kLog.warn(std::string("file dialogs are answered from '") + value + "' (" + kDialogAnswersVariable +
            "): no picker is shown");
  return std::make_shared<DialogAnswers>(value);
}

// The caller must hold mutex_, since this reads used_. With used_ at 1 the second non-blank line
// is returned. A file that cannot be opened gives no line, just like an exhausted one.
std::optional<std::string> DialogAnswers::peek_line() const {
  std::ifstream in(file_);
  std::string line;
  std::size_t seen = 0;
  while (std::getline(in, line)) {
    if (blank(line)) continue;
    if (seen++ == used_) return line;
  }
  return std::nullopt;
}

std::string DialogAnswers::where() const {
  return "dialog answer " + std::to_string(used_ + 1) + " in " + file_.string();
}

Result<std::vector<std::string>> DialogAnswers::next_pick(bool multiple) {
  std::lock_guard lock(mutex_);
  auto line = peek_line();
  if (!line) {
    kLog.warn("no answer left in " + file_.string() + " for a file dialog: answering cancel");
    return std::vector<std::string>{};
  }
  // Built before the count moves on, so errors name the line just read: with used_ at 0 this
  // starts "dialog answer 1".
  const std::string at = where();
  ++used_;
  // The last argument turns exceptions off, so malformed text comes back as a discarded value.
  json value = json::parse(*line, nullptr, false);
  if (value.is_discarded()) return Result<std::vector<std::string>>::failure(at + " is not JSON: " + *line);
  std::vector<std::string> paths;
  if (value.is_string()) {
    paths.push_back(value.get<std::string>());
  } else if (value.is_array()) {
    for (const auto& item : value) {
      if (!item.is_string())
        return Result<std::vector<std::string>>::failure(at + " is not a path, a list of paths or null: " + *line);
      paths.push_back(item.get<std::string>());
    }
  } else if (!value.is_null()) {
    return Result<std::vector<std::string>>::failure(at + " is not a path, a list of paths or null: " + *line);
  }
  // null and an empty array get here with no paths, pass both checks and so answer cancel.
  for (const auto& path : paths)
    if (path.empty() || !std::filesystem::path(path).is_absolute())
      return Result<std::vector<std::string>>::failure(at + " is not an absolute path: \"" + path + "\"");
  if (!multiple && paths.size() > 1)
    return Result<std::vector<std::string>>::failure(at + " holds " + std::to_string(paths.size()) +
                                                     " paths for a dialog that picks one");
  return paths;
}

std::optional<bool> DialogAnswers::next_choice() {
  std::lock_guard lock(mutex_);
  auto line = peek_line();
  if (!line) return std::nullopt;
  json value = json::parse(*line, nullptr, false);
  // Malformed JSON is not a boolean either, so that line stays unused and the next picker reports
  // it.
  if (!value.is_boolean()) return std::nullopt;
  ++used_;
  return value.get<bool>();
}

}  // namespace gw::facilities

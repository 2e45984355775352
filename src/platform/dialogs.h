#pragma once
// Native dialogs over the main window: file pickers and message boxes. Each
// answers through its callback when the user closes it, on the UI thread; no
// thread waits meanwhile. src/platform/gtk/ implements it.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace gw::platform {

struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;  // without the dot; "*" for every file
};

enum class PickKind { OpenFile, OpenFolder, SaveFile };

struct PickRequest {
  PickKind kind = PickKind::OpenFile;
  std::string title;
  std::string accept_label;
  // A folder to start in, or a file whose folder (and, when saving, name) is preset.
  std::optional<std::string> default_path;
  std::vector<FileFilter> filters;
  bool multiple = false;
};

enum class MessageKind { Info, Warning, Error };

struct MessageRequest {
  std::string window_title;
  std::string heading;                 // the main text
  std::optional<std::string> details;  // a second, smaller text
  MessageKind kind = MessageKind::Info;
  std::string accept_label;
  std::optional<std::string> decline_label;  // absent: a single button
};

class Dialogs {
 public:
  virtual ~Dialogs() = default;

  // False while there is no main window to hold a dialog.
  virtual bool available() const = 0;
  // The chosen paths; none when the user cancelled.
  virtual void pick(const PickRequest& request, std::function<void(std::vector<std::string>)> done) = 0;
  // Whether the accepting button was pressed (Enter accepts, Escape declines).
  virtual void show_message(const MessageRequest& request, std::function<void(bool accepted)> done) = 0;
};

}  // namespace gw::platform

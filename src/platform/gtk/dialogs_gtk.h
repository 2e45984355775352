#pragma once
// platform::Dialogs with GTK's native file choosers and message dialogs, modal over the main window.
#include "platform/dialogs.h"

#include <functional>

namespace gw::platform::gtk {

class MainWindow;

class DialogsGtk final : public Dialogs {
 public:
  explicit DialogsGtk(std::function<MainWindow*()> main_window) : main_window_(std::move(main_window)) {}

  bool available() const override { return main_window_() != nullptr; }
  void pick(const PickRequest& request, std::function<void(std::vector<std::string>)> done) override;
  void show_message(const MessageRequest& request, std::function<void(bool accepted)> done) override;

 private:
  std::function<MainWindow*()> main_window_;
};

}  // namespace gw::platform::gtk

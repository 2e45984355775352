#pragma once
// The paths of the latest open request from the desktop, kept until the front
// end collects and clears them (it may load after the request arrived).
#include <mutex>
#include <string>
#include <vector>

namespace gw {

class OpenedFiles {
 public:
  std::vector<std::string> get() const {
    std::lock_guard lock(mutex_);
    return paths_;
  }
  void replace(std::vector<std::string> paths) {
    std::lock_guard lock(mutex_);
    paths_ = std::move(paths);
  }
  void clear() {
    std::lock_guard lock(mutex_);
    paths_.clear();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> paths_;
};

}  // namespace gw

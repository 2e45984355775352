#pragma once
// MainThreadOwned<T>: the owner of a GTK, WebKit or JavaScriptCore object that
// work on other threads may keep alive but never use.
//
// WebKit's objects are not thread-safe, releasing them included: the last
// reference of a script-message reply dropped on a pool thread frees WebKit
// memory there, and WebKit's allocator later panics on the main thread. So:
//
//   - the object is reached through get(), which stops the process when called
//     off the main thread (require_main_thread), in every build;
//   - whichever thread destroys the owner, the reference is released on the
//     main thread: directly when already there, otherwise by a job posted to
//     the main loop;
//   - it cannot be copied. Work that must outlive the call that started it
//     shares it as std::shared_ptr<MainThreadOwned<T>> (see share_on_main);
//     copying that pointer touches no WebKit object, and dropping the last copy
//     anywhere is safe.
#include "platform/gtk/main_thread.h"
#include "platform/gtk/owned.h"

#include <memory>
#include <utility>

namespace gw::platform::gtk {

template <class T>
class MainThreadOwned {
 public:
  MainThreadOwned() = default;
  // Takes over `owned`; must run on the main thread, where the object was handed to us.
  explicit MainThreadOwned(Owned<T> owned) : owned_(std::move(owned)) {
    require_main_thread("taking ownership of a main-thread object");
  }
  MainThreadOwned(const MainThreadOwned&) = delete;
  MainThreadOwned& operator=(const MainThreadOwned&) = delete;
  MainThreadOwned(MainThreadOwned&& other) noexcept = default;
  MainThreadOwned& operator=(MainThreadOwned&& other) noexcept {
    if (this != &other) {
      release();
      owned_ = std::move(other.owned_);
    }
    return *this;
  }
  ~MainThreadOwned() { release(); }

  // The object, for a call into the toolkit; on the main thread only.
  T* get() const {
    require_main_thread("using a main-thread object");
    return owned_.get();
  }
  explicit operator bool() const { return static_cast<bool>(owned_); }

  // Lets go of the object now (on the main thread) instead of when the owner goes.
  void reset() {
    require_main_thread("releasing a main-thread object");
    owned_.reset();
  }

 private:
  void release() noexcept {
    if (!owned_) return;
    if (on_main_thread()) {
      owned_.reset();
      return;
    }
    T* raw = owned_.release();
    post_to_main([raw] { Owned<T> last(raw); });
  }

  Owned<T> owned_;
};

// A shared owner for work that copies its callback around (std::function needs
// copies): made on the main thread, released there whoever drops it last.
template <class T>
std::shared_ptr<MainThreadOwned<T>> share_on_main(Owned<T> owned) {
  return std::make_shared<MainThreadOwned<T>>(std::move(owned));
}

}  // namespace gw::platform::gtk

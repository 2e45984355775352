#pragma once
// Handles the front end holds on host-side objects (an open file, an HTTP
// response being read, a pending update), addressed by a numeric id. The
// front end gives them back with `resources.close`.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

namespace gw::facilities {

class Resource {
 public:
  virtual ~Resource() = default;
  // Releases what the handle holds; called once, when the id is closed.
  virtual void close() {}
};

class ResourceTable {
 public:
  // Ids start at 1 and are never reused within a run.
  std::uint64_t add(std::shared_ptr<Resource> resource);

  // The resource behind `rid` if it exists and is of type T.
  template <class T>
  std::shared_ptr<T> get(std::uint64_t rid) const {
    std::lock_guard lock(mutex_);
    auto it = resources_.find(rid);
    return it == resources_.end() ? nullptr : std::dynamic_pointer_cast<T>(it->second);
  }

  // Removes the id and closes its resource; false when the id is unknown.
  bool close(std::uint64_t rid);
  // Removes the id without closing (the owner already released it).
  void forget(std::uint64_t rid);
  std::size_t size() const;

 private:
  mutable std::mutex mutex_;
  std::uint64_t next_ = 1;
  std::map<std::uint64_t, std::shared_ptr<Resource>> resources_;
};

}  // namespace gw::facilities

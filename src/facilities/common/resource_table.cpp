/*
 * Hands out numeric ids for shared objects and takes the objects back out, with one mutex guarding
 * both the map and the id counter.
 */
#include "facilities/common/resource_table.h"

namespace gw::facilities {

std::uint64_t ResourceTable::add(std::shared_ptr<Resource> resource) {
  std::lock_guard lock(mutex_);
  std::uint64_t rid = next_++;
  resources_.emplace(rid, std::move(resource));
  return rid;
}

bool ResourceTable::close(std::uint64_t rid) {
  std::shared_ptr<Resource> resource;
  {
    std::lock_guard lock(mutex_);
    auto it = resources_.find(rid);
    if (it == resources_.end()) return false;
    // Taking the pointer and erasing the entry under one lock means that of two racing calls for
    // the same id only one closes the resource.
    resource = std::move(it->second);
    resources_.erase(it);
  }
  // Closed outside the lock: closing may wait on another thread (an HTTP transfer).
  resource->close();
  return true;
}

void ResourceTable::forget(std::uint64_t rid) {
  std::lock_guard lock(mutex_);
  resources_.erase(rid);
}

std::size_t ResourceTable::size() const {
  std::lock_guard lock(mutex_);
  return resources_.size();
}

}  // namespace gw::facilities

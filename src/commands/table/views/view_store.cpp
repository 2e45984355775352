/*
 * Keeps a short list of computed views behind one mutex and runs their builds on other threads. A
 * build puts an empty slot in the list before its thread starts, so later requests see the work
 * under way; the thread then fills that slot or removes it. The lock is not held while a builder
 * runs, so lookups go on meanwhile.
 */
#include "commands/table/views/view_store.h"

#include "core/logger.h"

#include <algorithm>

namespace gw::table::views {

namespace {
const log::Logger kLog("gridwren::commands::table::views");
}

ViewStore& ViewStore::shared() {
  static ViewStore store;
  return store;
}

// The lock ends with this body, before the members are destroyed, so builds being waited for can
// still take it to finish.
ViewStore::~ViewStore() {
  std::lock_guard lock(mutex_);
  for (auto& slot : slots_)
    if (slot.build_job) slot.build_job->cancel();
}

void ViewStore::drop_old_versions(const TableIdentity& id) {
  for (auto it = slots_.begin(); it != slots_.end();) {
    if (it->id.table == id.table && it->id.version != id.version) {
      if (it->build_job) it->build_job->cancel();
      it = slots_.erase(it);
    } else {
      ++it;
    }
  }
}

// Needs mutex_ held by the caller. Slots still building count towards the limit too.
void ViewStore::trim() {
  while (slots_.size() > kKept) {
    Slot& last = slots_.back();
    if (last.build_job) last.build_job->cancel();
    slots_.pop_back();
  }
}

std::shared_ptr<KeptView> ViewStore::find(const TableIdentity& id, const std::string& view) {
  std::lock_guard lock(mutex_);
  drop_old_versions(id);
  for (auto it = slots_.begin(); it != slots_.end(); ++it) {
    if (it->id.table != id.table || it->view != view) continue;
    slots_.splice(slots_.begin(), slots_, it);
    return slots_.front().kept;
  }
  return nullptr;
}

void ViewStore::build(const TableIdentity& id, const std::string& view, Builder builder) {
  auto job = std::make_shared<job::Job>();
  {
    std::lock_guard lock(mutex_);
    drop_old_versions(id);
    for (const auto& slot : slots_)
      if (slot.id.table == id.table && slot.view == view) return;
    slots_.push_front({id, view, nullptr, job});
    trim();
    ++running_;
  }
  const int started = threads_.run([this, id, view, job, builder = std::move(builder)] {
    // Declared before the lock below, so an unwanted view is destroyed after the lock is released.
    std::unique_ptr<KeptView> made;
    {
      // The build's own job: its engine links live while it runs, and
      // dropping the view (or the app closing) cancels it.
      job::Scope scope(*job);
      auto result = builder();
      if (result) {
        made = std::move(result).value();
      } else {
        kLog.info("[views] A view was not kept: " + result.error());
      }
    }
    std::lock_guard lock(mutex_);
    // Matched by job rather than by view: the slot may have been dropped and the same view queued
    // again under another job.
    for (auto it = slots_.begin(); it != slots_.end(); ++it) {
      if (it->build_job != job) continue;
      if (made && !job->cancelled()) {
        it->kept = std::shared_ptr<KeptView>(std::move(made));
        it->build_job.reset();
      } else {
        slots_.erase(it);
      }
      break;
    }
    --running_;
    built_.notify_all();
  });
  // The build never ran, so its slot is removed here; left in place it would turn away later
  // builds of this view.
  if (started != 0) {
    std::lock_guard lock(mutex_);
    slots_.remove_if([&](const Slot& s) { return s.build_job == job; });
    --running_;
  }
}

void ViewStore::wait_for_builds() {
  std::unique_lock lock(mutex_);
  built_.wait(lock, [this] { return running_ == 0; });
}

}  // namespace gw::table::views

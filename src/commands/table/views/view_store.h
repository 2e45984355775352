#pragma once
// Views computed once and kept: a sorted or filtered view's rows, in the
// view's order, as a table in the locked-down engine that computed them, so
// that any page of it is then a short read. Views are kept per table contents
// and view (a changed file drops every view of its old contents) and at most
// kKept at a time, the least recently used going first. A view is built on a
// thread of its own, after its first page was answered by a direct query.
#include "commands/table/common/job.h"
#include "commands/table/engine_process/job_threads.h"
#include "commands/table/views/table_source.h"
#include "core/outcome.h"

#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>

namespace gw::table::views {

// The name of the kept rows in the view's engine; its rowid is the row's place in the view.
inline constexpr const char* kViewRows = "gw_view_rows";

struct KeptView {
  std::unique_ptr<OpenTable> table;  // its engine holds kViewRows
  // The column of kViewRows holding each row's place in the view (its rowid
  // again): a page's filter on it skips every row group but the page's,
  // where a filter on rowid reads the rowid of every row.
  std::string position;
  std::uint64_t rows = 0;  // rows in the view
  std::uint64_t unfiltered_rows = 0;
  std::mutex mutex;  // one query at a time on the engine's connection
};

class ViewStore {
 public:
  static constexpr std::size_t kKept = 4;
  using Builder = std::function<Result<std::unique_ptr<KeptView>>()>;

  static ViewStore& shared();
  ViewStore() = default;
  // Cancels the builds still running and waits for them.
  ~ViewStore();
  ViewStore(const ViewStore&) = delete;
  ViewStore& operator=(const ViewStore&) = delete;

  // The kept view, or nullptr while it is missing or still being built. A
  // lookup with a newer version of the table drops every view of the old one.
  std::shared_ptr<KeptView> find(const TableIdentity& id, const std::string& view);
  // Builds the view on a thread of its own unless it is kept or being built.
  // A build that fails keeps nothing (the next page asks again).
  void build(const TableIdentity& id, const std::string& view, Builder builder);
  // Waits for the builds running now (for tests).
  void wait_for_builds();

 private:
  struct Slot {
    TableIdentity id;
    std::string view;
    std::shared_ptr<KeptView> kept;       // null while building
    std::shared_ptr<job::Job> build_job;  // set while building
  };
  void drop_old_versions(const TableIdentity& id);
  void trim();

  std::mutex mutex_;
  std::condition_variable built_;
  std::list<Slot> slots_;  // most recently used first
  int running_ = 0;
  JobThreads threads_;  // last: destroyed (and waited for) first
};

}  // namespace gw::table::views

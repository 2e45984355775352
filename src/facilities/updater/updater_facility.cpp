/*
 * Offers the updater to the front end as four commands. A check that finds a release puts a
 * PendingUpdate into the resource table and answers with its rid; download and install look the
 * update up again by that rid. The jobs go to the Worker's single thread and so run one after
 * another, while the shared stopping flag lets shutdown break off a download. PendingUpdate owns
 * the temporary folder, and an install is possible only after a download has recorded its file
 * there.
 */
#include "facilities/updater/updater_facility.h"

#include "core/logger.h"
#include "core/system_error.h"
#include "core/thread_pool.h"

#include <stdlib.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

namespace gw::facilities {

namespace fs = std::filesystem;

namespace {

const log::Logger kLog("gridwren::facilities::updater");

// An update offered by updater.check; holds the downloaded archive until it
// is installed or the handle is closed.
class PendingUpdate final : public Resource {
 public:
  explicit PendingUpdate(UpdateInfo info) : info_(std::move(info)) {}
  // The folder goes with the object even when nobody closed the handle; after an earlier close()
  // this does nothing.
  ~PendingUpdate() override { close(); }

  const UpdateInfo& info() const { return info_; }

  // Returns a copy made under the lock, so a close() on another thread cannot change the value
  // while the caller reads it. Empty until a download has been verified.
  std::optional<fs::path> downloaded() const {
    std::lock_guard lock(mutex_);
    return downloaded_;
  }
  // A fresh private folder for the archive.
  Result<fs::path> prepare_download() {
    std::lock_guard lock(mutex_);
    // A repeated download first drops the earlier folder and file, so an update has at most one
    // folder, and a failed second attempt leaves no old archive to install.
    discard_locked();
    std::error_code ec;
    std::string pattern = (fs::temp_directory_path(ec) / "gridwren-update-XXXXXX").string();
    // mkdtemp() writes the final name over the X's in place, so `pattern` holds the real folder
    // afterwards. The folder is open to the current user only.
    if (ec || ::mkdtemp(pattern.data()) == nullptr)
      return Result<fs::path>::failure("cannot create a folder for the download: " + system_error_text(errno));
    folder_ = pattern;
    return *folder_ / "release.archive";
  }
  void set_downloaded(const fs::path& file) {
    std::lock_guard lock(mutex_);
    downloaded_ = file;
  }
  void close() override {
    std::lock_guard lock(mutex_);
    discard_locked();
  }

 private:
  // The caller must hold mutex_. The methods that lock call this rather than close(), since
  // std::mutex cannot be locked twice by one thread.
  void discard_locked() {
    if (folder_) {
      std::error_code ec;
      fs::remove_all(*folder_, ec);
    }
    folder_.reset();
    downloaded_.reset();
  }

  UpdateInfo info_;
  mutable std::mutex mutex_;
  std::optional<fs::path> folder_;
  std::optional<fs::path> downloaded_;
};

struct RidArgs {
  std::uint64_t rid;
  static RidArgs decode(const ArgReader& r) { return {r.required<std::uint64_t>("rid")}; }
};

// The updater's one thread; owned by the commands, so it lives as long as the
// registry. When the host shuts down, a running download is stopped rather
// than waited for.
struct Worker {
  // Shared rather than a plain member because Context and the download callbacks hold it too,
  // without owning the Worker.
  std::shared_ptr<std::atomic<bool>> stopping = std::make_shared<std::atomic<bool>>(false);
  ThreadPool pool{1};
  ~Worker() { *stopping = true; }  // before `pool` joins
};

// Copied into each command's closure. `events` is not owned, so the emitter must live as long as
// those closures can run.
struct Context {
  std::shared_ptr<Updater> updater;
  std::shared_ptr<ResourceTable> resources;
  EventEmitter* events;
  std::shared_ptr<std::atomic<bool>> stopping;
};

Outcome download(const Context& c, PendingUpdate& update) {
  auto destination = update.prepare_download();
  if (!destination) return Outcome::failure(destination.error());
  DownloadProgress progress;
  progress.started = [events = c.events](std::optional<std::uint64_t> length) {
    events->emit(kUpdaterProgressEvent,
                 {{"event", "Started"}, {"data", {{"contentLength", length ? json(*length) : json(nullptr)}}}});
  };
  // Reports the value of each callback as it comes, without adding up a total here.
  progress.progress = [events = c.events](std::uint64_t chunk) {
    events->emit(kUpdaterProgressEvent, {{"event", "Progress"}, {"data", {{"chunkLength", chunk}}}});
  };
  progress.cancelled = [stopping = c.stopping] { return stopping->load(); };
  kLog.info("downloading update " + update.info().version);
  Outcome done = c.updater->download(update.info(), *destination, progress);
  if (!done.ok()) {
    // Updater::download() removes only the file; this removes the folder around it as well.
    update.close();
    return done;
  }
  // Makes the update installable, so it must come after the verified download and not before.
  update.set_downloaded(*destination);
  // Reported only once the signature has been verified.
  c.events->emit(kUpdaterProgressEvent, {{"event", "Finished"}});
  return Outcome::success();
}

Outcome install(const Context& c, PendingUpdate& update) {
  auto file = update.downloaded();
  if (!file) return Outcome::failure("the update has not been downloaded yet");
  Outcome done = c.updater->install(update.info(), *file);
  // After a failed install the archive stays, so another try needs no new download. After a
  // successful one it is gone, and a second install answers that nothing has been downloaded.
  if (done.ok()) update.close();
  return done;
}

template <class Args, class Body>
Command updater_op(std::string name, std::shared_ptr<Worker> worker, Body body) {
  Command c = async_command<Args>(std::move(name), [worker, body](const Args& a, const Caller&, Reply reply) {
    // The job does not capture `worker`: if it held the last reference, the pool would be
    // destroyed, and joined, on its own thread.
    worker->pool.submit([body, a, reply = std::move(reply)] { reply(body(a)); });
  });
  c.facility = true;
  return c;
}

}  // namespace

void register_updater_facility(CommandRegistry& registry, std::shared_ptr<Updater> updater,
                               std::shared_ptr<ResourceTable> resources, EventEmitter& events) {
  auto worker = std::make_shared<Worker>();
  Context c{std::move(updater), std::move(resources), &events, worker->stopping};

  auto pending = [c](std::uint64_t rid) { return c.resources->get<PendingUpdate>(rid); };
  auto unknown = [](std::uint64_t rid) { return Outcome::failure("no pending update with id " + std::to_string(rid)); };

  registry.add(updater_op<NoArgs>("updater.check", worker, [c](const NoArgs&) {
    auto found = c.updater->check();
    if (!found) {
      kLog.warn("update check failed: " + found.error());
      return Outcome::failure(found.error());
    }
    // Being up to date is a success with null, which keeps it apart from a check that failed.
    if (!found->has_value()) return Outcome::success(nullptr);
    const UpdateInfo& info = **found;
    // Each successful find adds a new entry: two checks give two rids, each with a download folder
    // of its own.
    const std::uint64_t rid = c.resources->add(std::make_shared<PendingUpdate>(info));
    return Outcome::success({{"rid", rid},
                             {"version", info.version},
                             {"currentVersion", info.current_version},
                             {"date", info.date.empty() ? json(nullptr) : json(info.date)},
                             {"body", info.body.empty() ? json(nullptr) : json(info.body)}});
  }));

  registry.add(updater_op<RidArgs>("updater.download", worker, [c, pending, unknown](const RidArgs& a) {
    auto update = pending(a.rid);
    return update ? download(c, *update) : unknown(a.rid);
  }));

  registry.add(updater_op<RidArgs>("updater.install", worker, [c, pending, unknown](const RidArgs& a) {
    auto update = pending(a.rid);
    return update ? install(c, *update) : unknown(a.rid);
  }));

  registry.add(updater_op<RidArgs>("updater.download_and_install", worker, [c, pending, unknown](const RidArgs& a) {
    auto update = pending(a.rid);
    if (!update) return unknown(a.rid);
    // Both steps run in one job, so no other updater command comes between them. A failed download
    // is returned as it is and nothing is installed.
    Outcome downloaded = download(c, *update);
    return downloaded.ok() ? install(c, *update) : downloaded;
  }));
}

}  // namespace gw::facilities

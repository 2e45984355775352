/*
 * Starts the table engine as a child process on a socket pair and turns each call into a run
 * message with its own id. call() opens an empty answer slot, sends the message and sleeps until
 * the slot is filled. One detached reader thread per engine fills the slots, passes on log lines
 * and progress, and tracks temporary files. When the stream ends, that thread reaps the process,
 * removes its files and puts an error in the slots still empty. Where both locks are held, the
 * client's mutex_ is taken before the generation's. The last part works out time limits from the
 * setting and the input sizes.
 */
#include "commands/table/engine_process/engine_client.h"

#include "commands/table/common/cache_dir.h"
#include "commands/table/common/file_kind.h"
#include "commands/table/common/os_error.h"
#include "commands/table/engine_process/channel.h"
#include "commands/table/engine_process/protocol.h"
#include "commands/table/engine_process/temp_journal.h"
#include "commands/table/engine_process/texts.h"
#include "core/folders.h"
#include "core/logger.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <thread>

extern char** environ;

namespace gw::table {

namespace {

const log::Logger kLog("gridwren::commands::table::engine_process");
using Clock = std::chrono::steady_clock;
// How long an engine may take to answer after a job was told to stop.
constexpr auto kStopGrace = std::chrono::seconds(5);

std::string self_executable() {
  std::error_code ec;
  auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string("/proc/self/exe") : p.string();
}

// Half of the physical memory, but at least 2048 MiB: a machine with 16384 MiB gives 8192. If the
// system does not tell its size, 8192 MiB is assumed, which gives 4096.
std::uint64_t default_memory_mb() {
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long page_size = ::sysconf(_SC_PAGESIZE);
  const std::uint64_t total_mb = pages > 0 && page_size > 0
                                     ? static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page_size) >> 20
                                     : 8192;
  return std::max<std::uint64_t>(2048, total_mb / 2);
}

std::string exit_cause(int status) {
  if (WIFSIGNALED(status)) {
    const int sig = WTERMSIG(status);
    const char* name = ::strsignal(sig);
    return "killed by signal " + std::to_string(sig) + (name != nullptr ? std::string(" (") + name + ")" : "");
  }
  if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
  return "ended";
}

// Re-emits one record the engine formatted as "[date][time][target][LEVEL] message".
void relay_log_line(const std::string& line) {
  // For "[d][t][x][WARN] m" the second "][" stands before the target, so this yields target x,
  // level WARN and message m. In a line without any "][" the first search gives npos, npos + 2
  // wraps to 1, and the second search finds nothing either. A line that does not fit the form is
  // logged whole as info.
  const auto target_start = line.find("][", line.find("][") + 2);
  const auto target_end = target_start == std::string::npos ? target_start : line.find("][", target_start + 2);
  const auto level_end = target_end == std::string::npos ? target_end : line.find("] ", target_end + 2);
  if (level_end == std::string::npos) {
    kLog.info(line);
    return;
  }
  const std::string target = line.substr(target_start + 2, target_end - target_start - 2);
  const std::string level = line.substr(target_end + 2, level_end - target_end - 2);
  const std::string message = line.substr(level_end + 2);
  // A level name not listed below stays Info.
  log::Level l = log::Level::Info;
  if (level == "ERROR")
    l = log::Level::Error;
  else if (level == "WARN")
    l = log::Level::Warn;
  else if (level == "DEBUG")
    l = log::Level::Debug;
  else if (level == "TRACE")
    l = log::Level::Trace;
  log::write(l, target, message);
}

// Private folders of engines whose process is gone (a crashed host leaves them).
void remove_abandoned_private_dirs(const std::filesystem::path& base) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(base, ec)) {
    const std::string name = entry.path().filename().string();
    const std::string prefix = "gridwren-engine-";
    if (name.rfind(prefix, 0) != 0) continue;
    // The number is the pid of the host that made the folder, as running_engine() names it; strtol
    // stops at the dash after it.
    const long pid = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
    // Signal 0 only tests whether the process exists. Any error other than ESRCH, such as EPERM
    // for another user's process, means it may be alive, so its folder stays. A name without a
    // positive number is removed too.
    if (pid <= 0 || (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)) {
      std::error_code ignored;
      std::filesystem::remove_all(entry.path(), ignored);
    }
  }
}

}  // namespace

// One engine process with the calls and files that belong to it. The reader thread and each
// waiting call share ownership, so it outlives its replacement in current_. pid, channel and
// private_dir are set before the reader starts and stay unchanged; mutex guards the members
// declared after it.
struct EngineClient::Generation {
  pid_t pid = -1;
  std::unique_ptr<engine_process::Channel> channel;
  std::string private_dir;

  std::mutex mutex;
  std::condition_variable changed;
  // A slot exists from the moment a call registers until that call collects its answer; an empty
  // optional means still waiting.
  std::map<std::uint64_t, std::optional<Outcome>> answers;
  std::map<std::uint64_t, ProgressHandler> progress;
  std::set<std::string> temps;
  // Set only after the process is reaped and its files are removed, so a waiter on it also waits
  // for the cleanup.
  bool ended = false;
  std::string ended_text;

  // Reads until the engine is gone, then cleans up after it.
  static void read(std::shared_ptr<Generation> g) {
    while (auto message = g->channel->receive()) {
      const std::string type = message->value("type", "");
      if (type == "log") {
        relay_log_line(message->value("line", ""));
      } else if (type == "temp" || type == "temp_done") {
        const std::string path = message->value("path", "");
        // Kept on disk too: a host killed now leaves the next start a list of what to remove.
        if (type == "temp")
          temp_journal::add(path);
        else
          temp_journal::remove(path);
        std::lock_guard lock(g->mutex);
        if (type == "temp")
          g->temps.insert(path);
        else
          g->temps.erase(path);
      } else if (type == "progress") {
        const std::uint64_t id = message->value("id", std::uint64_t{0});
        const auto* rows = message->contains("rows") ? &(*message)["rows"] : nullptr;
        // Progress without an unsigned row count is dropped; a missing or unusable total is passed
        // on as unknown.
        if (rows == nullptr || !rows->is_number_unsigned()) continue;
        std::optional<std::uint64_t> total;
        if (message->contains("total") && (*message)["total"].is_number_unsigned())
          total = (*message)["total"].get<std::uint64_t>();
        ProgressHandler handler;
        {
          // The handler is copied under the lock and run outside it, so it does not hold up calls
          // that need the mutex. Answers are stored by this same thread, so a handler has returned
          // before its call is answered.
          std::lock_guard lock(g->mutex);
          if (auto it = g->progress.find(id); it != g->progress.end()) handler = it->second;
        }
        if (handler) handler(rows->get<std::uint64_t>(), total);
      } else if (type == "answer") {
        const std::uint64_t id = message->value("id", std::uint64_t{0});
        // An answer with neither error nor value counts as success with a JSON null.
        Outcome o = message->contains("error")
                        ? Outcome::failure(message->value("error", ""))
                        : Outcome::success(message->contains("value") ? (*message)["value"] : json());
        std::lock_guard lock(g->mutex);
        // An id without a slot is ignored. All calls share one condition variable, so every waiter
        // is woken and checks its own slot.
        if (auto it = g->answers.find(id); it != g->answers.end()) it->second = std::move(o);
        g->changed.notify_all();
      }
    }
    // End of stream: make sure the process is gone before touching its files.
    ::kill(g->pid, SIGKILL);
    // An engine that died by itself keeps its own wait status in spite of the kill above, so the
    // cause names how it really ended.
    int status = 0;
    while (::waitpid(g->pid, &status, 0) < 0 && errno == EINTR) {
    }
    const std::string cause = exit_cause(status);
    // Its temporary files and private folder go before any call is answered,
    // so that an answer "nothing was changed" holds when it arrives.
    std::set<std::string> temps;
    {
      std::lock_guard lock(g->mutex);
      // Taking the whole set lets the files be deleted without holding the lock.
      temps.swap(g->temps);
    }
    for (const auto& path : temps) {
      ::unlink(path.c_str());
      // The journal entry goes after the file: a host killed between the two steps still has the
      // path on its list.
      temp_journal::remove(path);
    }
    std::error_code ec;
    std::filesystem::remove_all(g->private_dir, ec);
    {
      std::lock_guard lock(g->mutex);
      g->ended = true;
      g->ended_text = engine_ended_text(cause);
      // An answer that arrived before the end but was not yet collected is kept; only empty slots
      // get the error.
      for (auto& [id, answer] : g->answers)
        if (!answer) answer = Outcome::failure(g->ended_text);
      g->changed.notify_all();
    }
    kLog.info("[table_engine] Engine process " + std::to_string(g->pid) + " ended: " + cause);
  }
};

// The cancel function is copied and run after unlocking, because it writes to the socket and may
// block. stopped_ stays set, so a stop that comes before bind() is not lost.
void CallStop::stop() {
  std::function<void()> cancel;
  {
    std::lock_guard lock(mutex_);
    stopped_ = true;
    cancel = cancel_;
  }
  if (cancel) cancel();
}

bool CallStop::stopped() {
  std::lock_guard lock(mutex_);
  return stopped_;
}

// Storing the function and reading stopped_ happen under one lock. A concurrent stop() therefore
// either finds the function and runs it, or is noticed here.
void CallStop::bind(std::function<void()> cancel) {
  bool stop_now = false;
  {
    std::lock_guard lock(mutex_);
    cancel_ = cancel;
    stop_now = stopped_;
  }
  if (stop_now) cancel();
}

// A stop() that has already copied the function may still run it after this returns. The function
// holds just a weak pointer and an id, so it needs nothing from the finished call.
void CallStop::unbind() {
  std::lock_guard lock(mutex_);
  cancel_ = nullptr;
}

void EngineClient::configure(EngineOptions options) {
  std::lock_guard lock(mutex_);
  options_ = std::move(options);
}

// Returns the current engine, or starts another when there is none or it has ended. The caller
// must hold mutex_, since current_ and options_ are used without locking here. A failure after the
// folder is made removes it again and leaves current_ as it was.
Result<std::shared_ptr<EngineClient::Generation>> EngineClient::running_engine() {
  using R = Result<std::shared_ptr<Generation>>;
  if (current_) {
    std::lock_guard lock(current_->mutex);
    if (!current_->ended) return current_;
  }
  std::error_code ec;
  auto base = std::filesystem::temp_directory_path(ec);
  if (ec) base = "/tmp";
  // Runs once in the life of the host process, however many clients or engines it starts.
  static std::once_flag swept;
  std::call_once(swept, [&base] { remove_abandoned_private_dirs(base); });
  std::string dir = (base / ("gridwren-engine-" + std::to_string(::getpid()) + "-XXXXXX")).string();
  // mkdtemp writes the final name over the six X characters in dir, so dir is the real path from
  // here on.
  if (::mkdtemp(dir.data()) == nullptr) return R::failure("Task execution error: " + os_error_text(errno));

  int fds[2];
  // Close-on-exec keeps both ends out of other programs the host starts. A stray copy of the
  // engine's end would hold the stream open after the engine died, and the reader would not see
  // its end.
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) {
    const int e = errno;
    std::filesystem::remove_all(dir, ec);
    return R::failure("Task execution error: " + os_error_text(e));
  }
  int child_end = fds[1];
  if (child_end == engine_process::kChannelFd) {  // dup2 onto itself would keep close-on-exec
    // fds[1] is still open while it is duplicated, so the new number cannot be the same one.
    child_end = ::fcntl(fds[1], F_DUPFD_CLOEXEC, 10);
    ::close(fds[1]);
  }
  const std::string exe = options_.executable.empty() ? self_executable() : options_.executable;
  const std::string memory = std::to_string(options_.memory_mb != 0 ? options_.memory_mb : default_memory_mb());
  std::string engine_switch(engine_process::kEngineSwitch);
  // These pointers refer to the local strings above, which must live until posix_spawn has
  // returned.
  std::vector<char*> argv = {const_cast<char*>(exe.c_str()),
                             engine_switch.data(),
                             const_cast<char*>("--private-dir"),
                             dir.data(),
                             const_cast<char*>("--memory-mb"),
                             const_cast<char*>(memory.c_str()),
                             nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, child_end, engine_process::kChannelFd);
  // Standard output belongs to the host (headless answers are printed there).
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // Blocked and ignored signals are inherited across exec. The engine starts with nothing blocked
  // and default actions, whatever the calling thread had set.
  sigset_t none, all_default;
  sigemptyset(&none);
  sigfillset(&all_default);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all_default);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  // posix_spawn returns the error number itself, so the failure text is built from spawned and not
  // from errno. The host's copy of the child's end is closed on both outcomes, so that the stream
  // ends with the engine.
  const int spawned = ::posix_spawn(&pid, exe.c_str(), &actions, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  ::close(child_end);
  if (spawned != 0) {
    ::close(fds[0]);
    std::filesystem::remove_all(dir, ec);
    return R::failure("Task execution error: the table engine could not start: " + os_error_text(spawned));
  }
  auto g = std::make_shared<Generation>();
  g->pid = pid;
  g->channel = std::make_unique<engine_process::Channel>(fds[0]);
  g->private_dir = dir;
  // The thread holds its own reference, so the generation lives until the reader has finished
  // cleaning up, even without a client.
  std::thread(&Generation::read, g).detach();
  kLog.info("[table_engine] Started engine process " + std::to_string(pid) + " (memory ceiling " + memory + " MiB)");
  current_ = g;
  return g;
}

// Only registration runs under mutex_; sending and waiting do not, which lets calls from several
// threads run side by side. Without a time limit the wait has no bound except an answer, a stop or
// the engine's end.
Outcome EngineClient::call(const std::string& command, const json& args, const CallOptions& options) {
  const auto& time_limit = options.time_limit;
  std::shared_ptr<Generation> g;
  std::uint64_t id = 0;
  {
    std::lock_guard lock(mutex_);
    auto running = running_engine();
    if (!running) return Outcome::failure(running.error());
    g = running.value();
    id = next_id_++;
    std::lock_guard glock(g->mutex);
    // The slot must exist before the message is sent, or a quick answer would find no slot and be
    // dropped.
    g->answers[id] = std::nullopt;
    if (options.on_progress) g->progress[id] = options.on_progress;
  }
  json run = {{"type", "run"}, {"id", id}, {"command", command}, {"args", args}};
  // The folders follow the host's environment at the time of the call.
  if (auto data = folders::data_dir()) run["dataDir"] = data->string();
  if (auto cache = cache_dir()) run["cacheDir"] = cache->string();
  // The engine gets the plain limit, while the host waits longer, so normally the engine's own
  // answer about the limit arrives first.
  if (time_limit) run["timeLimitMs"] = static_cast<std::uint64_t>(time_limit->count());
  if (options.replace_confirmed) run["replaceConfirmed"] = true;
  // A failed send means the engine is gone; the reader then answers for it.
  g->channel->send(run);
  if (options.stop) {
    // Bound after the run message is sent, so a cancel cannot overtake the run it names. The weak
    // pointer keeps a stop object that outlives the call from holding on to an ended engine.
    std::weak_ptr<Generation> weak = g;
    options.stop->bind([weak, id] {
      if (auto engine = weak.lock()) engine->channel->send({{"type", "cancel"}, {"id", id}});
    });
  }

  std::unique_lock lock(g->mutex);
  auto answered = [&] { return g->answers[id].has_value(); };
  bool timed_out = false;
  if (time_limit) {
    // With a limit of 60 s the host waits 65 s, sends a cancel, waits 5 s more and kills the
    // engine at about 70 s.
    if (!g->changed.wait_until(lock, Clock::now() + *time_limit + kStopGrace, answered)) {
      // Sending may block, and the reader needs this mutex to store answers, so it is released
      // meanwhile.
      lock.unlock();
      g->channel->send({{"type", "cancel"}, {"id", id}});
      lock.lock();
      if (!g->changed.wait_until(lock, Clock::now() + kStopGrace, answered)) {
        // The job ignores the stop: end the engine, which answers every call in flight.
        timed_out = true;
        kLog.warn("[table_engine] Job " + std::to_string(id) + " did not stop at its time limit; ending the engine");
        ::kill(g->pid, SIGKILL);
      }
    }
  }
  // After a kill this waits for the reader to fill the slot, which it does only once the engine's
  // temporary files are removed.
  g->changed.wait(lock, answered);
  Outcome outcome = std::move(*g->answers[id]);
  g->answers.erase(id);
  g->progress.erase(id);
  lock.unlock();
  if (options.stop) options.stop->unbind();
  // The call that ran out of time gets the time limit text in place of what its slot held; other
  // calls in flight on that engine get the engine-ended error.
  if (timed_out) return Outcome::failure(time_limit_text(command, static_cast<std::uint64_t>(time_limit->count())));
  return outcome;
}

void EngineClient::end_engine() {
  std::shared_ptr<Generation> g;
  {
    // Only the pointer is taken under mutex_; holding it through the wait below would block other
    // calls from starting.
    std::lock_guard lock(mutex_);
    g = current_;
  }
  if (!g) return;
  ::kill(g->pid, SIGKILL);
  // Returns once the engine's calls are answered and its files removed.
  std::unique_lock lock(g->mutex);
  g->changed.wait(lock, [&] { return g->ended; });
}

std::optional<int> EngineClient::engine_pid() {
  std::lock_guard lock(mutex_);
  if (!current_) return std::nullopt;
  std::lock_guard glock(current_->mutex);
  // An ended engine stays in current_ until the next call replaces it, so its pid must not be
  // reported.
  if (current_->ended) return std::nullopt;
  return current_->pid;
}

std::chrono::milliseconds sql_time_limit() {
  if (const char* v = std::getenv("GRIDWREN_SQL_TIME_LIMIT_SECONDS")) {
    char* end = nullptr;
    const double seconds = std::strtod(v, &end);
    // "1.5" gives 1500 ms, and "30s" counts as 30 because trailing text is ignored. Text without a
    // number, zero, negative values and NaN fall through to 60 s. The upper bound also rejects
    // infinity and keeps the conversion to milliseconds in range.
    if (end != v && seconds > 0 && seconds < 1e7)
      return std::chrono::milliseconds(static_cast<std::int64_t>(seconds * 1000));
  }
  return std::chrono::seconds(60);
}

namespace {

// The bytes a command reads from files named by `key` (a path or a list of paths).
std::uintmax_t input_bytes(const json& args, const char* key) {
  auto found = args.is_object() ? args.find(key) : args.end();
  if (found == args.end()) return 0;
  std::uintmax_t total = 0;
  // An entry that is not a string, or a file whose size cannot be read, adds nothing, so the limit
  // merely gets no allowance for it.
  auto add = [&total](const json& path) {
    if (!path.is_string()) return;
    std::error_code ec;
    const auto size = std::filesystem::file_size(path.get<std::string>(), ec);
    if (!ec) total += size;
  };
  if (found->is_array())
    for (const auto& p : *found) add(p);
  else
    add(*found);
  return total;
}

std::chrono::milliseconds with_allowance(std::chrono::milliseconds limit, std::uintmax_t bytes,
                                         std::uintmax_t per_second) {
  // The division drops the remainder: 100 MiB at 8 MiB per second adds 12 s, and less than 8 MiB
  // adds nothing.
  return limit + std::chrono::seconds(static_cast<std::int64_t>(bytes / per_second));
}

// Bytes that earn one extra second, so the smaller figure is the more generous: 640 MiB adds 80 s
// at the parsing rate and 10 s at the scanning rate.
constexpr std::uintmax_t kParsePerSecond = 8u << 20;
constexpr std::uintmax_t kScanPerSecond = 64u << 20;

}  // namespace

std::chrono::milliseconds sql_time_limit_for(const json&) {
  // Every input is read in place by the query itself (or from its copy),
  // so nothing is read before the query that the limit must make room for.
  return sql_time_limit();
}

namespace {

// The first command over a sheet of a workbook converts the sheet into its
// columnar copy; sheets pack about ten times, so the conversion takes time in
// proportion to the unpacked sheet. Without this a sheet too large to convert
// within the plain limit could never be opened (a stopped job keeps no copy).
constexpr std::uintmax_t kWorkbookPerSecond = 1u << 20;

// The first of these keys that names an Excel file decides; a path of another kind is passed over.
// A 30 MiB workbook adds 30 s.
std::chrono::milliseconds workbook_allowance(const json& args) {
  if (!args.is_object()) return std::chrono::milliseconds(0);
  for (const char* key : {"filePath", "filepath", "inputPath"}) {
    auto found = args.find(key);
    if (found == args.end() || !found->is_string()) continue;
    const auto ext = extension_of(found->get<std::string>());
    if (ext && ext->kind == FileKind::Excel)
      return std::chrono::seconds(static_cast<std::int64_t>(input_bytes(args, key) / kWorkbookPerSecond));
  }
  return std::chrono::milliseconds(0);
}

// The order of the tests matters: get_table_data with a view must be caught by the first branch,
// or it would get the short limit meant for a plain page.
std::chrono::milliseconds plain_command_time_limit(const std::string& command, const json& args) {
  const auto limit = sql_time_limit();
  // A view of a table (sorted, filtered, searched, profiled or exported) reads
  // the whole table as a query does, with the same reading allowance.
  const bool has_view = args.is_object() && ((args.contains("view") && !args["view"].is_null()) ||
                                             (args.contains("csvData") && args["csvData"].is_string()));
  if (command == "find_in_table" || command == "profile_column" || command == "profile_table" ||
      command == "export_view" || (command == "get_table_data" && has_view)) {
    std::uintmax_t bytes = input_bytes(args, "filepath");
    // Table text sent within the arguments counts by its length, on top of the file's size.
    if (args.is_object() && args.contains("csvData") && args["csvData"].is_string())
      bytes += args["csvData"].get_ref<const std::string&>().size();
    return with_allowance(limit, bytes, kParsePerSecond);
  }
  if (command == "get_file_metadata" || command == "get_table_data") {
    // A quarter of the limit, raised to 5 s and then capped at the limit itself: 60 s gives 15 s,
    // 12 s gives 5 s, and 3 s stays 3 s.
    const auto short_limit = std::min<std::chrono::milliseconds>(
        limit, std::max<std::chrono::milliseconds>(std::chrono::seconds(5), limit / 4));
    // The two commands spell the path key differently, and a wrong key would count as zero bytes.
    // At a 60 s limit, a 640 MiB file gets 15 + 10 = 25 s.
    return with_allowance(short_limit, input_bytes(args, command == "get_table_data" ? "filepath" : "filePath"),
                          kScanPerSecond);
  }
  if (command == "execute_sql") return sql_time_limit_for(args);
  // A key that is absent counts as zero, so commands with one input and commands with a list share
  // this sum.
  std::uintmax_t bytes = input_bytes(args, "inputPath") + input_bytes(args, "inputPaths");
  if (args.is_object() && args.contains("csvData") && args["csvData"].is_string())
    bytes += args["csvData"].get_ref<const std::string&>().size();
  return with_allowance(limit, bytes, kParsePerSecond);
}

}  // namespace

// The workbook part is added whatever the command, execute_sql included. At a 60 s limit, a plain
// page of a 20 MiB workbook gets 15 + 0 + 20 = 35 s, and a query over it naming the file in one of
// those keys gets 80 s.
std::chrono::milliseconds command_time_limit(const std::string& command, const json& args) {
  return plain_command_time_limit(command, args) + workbook_allowance(args);
}

}  // namespace gw::table

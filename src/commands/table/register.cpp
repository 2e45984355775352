#include "commands/table/register.h"

#include "commands/table/command_list.h"
#include "commands/table/engine_process/engine_client.h"

#include <chrono>
#include <map>
#include <mutex>

namespace gw::table {

namespace {

// The calls in flight that the front end named, so that its Stop finds them.
class NamedCalls {
 public:
  std::shared_ptr<CallStop> add(const std::string& name) {
    auto stop = std::make_shared<CallStop>();
    std::lock_guard lock(mutex_);
    calls_.emplace(name, stop);
    return stop;
  }
  void remove(const std::string& name, const std::shared_ptr<CallStop>& stop) {
    std::lock_guard lock(mutex_);
    for (auto [it, end] = calls_.equal_range(name); it != end; ++it)
      if (it->second == stop) {
        calls_.erase(it);
        return;
      }
  }
  // How many calls were told to stop.
  std::size_t stop(const std::string& name) {
    std::vector<std::shared_ptr<CallStop>> found;
    {
      std::lock_guard lock(mutex_);
      for (auto [it, end] = calls_.equal_range(name); it != end; ++it) found.push_back(it->second);
    }
    for (auto& s : found) s->stop();
    return found.size();
  }

 private:
  std::mutex mutex_;
  std::multimap<std::string, std::shared_ptr<CallStop>> calls_;
};

struct Progress {
  EventEmitter* events = nullptr;
  NamedCalls calls;
};

// The front end's name for a call; it is the host's business, so it never reaches the engine.
std::optional<std::string> take_progress_id(json& args) {
  if (!args.is_object()) return std::nullopt;
  auto found = args.find("progressId");
  if (found == args.end()) return std::nullopt;
  std::optional<std::string> id;
  if (found->is_string() && !found->get_ref<const std::string&>().empty()) id = found->get<std::string>();
  args.erase(found);
  return id;
}

// A command whose work runs in the engine process; the host only waits for
// its answer, on the pool the engine runs the work on. Every command runs
// under its time limit (command_time_limit).
Command engine_command(std::string name, Execution execution, const std::shared_ptr<EngineClient>& engine,
                       std::shared_ptr<ConfirmedSaves> confirmed, std::shared_ptr<Progress> progress) {
  Command c;
  c.name = name;
  c.execution = execution;
  c.prepare = [name, engine, confirmed, progress](json args) -> std::variant<PreparedCall, std::string> {
    const auto progress_id = take_progress_id(args);
    return PreparedCall([name, engine, confirmed, progress, progress_id, args](const Caller&, Reply reply) {
      const auto started = std::chrono::steady_clock::now();
      CallOptions options;
      if (progress && progress_id) {
        options.on_progress = [events = progress->events, id = *progress_id](std::uint64_t rows,
                                                                             std::optional<std::uint64_t> total) {
          json event = {{"progressId", id}, {"rows", rows}};
          if (total) event["total"] = *total;
          events->emit("table-progress", event);
        };
        options.stop = progress->calls.add(*progress_id);
      }
      options.time_limit = command_time_limit(name, args);
      // The consent travels beside the arguments, never in them: the caller
      // cannot claim it, only the save dialog grants it.
      if ((name == "save_table" || name == "export_view") && confirmed && args.is_object() &&
          args.contains("outputPath") && args["outputPath"].is_string())
        options.replace_confirmed = confirmed->take(args["outputPath"].get<std::string>());
      Outcome outcome = engine->call(name, args, options);
      if (options.stop) progress->calls.remove(*progress_id, options.stop);
      // executionTime covers the whole command, the trip to the engine included.
      if (outcome.ok() && outcome.value().is_object() && outcome.value().contains("executionTime"))
        outcome.value()["executionTime"] =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
      reply(std::move(outcome));
    });
  };
  return c;
}

struct StopArgs {
  std::string progress_id;
  static StopArgs decode(const ArgReader& r) { return {r.required<std::string>("progressId")}; }
};

}  // namespace

void register_table_commands(CommandRegistry& registry, std::shared_ptr<EngineClient> engine,
                             std::shared_ptr<ConfirmedSaves> confirmed, EventEmitter* events) {
  std::shared_ptr<Progress> progress;
  if (events != nullptr) {
    progress = std::make_shared<Progress>();
    progress->events = events;
  }
  for (const auto& entry : kTableCommands)
    registry.add(engine_command(std::string(entry.name), entry.execution, engine, confirmed, progress));
  if (!progress) return;
  // Answers whether a call of that name was running; stopping one that just ended is no error.
  registry.add(
      sync_command<StopArgs>("stop_table_command", Execution::Worker, [progress](const StopArgs& a, const Caller&) {
        return Outcome::success({{"stopped", progress->calls.stop(a.progress_id) > 0}});
      }));
}

}  // namespace gw::table

#include "commands/table/register.h"

#include "commands/table/command_list.h"
#include "commands/table/engine_process/engine_client.h"

#include <chrono>

namespace gw::table {

namespace {

// A command whose work runs in the engine process; the host only waits for
// its answer, on the pool the engine runs the work on. Every command runs
// under its time limit (command_time_limit).
Command engine_command(std::string name, Execution execution, const std::shared_ptr<EngineClient>& engine,
                       std::shared_ptr<ConfirmedSaves> confirmed) {
  Command c;
  c.name = name;
  c.execution = execution;
  c.prepare = [name, engine, confirmed](const json& args) -> std::variant<PreparedCall, std::string> {
    return PreparedCall([name, engine, confirmed, args](const Caller&, Reply reply) {
      const auto started = std::chrono::steady_clock::now();
      CallOptions options;
      options.time_limit = command_time_limit(name, args);
      // The consent travels beside the arguments, never in them: the caller
      // cannot claim it, only the save dialog grants it.
      if ((name == "save_table" || name == "export_view") && confirmed && args.is_object() &&
          args.contains("outputPath") && args["outputPath"].is_string())
        options.replace_confirmed = confirmed->take(args["outputPath"].get<std::string>());
      Outcome outcome = engine->call(name, args, options);
      // executionTime covers the whole command, the trip to the engine included.
      if (outcome.ok() && outcome.value().is_object() && outcome.value().contains("executionTime"))
        outcome.value()["executionTime"] =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
      reply(std::move(outcome));
    });
  };
  return c;
}

}  // namespace

void register_table_commands(CommandRegistry& registry, std::shared_ptr<EngineClient> engine,
                             std::shared_ptr<ConfirmedSaves> confirmed) {
  for (const auto& entry : kTableCommands)
    registry.add(engine_command(std::string(entry.name), entry.execution, engine, confirmed));
}

}  // namespace gw::table

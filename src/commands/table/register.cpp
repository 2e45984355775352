#include "commands/table/register.h"

#include "commands/table/engine_process/engine_client.h"

#include <chrono>

namespace gw::table {

namespace {

// A command whose work runs in the engine process; the host only waits for
// its answer, on the same pool the work ran on before.
Command engine_command(std::string name, Execution execution, bool time_limited) {
  Command c;
  c.name = name;
  c.execution = execution;
  c.prepare = [name, time_limited](const json& args) -> std::variant<PreparedCall, std::string> {
    return PreparedCall([name, time_limited, args](const Caller&, Reply reply) {
      const auto started = std::chrono::steady_clock::now();
      Outcome outcome = EngineClient::shared().call(
          name, args, time_limited ? std::optional(sql_time_limit_for(args)) : std::nullopt);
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

void register_table_commands(CommandRegistry& registry) {
  registry.add(engine_command("get_file_metadata", Execution::Blocking, false));
  // A page is a short read: it waits on the command's own worker task.
  registry.add(engine_command("get_table_data", Execution::Worker, false));
  registry.add(engine_command("execute_sql", Execution::Blocking, true));
  registry.add(engine_command("split_table", Execution::Blocking, false));
  registry.add(engine_command("join_files", Execution::Blocking, false));
  registry.add(engine_command("save_table", Execution::Blocking, false));
  registry.add(engine_command("convert_json_to_jsonl", Execution::Blocking, false));
}

}  // namespace gw::table

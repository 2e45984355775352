// The host and the engine process register the same table commands, each run
// the same way, so a call the host forwards always finds its body.
#include "commands/table/command_list.h"
#include "commands/table/engine_process/engine_client.h"
#include "commands/table/engine_process/local_commands.h"
#include "commands/table/register.h"
#include "core/command_registry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace gw::table {
namespace {

std::vector<std::string> sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

TEST(TableCommandList, HostAndEngineRegisterEveryListedCommandAlike) {
  CommandRegistry host;
  register_table_commands(host, std::make_shared<EngineClient>());
  CommandRegistry engine;
  register_local_table_commands(engine);

  std::vector<std::string> listed;
  for (const auto& entry : kTableCommands) listed.emplace_back(entry.name);
  EXPECT_EQ(sorted(host.names()), sorted(listed));
  EXPECT_EQ(sorted(engine.names()), sorted(listed));
  for (const auto& entry : kTableCommands) {
    const std::string name(entry.name);
    const Command* forwarded = host.find(name);
    const Command* body = engine.find(name);
    ASSERT_NE(forwarded, nullptr) << name;
    ASSERT_NE(body, nullptr) << name;
    EXPECT_EQ(forwarded->execution, entry.execution) << name;
    EXPECT_EQ(body->execution, entry.execution) << name;
  }
  EXPECT_EQ(host.find("get_table_data")->execution, Execution::Worker);
}

}  // namespace
}  // namespace gw::table

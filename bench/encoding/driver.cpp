// Runs convert_file_to_utf8 through the encoding library's own command table,
// the way the host's headless entry does, for benchmarks on machines where the
// host binary does not carry the command yet.
//   encoding_bench_driver '<json args>'
#include "commands/table/encoding/register.h"
#include "core/command_registry.h"

#include <iostream>
#include <optional>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: " << argv[0] << " '<json args>'" << std::endl;
    return 2;
  }
  gw::CommandRegistry registry;
  gw::table::register_encoding_commands(registry);
  const gw::json args = gw::json::parse(argv[1], nullptr, false);
  if (args.is_discarded()) {
    std::cerr << "invalid JSON arguments" << std::endl;
    return 2;
  }
  auto prepared = registry.find("convert_file_to_utf8")->prepare(args);
  if (auto* err = std::get_if<std::string>(&prepared)) {
    std::cerr << *err << std::endl;
    return 1;
  }
  std::optional<gw::Outcome> answer;
  std::get<gw::PreparedCall>(prepared)(gw::Caller{"bench", true}, [&](gw::Outcome o) { answer = std::move(o); });
  if (!answer->ok()) {
    std::cerr << answer->error() << std::endl;
    return 1;
  }
  std::cout << answer->value().dump() << std::endl;
  return 0;
}

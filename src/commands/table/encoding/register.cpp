#include "commands/table/encoding/register.h"

#include "commands/table/encoding/commands.h"

namespace gw::table {

void register_encoding_commands(CommandRegistry& registry) {
  using namespace encoding;
  // Both read files, so both run on the blocking pool: detection reads at
  // most one block, conversion streams the whole file.
  registry.add(sync_command<CheckFileEncodingArgs>(
      "check_file_encoding", Execution::Blocking,
      [](const CheckFileEncodingArgs& args, const Caller&) { return check_file_encoding(args); }));
  registry.add(sync_command<ConvertFileToUtf8Args>(
      "convert_file_to_utf8", Execution::Blocking,
      [](const ConvertFileToUtf8Args& args, const Caller&) { return convert_file_to_utf8(args); }));
}

}  // namespace gw::table

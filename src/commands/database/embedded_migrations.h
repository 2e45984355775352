#pragma once
// The migration scripts as they were in migrations/ when the app was built.
#include <string_view>
#include <vector>

namespace gw::database {

struct EmbeddedScript {
  std::string_view file_name;  // "0004_add_output_path_to_transactions.sql"
  std::string_view sql;
};

// Sorted by file name, so in version order.
const std::vector<EmbeddedScript>& embedded_migration_scripts();

}  // namespace gw::database

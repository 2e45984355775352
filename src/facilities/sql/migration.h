#pragma once
// One schema step shipped with the app.
#include <cstdint>
#include <string>

namespace gw::sql {

enum class MigrationKind { Up, Down };

struct Migration {
  std::int64_t version = 0;
  std::string description;
  std::string sql;
  MigrationKind kind = MigrationKind::Up;
};

}  // namespace gw::sql

#pragma once
// The table of host commands and facility operations, matched by exact name.
#include "core/command.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace gw {

class CommandRegistry {
 public:
  // A second command of the same name is a programming error and throws.
  void add(Command command);
  const Command* find(std::string_view name) const;
  std::vector<std::string> names() const;

 private:
  std::map<std::string, Command, std::less<>> commands_;
};

}  // namespace gw

#pragma once
// A file of the source tree shipped inside the binary (see cmake/EmbedFiles.cmake).
#include <string_view>
#include <vector>

namespace gw {

struct EmbeddedFile {
  std::string_view name;  // the file name, "0004_add_output_path_to_transactions.sql"
  std::string_view text;  // its bytes, exactly as in the tree
};

}  // namespace gw

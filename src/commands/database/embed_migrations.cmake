# Writes a C++ source holding every migrations/NNNN_<description>.sql file as
# bytes, so the scripts ship inside the binary exactly as they are in the tree.
# Run as: cmake -DOUTPUT=<file.cpp> -DINPUTS=<a.sql;b.sql;...> -P embed_migrations.cmake
set(body "")
set(entries "")
set(index 0)
foreach(input ${INPUTS})
  get_filename_component(name ${input} NAME)
  file(READ ${input} hex HEX)
  string(LENGTH "${hex}" hex_length)
  math(EXPR size "${hex_length} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(APPEND body "const unsigned char kScript${index}[] = {${bytes} 0x00};\n")
  string(APPEND entries "    {\"${name}\", std::string_view(reinterpret_cast<const char*>(kScript${index}), ${size})},\n")
  math(EXPR index "${index} + 1")
endforeach()
file(WRITE ${OUTPUT}.tmp
"// Generated from src/commands/database/migrations/*.sql at build time; do not edit.
#include \"commands/database/embedded_migrations.h\"

namespace gw::database {
namespace {
${body}}  // namespace

const std::vector<EmbeddedScript>& embedded_migration_scripts() {
  static const std::vector<EmbeddedScript> scripts = {
${entries}  };
  return scripts;
}

}  // namespace gw::database
")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)

# Files kept in the tree as they are (SQL migrations, page scripts) and shipped
# inside the binary as bytes. Included by a CMakeLists, it defines
#
#   gw_embed_files(<out_var> FUNCTION <qualified name> FILES <paths...> [COMMENT <text>])
#
# which generates a C++ source defining `const std::vector<gw::EmbeddedFile>& <name>()`
# (declared by the caller, sorted by file name) and sets <out_var> to that source.
# Run with -P, the same file writes the source (its arguments come as -D values).
if(CMAKE_SCRIPT_MODE_FILE)
  set(body "")
  set(entries "")
  set(index 0)
  foreach(input ${INPUTS})
    get_filename_component(name ${input} NAME)
    file(READ ${input} hex HEX)
    string(LENGTH "${hex}" hex_length)
    math(EXPR size "${hex_length} / 2")
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
    string(APPEND body "const unsigned char kFile${index}[] = {${bytes} 0x00};\n")
    string(APPEND entries
           "      {\"${name}\", std::string_view(reinterpret_cast<const char*>(kFile${index}), ${size})},\n")
    math(EXPR index "${index} + 1")
  endforeach()
  string(REGEX REPLACE "::[^:]*$" "" namespace "${FUNCTION}")
  string(REGEX REPLACE "^.*::" "" function "${FUNCTION}")
  file(WRITE ${OUTPUT}.tmp
"// Generated at build time from ${SOURCES_NAMED}; do not edit.
#include \"core/embedded_file.h\"

namespace ${namespace} {
namespace {
${body}}  // namespace

const std::vector<gw::EmbeddedFile>& ${function}() {
  static const std::vector<gw::EmbeddedFile> files = {
${entries}  };
  return files;
}

}  // namespace ${namespace}
")
  file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
  file(REMOVE ${OUTPUT}.tmp)
  return()
endif()

function(gw_embed_files out_var)
  cmake_parse_arguments(E "" "FUNCTION;COMMENT" "FILES" ${ARGN})
  list(SORT E_FILES)
  string(REGEX REPLACE "^.*::" "" stem "${E_FUNCTION}")
  set(output ${CMAKE_CURRENT_BINARY_DIR}/${stem}.cpp)
  file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${output} "-DINPUTS=${E_FILES}" -DFUNCTION=${E_FUNCTION}
            -DSOURCES_NAMED=${folder} -P ${CMAKE_SOURCE_DIR}/cmake/EmbedFiles.cmake
    DEPENDS ${E_FILES} ${CMAKE_SOURCE_DIR}/cmake/EmbedFiles.cmake
    COMMENT "${E_COMMENT}"
    VERBATIM)
  set(${out_var} ${output} PARENT_SCOPE)
endfunction()

# Writes a C++ source holding every scripts/*.js file as bytes, so the page
# scripts ship inside the binary exactly as they are in the tree.
# Run as: cmake -DOUTPUT=<file.cpp> -DINPUTS=<a.js;b.js;...> -P embed_page_scripts.cmake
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
  string(APPEND entries "      {\"${name}\", std::string_view(reinterpret_cast<const char*>(kScript${index}), ${size})},\n")
  math(EXPR index "${index} + 1")
endforeach()
file(WRITE ${OUTPUT}.tmp
"// Generated from src/commands/webview/scripts/*.js at build time; do not edit.
#include \"commands/webview/page_script_sources.h\"

#include <map>

namespace gw::webview {
namespace {
${body}}  // namespace

std::string_view page_script_source(std::string_view file_name) {
  static const std::map<std::string_view, std::string_view> sources = {
${entries}  };
  auto it = sources.find(file_name);
  return it == sources.end() ? std::string_view() : it->second;
}

}  // namespace gw::webview
")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)

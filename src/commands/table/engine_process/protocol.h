#pragma once
// The messages between the host and its table engine process (see
// docs/engine-process.md). Every message is one JSON object with a "type".
//
// host → engine
//   {"type":"run","id":N,"command":name,"args":{…},"dataDir":s,"cacheDir":s,"timeLimitMs":n|null,
//    "replaceConfirmed":b}   b: the user confirmed replacing the output path in a save dialog
//   {"type":"cancel","id":N}
// engine → host
//   {"type":"answer","id":N,"value":v} or {"type":"answer","id":N,"error":s}
//   {"type":"log","line":s}          one formatted log record
//   {"type":"temp","path":s}          a temporary file is about to be created
//   {"type":"temp_done","path":s}     that file was renamed into place or removed
//   {"type":"progress","id":N,"rows":n,"total":m}   job N's long step is at row n of m
//                                     ("total" only when known); a few a second at most
#include <string_view>

namespace gw::table::engine_process {

// The command-line switch that starts the binary as the table engine.
inline constexpr std::string_view kEngineSwitch = "--table-engine";
// The engine process finds its end of the socket at this descriptor.
inline constexpr int kChannelFd = 3;

}  // namespace gw::table::engine_process

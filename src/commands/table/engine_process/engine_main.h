#pragma once
// The table engine process: `<binary> --table-engine --private-dir <dir>
// --memory-mb <n>` serves table commands from the host over the socket it
// inherits at descriptor 3, until the host closes it.
namespace gw::table {

int run_engine_process(int argc, char** argv);

}  // namespace gw::table

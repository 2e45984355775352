// The table engine process for the tests: the test binaries are not the app,
// so the host side of the tests starts this one instead.
#include "commands/table/engine_process/engine_main.h"

int main(int argc, char** argv) { return gw::table::run_engine_process(argc, argv); }

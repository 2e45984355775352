#pragma once
// `gridwren --invoke <command> '<json>'`: runs one command that needs no window
// through the same registry and argument decoding as the front end's calls.
#include "core/dispatcher.h"

#include <string_view>

namespace gw {

// Prints the JSON result to standard output and answers 0, or prints the error
// text to standard error and answers 1 (2 when the arguments are not JSON).
int run_headless_invoke(const Dispatcher& dispatcher, std::string_view command, std::string_view args_json);

}  // namespace gw

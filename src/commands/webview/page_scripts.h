#pragma once
// The scripts the host runs inside browser views (JavaScript files in
// scripts/). Each one reports back by calling the host command
// `store_eval_result` through the page bridge with the key it was built for.
#include "commands/webview/wait_strategy.h"

#include <functional>
#include <string>
#include <string_view>

namespace gw::webview {

// Turns a JavaScript object expression ({key: ..., result: ...}) into the
// page-side call of `store_eval_result` (the bridge belongs to the platform).
using StoreCall = std::function<std::string(std::string_view args_expression)>;

// A single-quoted JavaScript string literal holding `text` exactly: quotes,
// backslashes, line breaks and other control characters cannot end it early.
std::string js_string_literal(std::string_view text);

// Runs the caller's expression, settles it when it is a promise, and stores
// {success, value} or {success: false, error} under the key.
std::string evaluate_script(std::string_view user_expression, std::string_view key, const StoreCall& store);

// Stores {success: true} once the page reaches the strategy's stage.
std::string wait_script(WaitStrategy strategy, std::string_view key, const StoreCall& store);

// Stores {success: true, value: {html, text, title, url}} read from the page.
std::string content_script(std::string_view key, const StoreCall& store);

}  // namespace gw::webview

#pragma once
// The scripts the host runs inside browser views (JavaScript files in
// scripts/). Each builder answers the body of an async function: it calls the
// script file's function with a `report` that resolves the function's promise
// with the report's text, which WebKit hands back as the script's value.
#include "commands/webview/wait_strategy.h"

#include <string>
#include <string_view>

namespace gw::webview {

// A single-quoted JavaScript string literal holding `text` exactly: quotes,
// backslashes, line breaks and other control characters cannot end it early.
std::string js_string_literal(std::string_view text);

// Runs the caller's expression, settles it when it is a promise, and reports
// {success, value} or {success: false, error}.
std::string evaluate_script(std::string_view user_expression);

// Reports {success: true} once the page reaches the strategy's stage.
std::string wait_script(WaitStrategy strategy);

// Reports {success: true, value: {html, text, title, url}} read from the page.
std::string content_script();

}  // namespace gw::webview

#pragma once
// What every browser-view command reaches: the live views, the registry and
// how long waits may take.
#include "commands/webview/page_scripts.h"
#include "commands/webview/webview_registry.h"
#include "core/logger.h"
#include "platform/browser_views.h"

#include <chrono>
#include <functional>
#include <utility>

namespace gw::webview {

inline const log::Logger kLog("gridwren::commands::webview");

// The page script budget: the setting GRIDWREN_PAGE_SCRIPT_TIMEOUT_MS when it
// holds a whole number of milliseconds from 1 to 600000, else 60 s (a bad value
// is logged and ignored).
std::chrono::milliseconds page_script_budget_setting();

// How long a command waits for the page. A script's value ends its wait at
// once, so these bound only pages that are slow or never answer.
struct WaitLimits {
  // `evaluate` and `get_content`: long enough for a script that reads or
  // extracts a page of several megabytes (docs/browser-views.md has the figures).
  std::chrono::milliseconds page_script{page_script_budget_setting()};
  // A navigation, from its start until its page reaches the chosen stage.
  std::chrono::milliseconds navigation{std::chrono::seconds(30)};
  // Past either limit, how long a page has to answer a trivial script before
  // its view counts as stuck in a loop and is restarted.
  std::chrono::milliseconds stuck_probe{std::chrono::seconds(2)};

  static constexpr std::chrono::milliseconds kDefaultPageScriptBudget{std::chrono::seconds(60)};
  static constexpr const char* kPageScriptBudgetVariable = "GRIDWREN_PAGE_SCRIPT_TIMEOUT_MS";

  // The same as WaitLimits{}, spelled out where the app is wired.
  static WaitLimits from_environment() { return WaitLimits{}; }
};

struct WebviewServices {
  platform::BrowserViews& views;
  WebviewRegistry& registry;
  WaitLimits limits;
  // Runs work that must not hold up the main thread (reading and compacting a
  // page of megabytes); where unset, as over fake views in tests, it runs at once.
  std::function<void(std::function<void()>)> off_main;

  void run_off_main(std::function<void()> job) const {
    if (off_main) {
      off_main(std::move(job));
    } else {
      job();
    }
  }
};

}  // namespace gw::webview

#pragma once
// What every browser-view command reaches: the live views, the registry, the
// result store and the polling limits.
#include "commands/webview/eval_result_store.h"
#include "commands/webview/page_scripts.h"
#include "commands/webview/webview_registry.h"
#include "facilities/log/logger.h"
#include "platform/browser_views.h"

#include <chrono>

namespace gw::webview {

inline const log::Logger kLog("gridwren::commands::webview");

struct PollLimits {
  int attempts;
  std::chrono::milliseconds pause;
};

struct PollSettings {
  PollLimits evaluate{20, std::chrono::milliseconds(25)};
  PollLimits content{20, std::chrono::milliseconds(25)};
  PollLimits navigation{300, std::chrono::milliseconds(100)};
};

struct WebviewServices {
  platform::BrowserViews& views;
  WebviewRegistry& registry;
  EvalResultStore& results;
  PollSettings limits;

  // The page-side call of `store_eval_result` that page scripts use.
  StoreCall store_call() const;
};

}  // namespace gw::webview

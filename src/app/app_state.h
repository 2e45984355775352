#pragma once
// The host's shared state that commands reach beyond what Host holds: the
// file-system scope, the browser-view registry and the script result store.
// One object, owned by main for the life of the process; nothing is global.
#include "commands/webview/eval_result_store.h"
#include "commands/webview/webview_registry.h"
#include "facilities/fs/fs_scope.h"

namespace gw {

struct AppState {
  facilities::FsScope fs_scope;  // the data folder, plus what the user picks in dialogs
  webview::WebviewRegistry webviews;
  webview::EvalResultStore eval_results;
};

}  // namespace gw

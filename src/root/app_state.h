#pragma once
// The host's shared state that commands reach beyond what Host holds: the
// file-system scope, the browser-view registry, the SQL facility (which the
// start-up opens the app database with before any command runs) and, in test
// runs only, the dialog answer queue.
// One object, owned by main for the life of the process; nothing is global.
#include "commands/webview/webview_registry.h"
#include "facilities/dialog/dialog_answers.h"
#include "facilities/fs/fs_scope.h"
#include "facilities/sql/sql_facility.h"

#include <memory>

namespace gw {

struct AppState {
  facilities::FsScope fs_scope;  // the data folder, plus what the user picks in dialogs
  webview::WebviewRegistry webviews;
  sql::SqlFacility sql;
  // Set by the start-up code from the process environment alone (test runs);
  // null in every normal start.
  std::shared_ptr<facilities::DialogAnswers> dialog_answers;
};

}  // namespace gw

#include "root/command_table.h"

#include "commands/database/register.h"
#include "commands/database_remote/register.h"
#include "commands/table/encoding/register.h"
#include "commands/table/engine_process/engine_client.h"
#include "commands/table/register.h"
#include "commands/webview/webview_commands.h"
#include "facilities/clipboard/clipboard_facility.h"
#include "facilities/dialog/dialog_facility.h"
#include "facilities/event/event_facility.h"
#include "facilities/info/info_facility.h"
#include "facilities/opener/opener_facility.h"
#include "facilities/secrets/secret_store.h"
#include "facilities/window/window_facility.h"
#include "root/desktop_requests.h"
#include "root/endpoints.h"
#include "root/file_drop_relay.h"
#include "root/system_facilities.h"

namespace gw {

namespace {

// deep_link.get_current: the links of the app's scheme the app was started with.
void register_deep_link_facility(CommandRegistry& registry, std::function<std::vector<std::string>()> start_links) {
  registry.add(facility_command<NoArgs>(
      "deep_link.get_current", Execution::Inline,
      [start_links](const NoArgs&, const Caller&) {
        auto links = start_links();
        return links.empty() ? Outcome::success(nullptr) : Outcome::success(links);
      },
      WindowOnly::Yes));
}

}  // namespace

void register_commands(Host& host, AppState& state, const platform::DesktopServices& desktop) {
  CommandRegistry& r = host.registry();
  facilities::register_info_facility(r);
  facilities::register_event_facility(r, host.events());
  register_opened_files_commands(r, host.opened_files());
  facilities::register_opener_facility(r, desktop.launcher);
  // A path chosen in the save dialog is the one existing file save_table may replace.
  auto confirmed_saves = std::make_shared<table::ConfirmedSaves>();
  // The engine process starts on the first table command, from this same binary;
  // a long conversion's progress reaches the front end as events.
  table::register_table_commands(r, std::make_shared<table::EngineClient>(), confirmed_saves, &host.events());
  table::register_encoding_commands(r);
  database::register_database_commands(r, state.sql);
  // The keyring holds the provider keys and the database passwords alike.
  auto secrets = std::make_shared<facilities::SecretServiceStore>();
  remote::register_remote_database_commands(r, secrets, host.events());

  SystemFacilityParts parts;
  parts.secrets = secrets;
  parts.user_folders = desktop.user_folders;
  // Ollama runs on this machine at whatever port the user chose.
  parts.http = std::make_shared<facilities::HttpClient>(
      facilities::UrlAllowList::for_service(host.endpoints().service_url, host_routed_model_bases(host.endpoints()))
          .admit_loopback_on_any_port());
  register_system_facilities(r, host.events(), state.fs_scope, std::move(parts));

  webview::register_webview_commands(
      r, std::make_shared<webview::WebviewServices>(
             webview::WebviewServices{desktop.views, state.webviews, webview::WaitLimits::from_environment(),
                                      [&host](std::function<void()> job) { host.workers().submit(std::move(job)); }}));
  facilities::register_window_facility(r, desktop.window);
  // What the user picks in a dialog or drops on the window, the file facility may then reach.
  auto admit_chosen = [&state](const std::string& path, bool is_directory) {
    if (is_directory)
      state.fs_scope.allow_picked_directory(path);
    else
      state.fs_scope.allow_picked(path);
  };
  facilities::register_dialog_facility(r, desktop.dialogs, admit_chosen, state.dialog_answers,
                                       [confirmed_saves](const std::string& path) { confirmed_saves->confirm(path); });
  facilities::register_clipboard_facility(r, desktop.clipboard);
  register_deep_link_facility(r, desktop.start_links);
  desktop.drops.set_handler([relay = std::make_shared<FileDropRelay>(host.events(), admit_chosen)](
                                const platform::FileDrop& drop) { (*relay)(drop); });
}

}  // namespace gw

/*
 * Gathers the desktop's settings from the host: values computed once from the endpoints, and
 * callbacks that pass incoming requests to the handlers with the host's events and, for files, its
 * opened-file list.
 */
#include "root/desktop_config.h"

#include "core/logger.h"
#include "root/content_security_policy.h"
#include "root/desktop_requests.h"
#include "root/front_end_config.h"

#include <iostream>

namespace gw {

namespace {
const log::Logger kLog("gridwren::desktop");
}  // namespace

// The callbacks hold the host by reference, so it must outlive the returned configuration. The
// script and the policy are fixed here; later endpoint changes would not reach them.
platform::DesktopConfig desktop_config(Host& host) {
  return platform::DesktopConfig{
      .dispatcher = host.dispatcher(),
      .events = host.events(),
      .document_start_script = front_end_config_script(host.endpoints()),
      .content_security_policy =
          main_view_content_security_policy(host.endpoints(), [](const std::string& message) { kLog.error(message); }),
      .open_files =
          [&host](const std::vector<std::string>& urls) {
            handle_open_request(urls, host.opened_files(), host.events());
          },
      .deep_links =
          [&host](const std::vector<std::string>& links) { handle_deep_links(links, host.events(), std::cout); },
      .second_launch = [&host](const std::vector<std::string>& args,
                               const std::string& cwd) { handle_second_launch(args, cwd, host.events(), std::cout); },
  };
}

}  // namespace gw

// The HTTP allow-list's loopback admission: any port on this machine's
// loopback names, and nothing that merely looks like them.
#include "facilities/http/url_allow_list.h"

#include <gtest/gtest.h>

namespace gw::facilities {
namespace {

// Checks URLs against a list made for one service, then widened to loopback. The scheme and host
// decide and the port does not, while the service's own entry keeps working beside the new ones.
// The second test leaves out the widening and expects a refusal.
TEST(LoopbackAllowList, AdmitsLoopbackNamesOnAnyPortAndNothingThatOnlyLooksLikeThem) {
  auto list = UrlAllowList::for_service("https://service.example/").admit_loopback_on_any_port();
  struct Case {
    const char* url;
    bool allowed;
  };
  const std::vector<Case> cases = {
      {"http://127.0.0.1:4567/ollama/v1/chat/completions", true},
      {"http://localhost:11434/api/tags", true},
      {"http://LOCALHOST:8080/v1/models", true},
      {"http://[::1]:11434/v1/chat/completions", true},
      {"https://127.0.0.1:9443/v1", true},
      {"https://service.example/api/x", true},  // the service is still listed
      {"http://127.0.0.2:11434/v1", false},
      {"http://localhost.evil.test:11434/v1", false},
      {"http://127.0.0.1@evil.test:11434/v1", false},
      {"http://evil.test/?http://127.0.0.1:11434/", false},
      {"http://192.168.1.5:11434/v1", false},
      {"ftp://127.0.0.1:21/", false},
  };
  for (const auto& c : cases) EXPECT_EQ(list.check(c.url).ok(), c.allowed) << c.url;
}

TEST(LoopbackAllowList, IsOffUnlessAsked) {
  auto list = UrlAllowList::for_service("https://service.example/");
  // The refusal repeats the whole URL, so the text must match exactly.
  EXPECT_EQ(list.check("http://127.0.0.1:4567/ollama/v1/chat/completions").error(),
            "url not allowed on the configured scope: http://127.0.0.1:4567/ollama/v1/chat/completions");
}

}  // namespace
}  // namespace gw::facilities

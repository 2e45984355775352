#include "commands/webview/page_scripts.h"

#include <cstdio>

namespace gw::webview {

namespace {

// Page scripts are framed by a newline and eight spaces on both sides, the
// way they read in the page's debugger.
constexpr std::string_view kFrame = "\n        ";

std::string store_of(const StoreCall& store, std::string_view key, std::string_view result_expression) {
  return store("{key: " + js_string_literal(key) + ", result: " + std::string(result_expression) + "}");
}

std::string framed(const std::string& body) { return std::string(kFrame) + body + std::string(kFrame); }

}  // namespace

std::string js_string_literal(std::string_view text) {
  std::string out = "'";
  out.reserve(text.size() + 2);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\'':
        out += "\\'";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20 || c == 0x7f) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\x%02x", c);
          out += buf;
        } else if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
                   (static_cast<unsigned char>(text[i + 2]) == 0xA8 ||
                    static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
          // U+2028 and U+2029 end a line inside older script parsers.
          out += static_cast<unsigned char>(text[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
          i += 2;
        } else {
          out.push_back(static_cast<char>(c));
        }
    }
  }
  out += "'";
  return out;
}

std::string evaluate_script(std::string_view user_expression, std::string_view key, const StoreCall& store) {
  // A promise is settled before it is reported: serialising the promise itself
  // would store an empty object and call it a success.
  std::string body;
  body += "(function() {\n";
  body += "            const __gwStore = function(envelope) { " + store_of(store, key, "envelope") + "; };\n";
  body += "            const __gwFail = function(error) {\n";
  body +=
      "                const message = error && typeof error.message === 'string' ? error.message : String(error);\n";
  body += "                __gwStore(JSON.stringify({ success: false, error: message }));\n";
  body += "            };\n";
  body += "            const __gwReport = function(value) {\n";
  body += "                try {\n";
  body += "                    console.log('Script result: ', value);\n";
  body += "                    __gwStore(JSON.stringify({ success: true, value: value }));\n";
  body += "                } catch (error) {\n";
  body += "                    __gwFail(error);\n";
  body += "                }\n";
  body += "            };\n";
  body += "            try {\n";
  body += "                const result = " + std::string(user_expression) + ";\n";
  body += "                if (result !== null && (typeof result === 'object' || typeof result === 'function') &&\n";
  body += "                    typeof result.then === 'function') {\n";
  body += "                    Promise.resolve(result).then(__gwReport, __gwFail);\n";
  body += "                } else {\n";
  body += "                    __gwReport(result);\n";
  body += "                }\n";
  body += "            } catch (error) {\n";
  body += "                __gwFail(error);\n";
  body += "            }\n";
  body += "        })();";
  return framed(body);
}

std::string wait_script(WaitStrategy strategy, std::string_view key, const StoreCall& store) {
  const std::string report =
      "const report = function() { " + store_of(store, key, "JSON.stringify({ success: true })") + "; };\n";
  std::string body = "(function() {\n            " + report;
  switch (strategy) {
    case WaitStrategy::Load:
      body +=
          "            if (document.readyState === 'complete') {\n"
          "                report();\n"
          "            } else {\n"
          "                window.addEventListener('load', report, { once: true });\n"
          "            }\n";
      break;
    case WaitStrategy::DomContentLoaded:
      body +=
          "            if (document.readyState === 'interactive' || document.readyState === 'complete') {\n"
          "                report();\n"
          "            } else {\n"
          "                document.addEventListener('DOMContentLoaded', report, { once: true });\n"
          "            }\n";
      break;
    case WaitStrategy::Commit:
      body += "            setTimeout(report, 100);\n";
      break;
    case WaitStrategy::NetworkIdle:
      body +=
          "            let activeRequests = 0;\n"
          "            let idleTimer = null;\n"
          "            const IDLE_TIME = 500;\n"
          "            const checkIdle = function() {\n"
          "                if (activeRequests === 0) {\n"
          "                    if (idleTimer !== null) clearTimeout(idleTimer);\n"
          "                    idleTimer = setTimeout(report, IDLE_TIME);\n"
          "                }\n"
          "            };\n"
          "            const originalFetch = window.fetch;\n"
          "            window.fetch = function() {\n"
          "                activeRequests++;\n"
          "                const request = originalFetch.apply(this, arguments);\n"
          "                request.finally(function() { activeRequests--; checkIdle(); }).catch(function() {});\n"
          "                return request;\n"
          "            };\n"
          "            const originalOpen = XMLHttpRequest.prototype.open;\n"
          "            const originalSend = XMLHttpRequest.prototype.send;\n"
          "            XMLHttpRequest.prototype.open = function() {\n"
          "                this._url = arguments[1];\n"
          "                return originalOpen.apply(this, arguments);\n"
          "            };\n"
          "            XMLHttpRequest.prototype.send = function() {\n"
          "                activeRequests++;\n"
          "                this.addEventListener('loadend', function() { activeRequests--; checkIdle(); });\n"
          "                return originalSend.apply(this, arguments);\n"
          "            };\n"
          "            if (document.readyState === 'complete') {\n"
          "                checkIdle();\n"
          "            } else {\n"
          "                window.addEventListener('load', checkIdle, { once: true });\n"
          "            }\n";
      break;
  }
  body += "        })();";
  return framed(body);
}

std::string content_script(std::string_view key, const StoreCall& store) {
  std::string body;
  body += "(function() {\n";
  body += "            try {\n";
  body += "                const html = document.documentElement.outerHTML;\n";
  body += "                const text = document.body ? document.body.innerText : '';\n";
  body += "                const title = document.title || '';\n";
  body += "                const url = window.location.href || '';\n";
  body += "                const content = { html: html, text: text, title: title, url: url };\n";
  body += "                " + store_of(store, key, "JSON.stringify({ success: true, value: content })") + ";\n";
  body += "            } catch (error) {\n";
  body += "                " + store_of(store, key, "JSON.stringify({ success: false, error: error.message })") + ";\n";
  body += "            }\n";
  body += "        })();";
  return std::string(kFrame) + body;
}

std::string navigation_script(std::string_view url) { return "window.location.href = " + js_string_literal(url) + ";"; }

}  // namespace gw::webview

/*
 * Answers each request from a table of handlers keyed by path, and counts it. Tests fill the table
 * through route or page, and answer looks it up with the query removed. One mutex guards both the
 * table and the counts, which the server and the tests share.
 */
#include "page_server.h"

#include <utility>

namespace gw::test {

void PageServer::route(std::string path, Route handler) {
  std::lock_guard lock(mutex_);
  routes_[std::move(path)] = std::move(handler);
}

void PageServer::page(std::string path, std::string html) {
  route(std::move(path), [html = std::move(html)](const std::string&) { return Response{html}; });
}

int PageServer::requests_to(const std::string& path) const {
  std::lock_guard lock(mutex_);
  auto it = hits_.find(path);
  return it == hits_.end() ? 0 : it->second;
}

TestResponse PageServer::answer(const TestRequest& request) {
  const std::string path = request.path.substr(0, request.path.find('?'));
  // The handler is copied out under the lock and run after it is released, so a handler may itself
  // call route or requests_to.
  Route handler;
  {
    std::lock_guard lock(mutex_);
    ++hits_[path];
    if (auto it = routes_.find(path); it != routes_.end()) handler = it->second;
  }
  Response page = handler ? handler(request.path) : Response{"not found", "text/plain", {}, 404};
  TestResponse out;
  out.status = page.status;
  out.headers = {{"Content-Type", page.content_type}, {"Cache-Control", "no-store"}};
  for (auto& header : page.headers) out.headers.push_back(std::move(header));
  out.chunks = {std::move(page.body)};
  out.answer_after_ms = static_cast<int>(page.delay.count());
  return out;
}

}  // namespace gw::test

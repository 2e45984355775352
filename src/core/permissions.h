#pragma once
// Which facility operations the front end may call. Host commands are always
// callable from the app origin; facility operations only when listed here.
#include <set>
#include <string>
#include <string_view>

namespace gw {

class PermissionList {
 public:
  PermissionList() = default;
  explicit PermissionList(std::set<std::string, std::less<>> allowed) : allowed_(std::move(allowed)) {}

  bool allows(std::string_view operation) const { return allowed_.count(operation) != 0; }
  void allow(std::string operation) { allowed_.insert(std::move(operation)); }
  const std::set<std::string, std::less<>>& names() const { return allowed_; }

  // The list compiled into the app.
  static PermissionList app_default();

 private:
  std::set<std::string, std::less<>> allowed_;
};

}  // namespace gw

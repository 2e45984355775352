#pragma once
// An environment variable set (or removed) for one test and put back as it
// was afterwards, so no test leaks its folders or settings into the next.
#include <cstdlib>
#include <optional>
#include <string>

namespace gw::test {

class ScopedEnv {
 public:
  ScopedEnv(std::string name, const std::string& value) : name_(std::move(name)) {
    if (const char* old = std::getenv(name_.c_str())) old_ = old;
    ::setenv(name_.c_str(), value.c_str(), 1);
  }
  // Removes the variable for the owner's lifetime.
  static ScopedEnv unset(std::string name) { return ScopedEnv(std::move(name)); }

  ~ScopedEnv() {
    if (!name_.empty()) {
      if (old_)
        ::setenv(name_.c_str(), old_->c_str(), 1);
      else
        ::unsetenv(name_.c_str());
    }
  }
  ScopedEnv(ScopedEnv&& other) noexcept : name_(std::move(other.name_)), old_(std::move(other.old_)) {
    other.name_.clear();
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;
  ScopedEnv& operator=(ScopedEnv&&) = delete;

 private:
  explicit ScopedEnv(std::string name) : name_(std::move(name)) {
    if (const char* old = std::getenv(name_.c_str())) old_ = old;
    ::unsetenv(name_.c_str());
  }

  std::string name_;
  std::optional<std::string> old_;
};

}  // namespace gw::test

#pragma once
// Whole-file reads and writes with errors as values (POSIX underneath, so
// the error text is the system's).
#include "core/outcome.h"
#include "core/system_error.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace gw::facilities::file_io {

Result<std::string> read_all(const std::filesystem::path& path);
// From an open descriptor; `shown` names the file in error texts.
Result<std::string> read_all(int fd, const std::string& shown);

struct WriteOptions {
  bool append = false;
  bool create = true;       // create the file when missing
  bool create_new = false;  // fail when the file exists
};
Outcome write_all(const std::filesystem::path& path, std::string_view data, const WriteOptions& options);
// The open(2) flags that carry out `options` for a write-only open.
int write_flags(const WriteOptions& options);
// Writes all of `data` to an open descriptor.
Outcome write_all(int fd, std::string_view data, const std::string& shown);

// An open descriptor that closes itself.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  Fd(Fd&& o) noexcept : fd_(o.release()) {}
  Fd& operator=(Fd&& o) noexcept;
  ~Fd();
  int get() const { return fd_; }
  int release();
  bool valid() const { return fd_ >= 0; }

 private:
  int fd_;
};

}  // namespace gw::facilities::file_io

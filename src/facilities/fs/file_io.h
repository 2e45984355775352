#pragma once
// Whole-file reads and writes with errors as values (POSIX underneath, so
// the error text is the system's).
#include "app/outcome.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace gw::facilities::file_io {

Result<std::string> read_all(const std::filesystem::path& path);

struct WriteOptions {
  bool append = false;
  bool create = true;       // create the file when missing
  bool create_new = false;  // fail when the file exists
};
Outcome write_all(const std::filesystem::path& path, std::string_view data, const WriteOptions& options);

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

std::string system_error_text(int err);

}  // namespace gw::facilities::file_io

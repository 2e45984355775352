#include "commands/table/common/output_file.h"

#include "commands/table/common/job.h"
#include "commands/table/common/os_error.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <random>

namespace gw::table {

namespace {

std::string random_tag() {
  static thread_local std::mt19937_64 rng{std::random_device{}()};
  static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string tag;
  for (int i = 0; i < 12; ++i) tag += digits[rng() % 36];
  return tag;
}

}  // namespace

Result<bool> existing_folder(const std::string& dir) {
  struct stat st {};
  if (dir.empty()) return Result<bool>::failure(os_error_text(ENOENT));
  if (::stat(dir.c_str(), &st) != 0) return Result<bool>::failure(os_error_text(errno));
  if (!S_ISDIR(st.st_mode)) return Result<bool>::failure(os_error_text(ENOTDIR));
  return true;
}

Result<OutputFile> OutputFile::reserve(const std::string& final_path) {
  using R = Result<OutputFile>;
  const std::filesystem::path target(final_path);
  if (!target.has_filename()) return R::failure(os_error_text(EISDIR));
  std::filesystem::path dir = target.parent_path();
  if (dir.empty()) dir = ".";
  if (auto ok = existing_folder(dir.string()); !ok) return R::failure(ok.error());
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string temp = (dir / ("." + target.filename().string() + ".gw-" + random_tag() + ".part")).string();
    job::announce_temp(temp);
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
      ::close(fd);
      return OutputFile(final_path, temp);
    }
    const int e = errno;
    job::retire_temp(temp);
    if (e != EEXIST) return R::failure(os_error_text(e));
  }
  return R::failure(os_error_text(EEXIST));
}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : final_(std::move(other.final_)), temp_(std::move(other.temp_)), done_(other.done_) {
  other.done_ = true;
}

OutputFile::~OutputFile() {
  if (done_) return;
  ::unlink(temp_.c_str());
  job::retire_temp(temp_);
}

Result<bool> OutputFile::commit() {
  if (done_) return Result<bool>::failure(os_error_text(EBADF));
  if (::rename(temp_.c_str(), final_.c_str()) != 0) return Result<bool>::failure(os_error_text(errno));
  done_ = true;
  job::retire_temp(temp_);
  return true;
}

Result<bool> commit_all(std::vector<OutputFile>& outputs) {
  for (auto& out : outputs)
    if (auto ok = out.commit(); !ok) return ok;
  return true;
}

}  // namespace gw::table

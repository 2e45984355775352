/*
 * Reads named parts of a zip archive, either whole into a map or block by block into a consumer.
 * `open` only records the file's size; each read then opens the archive anew and walks its entries
 * from the start, so parts can be asked for in any order. Both ways of reading pass the unpacked
 * byte counts through `account`, whose total lives as long as the object and bounds all reads
 * together.
 */
#include "commands/table/excel/zip_parts.h"

#include "commands/table/common/os_error.h"
#include "commands/table/excel/texts.h"

#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>

#include <memory>

namespace gw::table::excel {

namespace {

using Archive = std::unique_ptr<archive, decltype(&archive_read_free)>;

std::string archive_text(archive* a) {
  const char* e = archive_error_string(a);
  return e != nullptr ? e : "unknown archive error";
}

// The archive read through its central directory, so that parts can be
// visited in any order without unpacking the ones passed over.
Result<Archive> open_archive(const std::string& path) {
  // The handle is owned from here on, so the failure return below frees it too, after its error
  // text has been copied into the result.
  Archive a(archive_read_new(), &archive_read_free);
  archive_read_support_format_zip_seekable(a.get());
  if (archive_read_open_filename(a.get(), path.c_str(), 1 << 16) != ARCHIVE_OK)
    return Result<Archive>::failure(texts::damaged(archive_text(a.get())));
  return a;
}

std::string too_large_text(const std::string& part, std::uint64_t bound) {
  // The shift by 20 turns bytes into whole megabytes and rounds down.
  return texts::too_large("the part " + part + " unpacks to more than " + std::to_string(bound >> 20) + " MB");
}

}  // namespace

Result<ZipParts> ZipParts::open(const std::string& path, const Limits& limits) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return Result<ZipParts>::failure(os_error_text(errno));
  return ZipParts(path, static_cast<std::uint64_t>(st.st_size), limits);
}

Result<bool> ZipParts::account(std::uint64_t bytes) {
  // The total is never set back: a part read twice counts twice.
  unpacked_ += bytes;
  if (unpacked_ > limits_.max_unpacked_bytes)
    return Result<bool>::failure(texts::too_large("it unpacks to more than " +
                                                  std::to_string(limits_.max_unpacked_bytes >> 20) +
                                                  " MB (setting GRIDWREN_EXCEL_MAX_UNPACKED_MB)"));
  // Small totals are let through up to the grace, since a short, repetitive part can pack very
  // tightly. The division drops the remainder: with a ratio of 100 and a file of 1000 bytes,
  // 100999 bytes still pass and 101000 fail. The max keeps an empty file from dividing by zero.
  if (unpacked_ > limits_.ratio_grace_bytes && unpacked_ / std::max<std::uint64_t>(file_size_, 1) > limits_.max_ratio)
    return Result<bool>::failure(texts::damaged("it unpacks to more than " + std::to_string(limits_.max_ratio) +
                                                " times its size, as a zip bomb does"));
  return true;
}

Result<std::map<std::string, std::string>> ZipParts::read_whole(const std::set<std::string>& names,
                                                                std::uint64_t max_each) {
  using R = Result<std::map<std::string, std::string>>;
  auto a = open_archive(path_);
  if (!a) return R::failure(a.error());
  std::map<std::string, std::string> out;
  archive_entry* entry = nullptr;
  for (;;) {
    const int r = archive_read_next_header(a->get(), &entry);
    if (r == ARCHIVE_EOF) break;
    if (r != ARCHIVE_OK && r != ARCHIVE_WARN) return R::failure(texts::damaged(archive_text(a->get())));
    const char* name = archive_entry_pathname(entry);
    // Where the archive holds a name twice, the first entry wins. Moving on to the next header
    // passes over the data of a skipped entry.
    if (name == nullptr || names.count(name) == 0 || out.count(name) != 0) continue;
    // A declared size refuses the part before anything is unpacked. It may be absent, so the loop
    // below also counts what really arrives.
    if (archive_entry_size_is_set(entry) && static_cast<std::uint64_t>(archive_entry_size(entry)) > max_each)
      return R::failure(too_large_text(name, max_each));
    std::string data;
    char buffer[1 << 16];
    for (;;) {
      const la_ssize_t n = archive_read_data(a->get(), buffer, sizeof buffer);
      if (n < 0) return R::failure(texts::damaged(archive_text(a->get())));
      if (n == 0) break;
      // Checked before the append, so `data` never grows past `max_each`.
      if (data.size() + static_cast<std::uint64_t>(n) > max_each) return R::failure(too_large_text(name, max_each));
      if (auto ok = account(static_cast<std::uint64_t>(n)); !ok) return R::failure(ok.error());
      data.append(buffer, static_cast<std::size_t>(n));
    }
    out.emplace(name, std::move(data));
  }
  return out;
}

Result<bool> ZipParts::stream(const std::string& name, const Consumer& consume) {
  auto a = open_archive(path_);
  if (!a) return Result<bool>::failure(a.error());
  archive_entry* entry = nullptr;
  for (;;) {
    const int r = archive_read_next_header(a->get(), &entry);
    if (r == ARCHIVE_EOF) break;
    if (r != ARCHIVE_OK && r != ARCHIVE_WARN) return Result<bool>::failure(texts::damaged(archive_text(a->get())));
    const char* entry_name = archive_entry_pathname(entry);
    if (entry_name == nullptr || name != entry_name) continue;
    for (;;) {
      const void* block = nullptr;
      std::size_t size = 0;
      la_int64_t offset = 0;
      const int d = archive_read_data_block(a->get(), &block, &size, &offset);
      // The end of the first entry with this name ends the whole read; a later duplicate is not
      // visited. An entry without data succeeds without a call to the consumer.
      if (d == ARCHIVE_EOF) return true;
      if (d != ARCHIVE_OK && d != ARCHIVE_WARN) return Result<bool>::failure(texts::damaged(archive_text(a->get())));
      // Counted before the consumer sees the block, so bytes past a bound are not handed on. The
      // block is libarchive's own buffer, valid only until the next read: a consumer has to copy
      // what it keeps.
      if (auto ok = account(size); !ok) return ok;
      if (auto ok = consume(std::string_view(static_cast<const char*>(block), size)); !ok) return ok;
    }
  }
  return Result<bool>::failure(texts::damaged("the part " + name + " is missing"));
}

}  // namespace gw::table::excel

/*
 * Answers row counts and page positions of a CSV file from the offsets of every 1024th record,
 * kept in a side file between calls. load looks for a side file that fits the file's current key;
 * without one, a scan builds the index and store tries to keep it. Failing to keep it does not
 * fail the request. A page is then found by opening the file and letting skip_records read forward
 * from the nearest mark.
 */
#include "commands/table/io/row_index.h"

#include "commands/table/common/job.h"
#include "commands/table/common/os_error.h"
#include "commands/table/common/table_cache.h"
#include "commands/table/io/log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>

namespace gw::table::io {

namespace {

// Begins each side file, and decode_row_index rejects any other beginning. A change of layout
// needs a new text here, or older files would be read at the wrong positions.
const std::string kMagic = "gridwren row index 2\n";
constexpr std::size_t kScanBlock = 256 * 1024;

// A checksum against damaged bytes. Writer and reader share it, so changing a constant makes
// existing side files fail the check and be rebuilt.
std::uint64_t fnv1a(std::string_view bytes) {
  std::uint64_t h = 1469598103934665603ull;
  for (const unsigned char c : bytes) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

// Writes the 8 bytes in the machine's own order; get reads them back the same way.
void put(std::string& out, std::uint64_t v) { out.append(reinterpret_cast<const char*>(&v), sizeof v); }

// Copies the bytes because a number after the key text may lie at an unaligned address. The caller
// must know that `at + 8` is within `in`.
std::uint64_t get(const std::string& in, std::size_t at) {
  std::uint64_t v;
  std::memcpy(&v, in.data() + at, sizeof v);
  return v;
}

// Owns the descriptor, so it must not be copied: both copies would close it.
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

// `side` stays empty when there is no cache folder, which tells store to do nothing. A set `side`
// without an index means that one may be written there.
struct Loaded {
  cache::FileKey key;
  std::filesystem::path side;
  std::optional<RowIndex> index;
};

// The file's key and, when a valid side file exists, its index. A side file
// that is stale or damaged is removed.
Result<Loaded> load(const std::string& path) {
  auto key = cache::key_of(path);
  if (!key) return Result<Loaded>::failure(key.error());
  Loaded out{std::move(key).value(), {}, std::nullopt};
  auto dir = cache::folder();
  if (!dir) return out;
  out.side = cache::side_file(*dir, "rows2", out.key, ".idx");
  std::ifstream in(out.side, std::ios::binary);
  if (!in) return out;
  std::stringstream bytes;
  bytes << in.rdbuf();
  out.index = decode_row_index(bytes.str(), out.key.text());
  if (out.index) {
    cache::touch(out.side);
  } else {
    ::unlink(out.side.c_str());
  }
  return out;
}

void store(const Loaded& loaded, const RowIndex& index) {
  if (loaded.side.empty()) return;
  // A file that changed while it was scanned gets no index.
  auto after = cache::key_of(loaded.key.path);
  if (!after || after->text() != loaded.key.text()) return;
  const auto temp = cache::temp_name(loaded.side);
  const std::string bytes = encode_row_index(index, loaded.key.text());
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closed before the test, because a buffered write may fail only when it is flushed. The side
    // file's own name is not touched until this has succeeded.
    out.close();
    if (!out) {
      ::unlink(temp.c_str());
      return;
    }
  }
  if (auto ok = cache::publish(temp, loaded.side); !ok)
    kLog.warn("[row_index] Could not keep the row index: " + ok.error());
}

}  // namespace

Result<std::uint64_t> skip_records(int fd, std::uint64_t pos, std::uint64_t n, const RowIndex& index) {
  // The loop takes a `wanted` of 0 to mean that the record end was found, so 0 must not enter it.
  if (n == 0) return pos;
  const std::uint64_t size = index.file_size;
  // `pos` is a record start, so a blank line right there must not count as a record when the index
  // skips those. The scanner lives across blocks, which lets a quoted field span two of them.
  RecordScanner scanner(index.line_end, index.skips_blank_lines, true);
  std::string buffer(kScanBlock, '\0');
  std::uint64_t wanted = n;
  while (pos < size) {
    // Never reads past the size in the index, even if the file has grown since.
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(kScanBlock, size - pos));
    const ssize_t got = ::pread(fd, buffer.data(), want, static_cast<off_t>(pos));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return Result<std::uint64_t>::failure(os_error_text(errno));
    if (got == 0) break;
    const std::size_t hit = scanner.find(buffer.data(), static_cast<std::size_t>(got), wanted);
    // `hit` is the line end itself and the next record starts one byte later: a hit at 9 in a
    // block read from 262144 gives 262154.
    if (wanted == 0) return pos + hit + 1;
    pos += static_cast<std::uint64_t>(got);
  }
  return size;
}

// The layout is the magic and key text, eight 8-byte numbers, the marks and a checksum.
// decode_row_index reads by fixed positions, so the order here must match it.
std::string encode_row_index(const RowIndex& index, const std::string& key_text) {
  std::string out = kMagic + key_text + "\n";
  put(out, kRowIndexStride);
  put(out, index.header_end);
  put(out, index.rows);
  put(out, index.quoted_line_breaks ? 1 : 0);
  put(out, static_cast<unsigned char>(index.line_end));
  put(out, index.skips_blank_lines ? 1 : 0);
  put(out, index.file_size);
  put(out, index.marks.size());
  for (const auto m : index.marks) put(out, m);
  // The checksum is computed before put appends it, so it covers all bytes in front of it.
  put(out, fnv1a(out));
  return out;
}

std::optional<RowIndex> decode_row_index(const std::string& bytes, const std::string& key_text) {
  const std::string head = kMagic + key_text + "\n";
  // The least possible length is the head, the eight numbers and the checksum, with no marks. The
  // reads up to `at + 56` rely on this.
  if (bytes.size() < head.size() + 9 * 8 || bytes.compare(0, head.size(), head) != 0) return std::nullopt;
  std::size_t at = head.size();
  if (get(bytes, at) != kRowIndexStride) return std::nullopt;
  RowIndex index;
  index.header_end = get(bytes, at + 8);
  index.rows = get(bytes, at + 16);
  const std::uint64_t quoted_line_breaks = get(bytes, at + 24);
  if (quoted_line_breaks > 1) return std::nullopt;
  index.quoted_line_breaks = quoted_line_breaks == 1;
  const std::uint64_t line_end = get(bytes, at + 32);
  if (line_end != '\n' && line_end != '\r') return std::nullopt;
  index.line_end = static_cast<char>(line_end);
  const std::uint64_t skips_blank_lines = get(bytes, at + 40);
  if (skips_blank_lines > 1) return std::nullopt;
  index.skips_blank_lines = skips_blank_lines == 1;
  index.file_size = get(bytes, at + 48);
  const std::uint64_t count = get(bytes, at + 56);
  at += 64;
  // The division comes first, so a damaged count cannot overflow `count * 8` or cause a huge
  // resize. After that the length must fit exactly: 2 marks need 16 bytes and 8 for the checksum.
  if (count > (bytes.size() - at) / 8 || bytes.size() != at + count * 8 + 8) return std::nullopt;
  if (get(bytes, bytes.size() - 8) != fnv1a(std::string_view(bytes.data(), bytes.size() - 8))) return std::nullopt;
  index.marks.resize(count);
  for (std::uint64_t k = 0; k < count; ++k) index.marks[k] = get(bytes, at + k * 8);
  // Marks must not decrease or lie past the end of the file, since skip_records starts reading at
  // them.
  for (std::uint64_t k = 0; k < count; ++k)
    if (index.marks[k] > index.file_size || (k > 0 && index.marks[k] < index.marks[k - 1])) return std::nullopt;
  return index;
}

Result<RowIndex> csv_row_index(const std::string& path) {
  using R = Result<RowIndex>;
  auto loaded = load(path);
  if (!loaded) return R::failure(loaded.error());
  if (loaded->index) return std::move(*loaded.value().index);
  auto scanned = scan_record_marks(path, kRowIndexStride);
  if (!scanned) return R::failure(scanned.error());
  // Tested before store, so a job cancelled by now writes no side file.
  if (job::cancelled()) return R::failure(job::kCancelledText);
  store(*loaded, *scanned);
  return scanned;
}

Result<bool> csv_has_quoted_line_breaks(const std::string& path) {
  auto index = csv_row_index(path);
  if (!index) return Result<bool>::failure(index.error());
  return index->quoted_line_breaks;
}

Result<std::uint64_t> count_csv_rows_indexed(const std::string& path) {
  auto index = csv_row_index(path);
  if (!index) return Result<std::uint64_t>::failure("Failed to count CSV rows: " + index.error());
  return index->rows;
}

Result<RecordOffsets> find_page_offsets(const std::string& path, std::uint64_t first, std::uint64_t count) {
  using R = Result<RecordOffsets>;
  auto loaded = load(path);
  // Without a key there can be no side file, but the direct scan may still answer, or fail with
  // its own text.
  if (!loaded) return find_record_offsets(path, {first, first + count});
  if (!loaded->index) {
    // A page near the start is cheaper to find directly; for a later one the
    // whole file is scanned once and the index kept for every page after it.
    if (first < kRowIndexStride) return find_record_offsets(path, {first, first + count});
    auto scanned = scan_record_marks(path, kRowIndexStride);
    if (!scanned) return R::failure(scanned.error());
    store(*loaded, *scanned);
    loaded.value().index = std::move(scanned).value();
  }
  const RowIndex& index = *loaded->index;
  Fd f{open_input_file(path)};
  if (f.fd < 0) return R::failure(os_error_text(errno));
  RecordOffsets out;
  out.header_end = index.header_end;
  out.file_size = index.file_size;
  std::uint64_t mark = index.header_end;
  std::uint64_t skip = first;
  if (!index.marks.empty()) {
    // Record 2500 uses mark 2, which is record 2048, and skips 452 more. For a page past the last
    // mark k is held at that mark, and the larger skip runs on to the end of the file.
    const std::uint64_t k = std::min<std::uint64_t>(first / kRowIndexStride, index.marks.size() - 1);
    mark = index.marks[k];
    skip = first - k * kRowIndexStride;
  }
  auto begin = skip_records(f.fd, mark, skip, index);
  if (!begin) return R::failure(begin.error());
  // Continues from the page's start, so only the page itself is read. When the file ends first,
  // the result is its size, and a page wholly past the end is empty.
  auto end = skip_records(f.fd, *begin, count, index);
  if (!end) return R::failure(end.error());
  out.starts = {*begin, *end};
  return out;
}

}  // namespace gw::table::io

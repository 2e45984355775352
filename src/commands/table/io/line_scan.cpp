#include "commands/table/io/line_scan.h"

#include "commands/table/common/file_kind.h"
#include "commands/table/common/os_error.h"

#include <emmintrin.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wmmintrin.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>

namespace gw::table::io {

namespace {

constexpr std::size_t kReadBlock = 1 << 20;

// Bit i is set when byte i of the 64-byte block equals c.
inline std::uint64_t match_mask(const char* p, char c) {
  const __m128i needle = _mm_set1_epi8(c);
  const auto m0 = static_cast<std::uint32_t>(
      _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), needle)));
  const auto m1 = static_cast<std::uint32_t>(
      _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16)), needle)));
  const auto m2 = static_cast<std::uint32_t>(
      _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32)), needle)));
  const auto m3 = static_cast<std::uint32_t>(
      _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 48)), needle)));
  return std::uint64_t(m0) | (std::uint64_t(m1) << 16) | (std::uint64_t(m2) << 32) | (std::uint64_t(m3) << 48);
}

// Bit i becomes the parity of the set bits 0..i: the "inside quotes" mask
// when x marks the quote characters (a doubled quote toggles twice).
inline std::uint64_t prefix_xor(std::uint64_t x) {
  x ^= x << 1;
  x ^= x << 2;
  x ^= x << 4;
  x ^= x << 8;
  x ^= x << 16;
  x ^= x << 32;
  return x;
}

// Reads a whole file through one reusable buffer.
class BlockReader {
 public:
  explicit BlockReader(int fd) : fd_(fd), buffer_(new char[kReadBlock + 64]) {}
  // Bytes read into data(); 0 at the end; -1 on error (errno set).
  ssize_t next() {
    for (;;) {
      ssize_t n = ::read(fd_, buffer_.get(), kReadBlock);
      if (n < 0 && errno == EINTR) continue;
      return n;
    }
  }
  const char* data() const { return buffer_.get(); }

 private:
  int fd_;
  std::unique_ptr<char[]> buffer_;
};

struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

std::uint64_t count_newlines(const char* data, std::size_t size) {
  std::uint64_t count = 0;
  std::size_t i = 0;
  for (; i + 64 <= size; i += 64) count += std::popcount(match_mask(data + i, '\n'));
  for (; i < size; ++i) count += data[i] == '\n';
  return count;
}

bool has_quoted_line_breaks(std::string_view text) {
  bool inside = false;
  for (const char c : text) {
    if (c == '"') inside = !inside;
    if ((c == '\n' || c == '\r') && inside) return true;
  }
  return false;
}

char detect_line_end(std::string_view head) {
  const std::size_t n = std::min(head.size(), kLineEndProbeBytes);
  bool inside = false;
  for (std::size_t i = 0; i < n; ++i) {
    const char c = head[i];
    if (c == '"') inside = !inside;
    if (inside) continue;
    if (c == '\n') return '\n';
    if (c == '\r') return i + 1 < n && head[i + 1] != '\n' ? '\r' : '\n';
  }
  return '\n';
}

bool skips_blank_lines(std::string_view head, char line_end, char separator) {
  bool inside = false;
  for (const char c : head.substr(0, std::min(head.size(), kLineEndProbeBytes))) {
    if (c == '"') inside = !inside;
    if (inside) continue;
    if (c == separator) return true;
    if (c == line_end) return false;
  }
  return false;
}

std::size_t RecordScanner::find(const char* data, std::size_t size, std::uint64_t& wanted) {
  std::size_t i = 0;
  const bool crlf = line_end_ == '\n';
  for (; i + 64 <= size; i += 64) {
    const std::uint64_t quotes = match_mask(data + i, '"');
    const std::uint64_t inside = prefix_xor(quotes) ^ in_quotes_;
    in_quotes_ = static_cast<std::uint64_t>(static_cast<std::int64_t>(inside) >> 63);
    const std::uint64_t eols = match_mask(data + i, line_end_);
    std::uint64_t ends = eols & ~inside;
    if (skip_blank_) {
      const std::uint64_t crs = crlf ? match_mask(data + i, '\r') : 0;
      ends &= ~blank_.blank(ends, eols, crs);
      blank_.advance(eols, crs);
    }
    const auto n = static_cast<std::uint64_t>(std::popcount(ends));
    if (n < wanted) {
      wanted -= n;
      continue;
    }
    for (std::uint64_t k = 1; k < wanted; ++k) ends &= ends - 1;
    wanted = 0;
    // A record ends only outside quotes, on a line-end byte; the next call resumes right after it.
    in_quotes_ = 0;
    blank_.last_eol = 1;
    blank_.last_cr = 0;
    return i + static_cast<std::size_t>(std::countr_zero(ends));
  }
  for (; i < size; ++i) {
    const char c = data[i];
    const bool is_eol = c == line_end_;
    const bool blank = skip_blank_ && blank_.blank_byte(is_eol);
    blank_.advance_byte(is_eol, crlf && c == '\r');
    if (c == '"') {
      in_quotes_ = ~in_quotes_;
    } else if (is_eol && in_quotes_ == 0 && !blank) {
      if (--wanted == 0) return i;
    }
  }
  return size;
}

Result<std::uint64_t> count_csv_rows(const std::string& path) {
  // One mark only (the header's end): the scan is then a plain record count.
  auto scanned = scan_record_marks(path, UINT64_MAX);
  if (!scanned) return Result<std::uint64_t>::failure("Failed to count CSV rows: " + scanned.error());
  return scanned->rows;
}

Result<RecordOffsets> find_record_offsets(const std::string& path, const std::vector<std::uint64_t>& records) {
  using R = Result<RecordOffsets>;
  Fd f{open_input_file(path)};
  if (f.fd < 0) return R::failure(os_error_text(errno));
  ::posix_fadvise(f.fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  RecordOffsets out;
  struct stat st {};
  if (::fstat(f.fd, &st) != 0) return R::failure(os_error_text(errno));
  out.file_size = static_cast<std::uint64_t>(st.st_size);
  out.starts.reserve(records.size());
  BlockReader reader(f.fd);
  RecordScanner scanner;
  std::uint64_t base = 0;         // file offset of the current block
  std::uint64_t next_record = 0;  // index of the record that starts at the next record end + 1
  bool header_done = false;
  std::size_t target = 0;  // index into records
  // Record ends still to pass before the next point of interest.
  auto wanted_for_next = [&]() -> std::uint64_t {
    if (!header_done) return 1;
    return records[target] - next_record;
  };
  std::uint64_t wanted = 0;
  bool have_wanted = false;
  for (;;) {
    const ssize_t n = reader.next();
    if (n < 0) return R::failure(os_error_text(errno));
    if (n == 0) break;
    std::size_t pos = 0;
    const auto size = static_cast<std::size_t>(n);
    if (base == 0) {
      const std::string_view head(reader.data(), size);
      scanner.set_line_end(detect_line_end(head));
      scanner.set_skip_blank_lines(skips_blank_lines(head, detect_line_end(head), csv_separator_for(path, head)));
    }
    while (pos < size) {
      // Records already at their start (e.g. record 0 right after the header).
      while (header_done && target < records.size() && records[target] == next_record) {
        out.starts.push_back(base + pos);
        ++target;
      }
      if (header_done && target == records.size()) return out;
      if (!have_wanted) {
        wanted = wanted_for_next();
        have_wanted = true;
      }
      const std::uint64_t before = wanted;
      const std::size_t hit = scanner.find(reader.data() + pos, size - pos, wanted);
      if (wanted != 0) {
        if (header_done) next_record += before - wanted;
        break;
      }
      have_wanted = false;
      pos += hit + 1;
      if (!header_done) {
        header_done = true;
        out.header_end = base + pos;
      } else {
        next_record += before;
      }
    }
    base += size;
  }
  // End of file: the header (if any) has ended, every remaining record starts at the end.
  if (!header_done) out.header_end = base;
  for (; target < records.size(); ++target) {
    // A final record without a line break starts where the last line ended.
    out.starts.push_back(base);
  }
  return out;
}

// The prefix XOR by one carry-less multiply, where the processor has it (it
// is the scan's longest dependency chain otherwise).
__attribute__((target("pclmul,sse2"))) inline std::uint64_t prefix_xor_clmul(std::uint64_t x) {
  const __m128i product = _mm_clmulepi64_si128(_mm_set_epi64x(0, static_cast<long long>(x)), _mm_set1_epi8(-1), 0);
  return static_cast<std::uint64_t>(_mm_cvtsi128_si64(product));
}

template <bool kClmul>
Result<RecordMarks> scan_marks(const std::string& path, std::uint64_t stride);

Result<RecordMarks> scan_record_marks(const std::string& path, std::uint64_t stride) {
  return __builtin_cpu_supports("pclmul") ? scan_marks<true>(path, stride) : scan_marks<false>(path, stride);
}

template <bool kClmul>
__attribute__((target("pclmul,sse2"))) Result<RecordMarks> scan_marks(const std::string& path, std::uint64_t stride) {
  using R = Result<RecordMarks>;
  if (stride == 0) stride = 1;
  Fd f{open_input_file(path)};
  if (f.fd < 0) return R::failure(os_error_text(errno));
  ::posix_fadvise(f.fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  RecordMarks out;
  BlockReader reader(f.fd);
  char line_end = '\n';
  std::uint64_t breaks_inside = 0;  // line breaks inside quotes (any bit)
  bool skip_blank = false;
  BlankLines blank_lines;
  std::uint64_t ends_seen = 0;  // record ends so far; end 0 closes the header
  std::uint64_t next_mark = 0;  // the end after which the next marked record starts
  std::uint64_t in_quotes = 0;
  std::uint64_t base = 0;
  std::uint64_t after_last_end = 0;  // the offset just past the last record end
  bool header_found = false;
  auto step = [&](const char* p, std::uint64_t at) __attribute__((always_inline)) {
    const std::uint64_t quotes = match_mask(p, '"');
    std::uint64_t inside = in_quotes;
    if (quotes != 0) {
      inside = (kClmul ? prefix_xor_clmul(quotes) : prefix_xor(quotes)) ^ in_quotes;
      in_quotes = static_cast<std::uint64_t>(static_cast<std::int64_t>(inside) >> 63);
    }
    const std::uint64_t lines = match_mask(p, line_end);
    if (inside != 0) breaks_inside |= (match_mask(p, '\n') | match_mask(p, '\r')) & inside;
    const std::uint64_t all_ends = lines & ~inside;
    if (all_ends != 0) after_last_end = at + 64 - static_cast<std::uint64_t>(std::countl_zero(all_ends));
    std::uint64_t ends = all_ends;
    if (skip_blank) {
      const std::uint64_t crs = line_end == '\n' ? match_mask(p, '\r') : 0;
      ends &= ~blank_lines.blank(all_ends, lines, crs);
      blank_lines.advance(lines, crs);
    }
    const auto n = static_cast<std::uint64_t>(std::popcount(ends));
    while (ends_seen + n > next_mark) {
      std::uint64_t e = ends;
      for (std::uint64_t k = ends_seen; k < next_mark; ++k) e &= e - 1;
      const std::uint64_t start = at + static_cast<std::uint64_t>(std::countr_zero(e)) + 1;
      if (!header_found) {
        header_found = true;
        out.header_end = start;
      }
      out.marks.push_back(start);
      next_mark += stride;
    }
    ends_seen += n;
  };
  for (;;) {
    const ssize_t n = reader.next();
    if (n < 0) return R::failure(os_error_text(errno));
    if (n == 0) break;
    const auto size = static_cast<std::size_t>(n);
    if (base == 0) {
      line_end = detect_line_end(std::string_view(reader.data(), size));
      const std::string_view head(reader.data(), size);
      skip_blank = skips_blank_lines(head, line_end, csv_separator_for(path, head));
    }
    std::size_t i = 0;
    for (; i + 64 <= size; i += 64) step(reader.data() + i, base + i);
    if (i < size) {
      // The last bytes of a block, padded with bytes that match nothing.
      char tail[64] = {};
      std::memcpy(tail, reader.data() + i, size - i);
      step(tail, base + i);
      // The padding is no part of the file: the next block follows the real last bytes.
      const char last = reader.data()[size - 1];
      const char before_last = size >= 2 ? reader.data()[size - 2] : '\0';
      blank_lines.last_eol = (last == line_end ? 1 : 0) | (before_last == line_end ? 2 : 0);
      blank_lines.last_cr = line_end == '\n' && last == '\r' ? 1 : 0;
    }
    base += size;
  }
  out.file_size = base;
  if (!header_found) out.header_end = base;
  // Bytes after the last record end are one more record (a final record
  // without its line break, or one whose quote never closes).
  const std::uint64_t records = ends_seen + (base > after_last_end ? 1 : 0);
  out.rows = records == 0 ? 0 : records - 1;
  out.quoted_line_breaks = breaks_inside != 0;
  out.line_end = line_end;
  out.skips_blank_lines = skip_blank;
  return out;
}

}  // namespace gw::table::io

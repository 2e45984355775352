#include "commands/table/io/split_plain.h"

#include "commands/table/common/job.h"
#include "commands/table/common/os_error.h"
#include "commands/table/io/csv_writer.h"
#include "commands/table/io/record_bounds.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

namespace gw::table::io {

namespace {

// Far below the engine reader's own line limit, so a record it would refuse for its length is never rewritten here.
constexpr std::uint64_t kLongestRecord = 1u << 20;
// Bytes written at a time.
constexpr std::size_t kFlushBytes = 1u << 20;

// How the tokenizer treats a byte.
enum ByteClass : unsigned char {
  kPlain,      // part of a field as it stands
  kComma,      // part of a field, but the part's separator: the field is quoted there
  kSeparator,  // ends the field
  kNewline,    // ends the record
  kReturn,     // ends the record before a '\n'; anything else needs the engine
  kQuote,      // opens a quoted field at a field's start; anywhere else needs the engine
  kNul,        // needs the engine
};

struct Dialect {
  std::array<ByteClass, 256> unquoted{};
  // Inside quotes: kPlain, kComma (a ',', '\r' or '\n': the part quotes the field too), kQuote or kNul.
  std::array<ByteClass, 256> quoted{};
  char separator = ',';
  bool crlf = false;  // records end as the header does: "\r\n", or "\n"; the engine refuses a file of both
  std::size_t columns = 0;
  std::uint64_t longest = kLongestRecord;
};

Dialect dialect_of(const CsvSchema& schema, bool crlf) {
  Dialect d;
  d.separator = schema.separator;
  d.crlf = crlf;
  d.columns = schema.names.size();
  d.longest = std::min(kLongestRecord, RecordBounds::from_environment().max_row_bytes);
  d.unquoted.fill(kPlain);
  d.quoted.fill(kPlain);
  d.unquoted[static_cast<unsigned char>(',')] = kComma;
  d.unquoted[static_cast<unsigned char>(schema.separator)] = kSeparator;
  d.unquoted['\n'] = kNewline;
  d.unquoted['\r'] = kReturn;
  d.unquoted['"'] = kQuote;
  d.unquoted[0] = kNul;
  for (const char c : {',', '\r', '\n'}) d.quoted[static_cast<unsigned char>(c)] = kComma;
  d.quoted['"'] = kQuote;
  d.quoted[0] = kNul;
  return d;
}

enum class Step { kRecord, kCutShort, kEngine };

// Rewrites the record starting at `start` into `out`, as the writer writes the
// engine's reading of it. Bytes that come out as they stand are copied in runs
// (`run` to the current byte). `at_end`: `end` is the end of the records, not
// of a block. On kRecord, `next` is the start of the following record.
Step rewrite_record(const Dialect& d, const char* const start, const char* const end, bool at_end, std::string& out,
                    const char*& next) {
  const auto cut_short = [&] { return at_end ? Step::kEngine : Step::kCutShort; };
  const char* p = start;
  const char* run = start;
  const auto copy_run = [&](const char* to) { out.append(run, static_cast<std::size_t>(to - run)); };
  // A blank line or a lone carriage return.
  if (*p == '\n' || *p == '\r') return Step::kEngine;
  // A byte order mark is the file's, before its header; inside the records the engine decides.
  if (end - p >= 3 && std::memcmp(p, "\xEF\xBB\xBF", 3) == 0) return Step::kEngine;
  std::size_t fields = 0;
  for (;;) {
    ++fields;
    if (p < end && *p == '"') {
      const char* q = p + 1;
      bool needs_quotes = false;
      for (;;) {
        while (q < end && d.quoted[static_cast<unsigned char>(*q)] == kPlain) ++q;
        if (q == end) return cut_short();  // an unterminated quote, or a block's end
        const ByteClass c = d.quoted[static_cast<unsigned char>(*q)];
        if (c == kNul) return Step::kEngine;
        if (c == kComma) {
          needs_quotes = true;
          ++q;
          continue;
        }
        // A quote: doubled inside the field, or the field's end.
        if (q + 1 == end && !at_end) return Step::kCutShort;
        if (q + 1 < end && q[1] == '"') {
          needs_quotes = true;
          q += 2;
          continue;
        }
        break;
      }
      // The empty text is quoted, to keep it apart from a missing value.
      if (q == p + 1) needs_quotes = true;
      if (!needs_quotes) {
        copy_run(p);
        out.append(p + 1, static_cast<std::size_t>(q - p - 1));
        run = q + 1;
      }
      p = q + 1;
    } else {
      const char* field = p;
      bool comma = false;
      for (; p < end; ++p) {
        const ByteClass c = d.unquoted[static_cast<unsigned char>(*p)];
        if (c == kPlain) continue;
        if (c != kComma) break;
        comma = true;
      }
      if (p < end && (*p == '"' || *p == '\0')) return Step::kEngine;
      if (comma) {
        copy_run(field);
        out.push_back('"');
        out.append(field, static_cast<std::size_t>(p - field));
        out.push_back('"');
        run = p;
      }
    }
    if (static_cast<std::uint64_t>(p - start) > d.longest) return Step::kEngine;
    // What ends the field.
    if (p == end) {
      if (!at_end) return Step::kCutShort;
      copy_run(p);
      out.push_back('\n');
      break;
    }
    if (*p == d.separator) {
      if (d.separator != ',') {
        copy_run(p);
        out.push_back(',');
        run = p + 1;
      }
      ++p;
      continue;
    }
    if (*p == '\n') {
      if (d.crlf) return Step::kEngine;
      ++p;
      copy_run(p);
      break;
    }
    if (*p == '\r') {
      if (!d.crlf) return Step::kEngine;
      if (p + 1 == end) return cut_short();
      if (p[1] != '\n') return Step::kEngine;
      copy_run(p);
      out.push_back('\n');
      p += 2;
      break;
    }
    return Step::kEngine;  // a character after a closing quote
  }
  if (fields != d.columns || static_cast<std::uint64_t>(p - start) > d.longest) return Step::kEngine;
  next = p;
  return Step::kRecord;
}

// Strict UTF-8 (as core/utf8.h): no overlong forms, surrogates or values past U+10FFFF. Eight ASCII bytes at a step.
bool strict_utf8(const char* data, std::size_t n) {
  const auto* p = reinterpret_cast<const unsigned char*>(data);
  std::size_t i = 0;
  while (i < n) {
    if (i + 8 <= n) {
      std::uint64_t word;
      std::memcpy(&word, p + i, 8);
      if ((word & 0x8080808080808080ULL) == 0) {
        i += 8;
        continue;
      }
    }
    const unsigned char c = p[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    std::size_t len;
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
      len = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3;
      if (c == 0xE0) lo = 0xA0;
      if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4;
      if (c == 0xF0) lo = 0x90;
      if (c == 0xF4) hi = 0x8F;
    } else {
      return false;
    }
    if (i + len > n) return false;
    for (std::size_t k = 1; k < len; ++k) {
      const unsigned char t = p[i + k];
      if (k == 1 ? (t < lo || t > hi) : (t < 0x80 || t > 0xBF)) return false;
    }
    i += len;
  }
  return true;
}

bool write_all(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Reads up to `want` bytes of `fd` at `offset` into `to`; the count read, or -1.
ssize_t read_at(int fd, char* to, std::size_t want, std::uint64_t offset) {
  std::size_t got = 0;
  while (got < want) {
    const ssize_t n = ::pread(fd, to + got, want - got, static_cast<off_t>(offset + got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return static_cast<ssize_t>(got);
}

struct Fd {
  int fd;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

bool rewrite_range(int in, int out_fd, std::uint64_t begin, std::uint64_t end, const CsvSchema& schema, bool crlf,
                   std::size_t block_bytes) {
  const Dialect d = dialect_of(schema, crlf);
  std::string out;
  out.reserve(kFlushBytes + block_bytes / 4);
  for (std::size_t i = 0; i < schema.names.size(); ++i) {
    if (i > 0) out.push_back(',');
    append_csv_field(out, std::string_view(schema.names[i]));
  }
  out.push_back('\n');
  std::string buf(block_bytes, '\0');
  std::size_t held = 0;  // bytes of a record cut short, kept at the buffer's start
  std::uint64_t offset = begin;
  while (offset < end || held > 0) {
    if (job::cancelled()) return false;
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(buf.size() - held, end - offset));
    const ssize_t got = read_at(in, buf.data() + held, want, offset);
    if (got < 0) return false;
    offset += static_cast<std::uint64_t>(got);
    // A file shorter than its records were: the engine's path says what it finds.
    if (static_cast<std::size_t>(got) < want) return false;
    const bool at_end = offset == end;
    const char* const first = buf.data();
    const char* const last = first + held + static_cast<std::size_t>(got);
    const char* p = first;
    while (p < last) {
      const char* next = nullptr;
      const std::size_t written = out.size();
      const Step step = rewrite_record(d, p, last, at_end, out, next);
      if (step == Step::kEngine) return false;
      if (step == Step::kCutShort) {
        out.resize(written);
        break;
      }
      p = next;
    }
    // The records read whole; a record cut short was not written and is read again.
    if (!strict_utf8(first, static_cast<std::size_t>(p - first))) return false;
    held = static_cast<std::size_t>(last - p);
    // A record left over at the end, longer than the bound, or filling the whole block.
    if (held > 0 && (at_end || held > d.longest || held == buf.size())) return false;
    std::memmove(buf.data(), p, held);
    if (out.size() >= kFlushBytes) {
      if (!write_all(out_fd, out)) return false;
      out.clear();
    }
  }
  return write_all(out_fd, out);
}

}  // namespace

bool write_plain_part(const std::string& source, std::uint64_t header_end, std::uint64_t begin, std::uint64_t end,
                      const CsvSchema& schema, const std::string& dest, std::size_t block_bytes) {
  if (schema.names.empty() || end < begin || header_end < 2 || block_bytes == 0) return false;
  const Fd in{open_input_file(source)};
  if (in.fd < 0) return false;
  // The header's line end; a header ending in a carriage return alone is a classic Mac file, left to the engine.
  char header_tail[2];
  if (read_at(in.fd, header_tail, 2, header_end - 2) != 2 || header_tail[1] != '\n') return false;
  Fd out{::open(dest.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC)};
  if (out.fd < 0) return false;
  if (!rewrite_range(in.fd, out.fd, begin, end, schema, header_tail[0] == '\r', block_bytes)) return false;
  // A write the system reports only when the file is closed fails the part too.
  const int closed = ::close(out.fd);
  out.fd = -1;
  return closed == 0;
}

}  // namespace gw::table::io

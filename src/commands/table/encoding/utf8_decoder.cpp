/*
 * Makes decoders that turn the chunks of a text into UTF-8. Single-byte encodings use a cached
 * table of 256 ready UTF-8 characters, built through ICU or, failing that, iconv. The others use a
 * pair of ICU converters that carry state from chunk to chunk, so one decoder must get all chunks
 * of one text, in order. Bytes without a character are replaced rather than reported, which is why
 * decode() answers no error.
 */
#include "commands/table/encoding/utf8_decoder.h"

#include "commands/table/encoding/encoding_names.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ucnv_err.h>

#include <iconv.h>
#include <array>
#include <cstring>
#include <map>
#include <mutex>

namespace gw::table::encoding {

namespace {

// UTF-8 of one code point, at most 3 bytes for the single-byte encodings.
struct Utf8Char {
  unsigned char size = 0;
  char bytes[3] = {};
};

// Holds for code points up to U+FFFF, since there is no room for a fourth byte. U+20AC takes the
// last branch: the top four bits are 2 and give 0xE2, the middle six are 2 and give 0x82, the low
// six are 0x2C and give 0xAC.
Utf8Char utf8_of(char32_t cp) {
  Utf8Char c;
  if (cp < 0x80) {
    c.size = 1;
    c.bytes[0] = static_cast<char>(cp);
  } else if (cp < 0x800) {
    c.size = 2;
    c.bytes[0] = static_cast<char>(0xC0 | (cp >> 6));
    c.bytes[1] = static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    c.size = 3;
    c.bytes[0] = static_cast<char>(0xE0 | (cp >> 12));
    c.bytes[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    c.bytes[2] = static_cast<char>(0x80 | (cp & 0x3F));
  }
  return c;
}

constexpr char32_t kReplacement = 0xFFFD;

// Writes U+FFFD for every malformed or unmappable sequence. ICU's own
// substitute callback writes U+001A for single-byte code pages instead.
void U_CALLCONV write_replacement(const void*, UConverterToUnicodeArgs* args, const char*, int32_t,
                                  UConverterCallbackReason reason, UErrorCode* status) {
  // ICU also calls this on reset, close and clone, when there is nothing to write.
  if (reason != UCNV_UNASSIGNED && reason != UCNV_ILLEGAL && reason != UCNV_IRREGULAR) return;
  *status = U_ZERO_ERROR;
  static const UChar kChar = 0xFFFD;
  // This call does nothing while status holds an error, hence the reset above. With status left at
  // zero, the conversion goes on past the bad bytes.
  ucnv_cbToUWriteUChars(args, &kChar, 1, 0, status);
}

struct ConverterCloser {
  void operator()(UConverter* c) const { ucnv_close(c); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterCloser>;

Result<ConverterPtr> open_icu(const std::string& name) {
  UErrorCode status = U_ZERO_ERROR;
  ConverterPtr cnv(ucnv_open(name.c_str(), &status));
  if (U_FAILURE(status) || !cnv)
    return Result<ConverterPtr>::failure("no converter for " + name + ": " + u_errorName(status));
  status = U_ZERO_ERROR;
  ucnv_setToUCallBack(cnv.get(), write_replacement, nullptr, nullptr, nullptr, &status);
  return cnv;
}

// Code point of one byte through ICU; kReplacement when unmapped.
Result<std::array<char32_t, 256>> table_from_icu(const std::string& name) {
  auto cnv = open_icu(name);
  if (!cnv) return Result<std::array<char32_t, 256>>::failure(cnv.error());
  std::array<char32_t, 256> table{};
  for (int b = 0; b < 256; ++b) {
    // Each byte starts from the initial state, so a failed one cannot affect the next.
    ucnv_resetToUnicode(cnv.value().get());
    const char byte = static_cast<char>(b);
    const char* src = &byte;
    UChar buf[4];
    UChar* dst = buf;
    UErrorCode status = U_ZERO_ERROR;
    ucnv_toUnicode(cnv.value().get(), &dst, buf + 4, &src, &byte + 1, nullptr, true, &status);
    // A byte that yields no UTF-16 unit, or more than one, also counts as unmapped, because an
    // entry holds a single code point.
    table[b] = (U_SUCCESS(status) && dst - buf == 1) ? buf[0] : kReplacement;
  }
  return table;
}

// The same through the C library, for code pages ICU's data lacks (ISO-8859-16).
Result<std::array<char32_t, 256>> table_from_iconv(const std::string& name) {
  // Naming the byte order keeps a byte-order mark out of the output, so one character is exactly 4
  // bytes.
  iconv_t cd = iconv_open("UTF-32LE", name.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1))
    return Result<std::array<char32_t, 256>>::failure("no converter for " + name);
  std::array<char32_t, 256> table{};
  for (int b = 0; b < 256; ++b) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char byte = static_cast<char>(b);
    char* src = &byte;
    std::size_t src_left = 1;
    unsigned char out[8];
    char* dst = reinterpret_cast<char*>(out);
    std::size_t dst_left = sizeof out;
    const std::size_t r = iconv(cd, &src, &src_left, &dst, &dst_left);
    if (r == static_cast<std::size_t>(-1) || sizeof out - dst_left != 4) {
      table[b] = kReplacement;
    } else {
      table[b] = out[0] | (out[1] << 8) | (out[2] << 16) | (static_cast<char32_t>(out[3]) << 24);
    }
  }
  iconv_close(cd);
  return table;
}

using ByteTable = std::array<Utf8Char, 256>;

Result<std::shared_ptr<const ByteTable>> build_byte_table(const DecoderInfo& info) {
  auto code_points = table_from_icu(info.library_name);
  // iconv is asked only when ICU cannot open the name; single bytes that ICU leaves unmapped are
  // not tried again there.
  if (!code_points) code_points = table_from_iconv(info.library_name);
  if (!code_points) return Result<std::shared_ptr<const ByteTable>>::failure(code_points.error());
  auto table = std::make_shared<ByteTable>();
  for (int b = 0; b < 256; ++b) {
    char32_t cp = code_points.value()[b];
    // An unmapped 0x81 becomes U+0081, stored as the bytes C2 81, while an unmapped byte from 0xA0
    // up stays U+FFFD.
    if (cp == kReplacement && info.c1_for_unassigned && b >= 0x80 && b <= 0x9F) cp = static_cast<char32_t>(b);
    (*table)[b] = utf8_of(cp);
  }
  return std::shared_ptr<const ByteTable>(std::move(table));
}

// Tables are built once per encoding and shared by every conversion.
Result<std::shared_ptr<const ByteTable>> cached_byte_table(const std::string& canonical, const DecoderInfo& info) {
  static std::mutex mutex;
  static std::map<std::string, std::shared_ptr<const ByteTable>> tables;
  // Held during the build too, so threads that ask for the same new table at once build it only
  // once.
  std::lock_guard lock(mutex);
  if (auto it = tables.find(canonical); it != tables.end()) return it->second;
  auto built = build_byte_table(info);
  if (built) tables.emplace(canonical, built.value());
  return built;
}

// One byte is one character: a table lookup per byte, ASCII copied as is.
class SingleByteDecoder final : public Utf8Decoder {
 public:
  explicit SingleByteDecoder(std::shared_ptr<const ByteTable> table) : table_(std::move(table)) {}

  void decode(std::string_view bytes, bool, std::string& out) override {
    const std::size_t start = out.size();
    // Reserves the worst case of three bytes per input byte, so the loop needs no bounds check and
    // the fixed three-byte copy stays inside. An "a" and a three-byte character reserve 6 bytes
    // and keep 4.
    out.resize(start + bytes.size() * 3);
    char* dst = out.data() + start;
    const ByteTable& table = *table_;
    for (const char ch : bytes) {
      const auto b = static_cast<unsigned char>(ch);
      if (b < 0x80) {
        *dst++ = ch;
      } else {
        const Utf8Char& c = table[b];
        // Always copy three bytes; only `size` of them are kept.
        std::memcpy(dst, c.bytes, 3);
        dst += c.size;
      }
    }
    out.resize(static_cast<std::size_t>(dst - out.data()));
  }

 private:
  std::shared_ptr<const ByteTable> table_;
};

// Multi-byte and stateful encodings: ICU converts through a UTF-16 pivot and
// keeps a partial character, and the pivot, between calls.
class IcuDecoder final : public Utf8Decoder {
 public:
  IcuDecoder(ConverterPtr source, ConverterPtr utf8) : source_(std::move(source)), utf8_(std::move(utf8)) {}

  void decode(std::string_view bytes, bool last, std::string& out) override {
    // ICU refuses a null source pointer, which an empty view may carry.
    static const char kNothing = 0;
    const char* src = bytes.empty() ? &kNothing : bytes.data();
    const char* const src_end = src + bytes.size();
    for (;;) {
      const std::size_t start = out.size();
      // An estimate, not a limit: when it is too small, ICU reports an overflow with src and the
      // pivot pointers moved on, and the next round adds room and continues. The extra 64 gives an
      // empty last chunk space to flush what was carried over.
      const std::size_t room = bytes.size() * 3 + 64;
      out.resize(start + room);
      char* dst = out.data() + start;
      UErrorCode status = U_ZERO_ERROR;
      // The false keeps the converter states and the pivot from the previous chunk. A true `last`
      // makes ICU flush, so a character cut off by the end of the file becomes U+FFFD.
      ucnv_convertEx(utf8_.get(), source_.get(), &dst, dst + room, &src, src_end, pivot_, &pivot_source_,
                     &pivot_target_, pivot_ + kPivotSize, false, last, &status);
      out.resize(static_cast<std::size_t>(dst - out.data()));
      if (status != U_BUFFER_OVERFLOW_ERROR) return;  // every other failure is replaced by the callback
    }
  }

 private:
  static constexpr int kPivotSize = 1024;
  ConverterPtr source_;
  ConverterPtr utf8_;
  UChar pivot_[kPivotSize];
  // These two mark the UTF-16 units decoded but not yet written, and ICU moves them. They point
  // into this object, so it must stay where it was built, as it does behind the unique_ptr.
  UChar* pivot_source_ = pivot_;
  UChar* pivot_target_ = pivot_;
};

}  // namespace

Result<std::unique_ptr<Utf8Decoder>> make_utf8_decoder(std::string_view canonical_name) {
  using R = Result<std::unique_ptr<Utf8Decoder>>;
  auto info = decoder_info(canonical_name);
  if (!info) return R::failure("unsupported encoding " + std::string(canonical_name));
  if (info->single_byte) {
    auto table = cached_byte_table(std::string(canonical_name), *info);
    if (!table) return R::failure(table.error());
    return std::unique_ptr<Utf8Decoder>(std::make_unique<SingleByteDecoder>(table.value()));
  }
  auto source = open_icu(info->library_name);
  if (!source) return R::failure(source.error());
  // UTF-8 input gets two UTF-8 converters, so its malformed bytes are replaced on the way as well.
  auto utf8 = open_icu("UTF-8");
  if (!utf8) return R::failure(utf8.error());
  return std::unique_ptr<Utf8Decoder>(std::make_unique<IcuDecoder>(std::move(source).value(), std::move(utf8).value()));
}

}  // namespace gw::table::encoding

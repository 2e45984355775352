/*
 * Checks a file against a minisign signature, using libsodium for Ed25519 and BLAKE2b.
 * MinisignPublicKey::parse splits the key text into key id and key; verify_minisign then matches
 * the id, verifies the signature over the file and last the one over the trusted comment. Both
 * inputs may be plain minisign text or the base64 of it. The comment is returned only after both
 * signatures hold, and each failed step ends with a reason.
 */
#include "facilities/updater/minisign.h"

#include "core/system_error.h"
#include "facilities/common/bytes.h"
#include "facilities/fs/file_io.h"

#include <sodium.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace gw::facilities {

namespace {

constexpr std::string_view kUntrusted = "untrusted comment:";
// The trailing space is part of the prefix, so cutting it off leaves just the signed comment text.
constexpr std::string_view kTrusted = "trusted comment: ";

std::vector<std::string> lines_of(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    // Blank lines are kept, since verify_minisign goes by position, but a final newline adds none:
    // "a\n\nb\n" gives a, an empty line and b.
    std::string line(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return lines;
}

bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// Text that is not a minisign file yet may be the base64 of one.
std::string unwrap_base64(std::string_view text) {
  if (starts_with(text, kUntrusted)) return std::string(text);
  // A bare key line may decode too, but not to minisign text, and so is returned unchanged.
  auto decoded = from_base64(text);
  if (decoded && starts_with(*decoded, kUntrusted)) return *decoded;
  return std::string(text);
}

bool init_sodium() {
  // sodium_init returns 1 when already initialised, which counts as success; the static runs it
  // once.
  static const bool ok = sodium_init() >= 0;
  return ok;
}

}  // namespace

Result<MinisignPublicKey> MinisignPublicKey::parse(std::string_view text) {
  using R = Result<MinisignPublicKey>;
  std::string file = unwrap_base64(text);
  std::string key_line;
  for (const auto& line : lines_of(file)) {
    if (line.empty() || starts_with(line, kUntrusted)) continue;
    key_line = line;
    break;
  }
  auto raw = from_base64(key_line);
  // 2 bytes of algorithm, 8 of key id and 32 of key make 42; the copies below use these offsets.
  if (!raw || raw->size() != 42 || (*raw)[0] != 'E' || (*raw)[1] != 'd')
    return R::failure("the updater public key is not a minisign Ed25519 public key");
  MinisignPublicKey key;
  std::memcpy(key.key_id.data(), raw->data() + 2, 8);
  std::memcpy(key.key.data(), raw->data() + 10, 32);
  return key;
}

Result<VerifiedSignature> verify_minisign(const MinisignPublicKey& key, std::string_view signature,
                                          const std::filesystem::path& file) {
  using R = Result<VerifiedSignature>;
  auto refuse = [](const std::string& why) { return R::failure("signature verification failed: " + why); };
  if (!init_sodium()) return refuse("the crypto library could not start");

  auto lines = lines_of(unwrap_base64(signature));
  if (lines.size() < 4 || !starts_with(lines[0], kUntrusted) || !starts_with(lines[2], kTrusted))
    return refuse("the signature is not in minisign format");
  auto sig = from_base64(lines[1]);
  // 2 bytes of algorithm, 8 of key id and 64 of signature make 74.
  if (!sig || sig->size() != 74) return refuse("the signature line is malformed");
  const std::string algorithm = sig->substr(0, 2);
  if (algorithm != "Ed" && algorithm != "ED") return refuse("unsupported signature algorithm");
  // The id only gives a clearer message; the proof is the signature check further down.
  if (std::memcmp(sig->data() + 2, key.key_id.data(), 8) != 0)
    return refuse("the file was signed with a different key");
  const auto* signature_bytes = reinterpret_cast<const unsigned char*>(sig->data() + 10);

  // The signed message: the file itself ("Ed") or its BLAKE2b-512 hash ("ED").
  std::string message;
  if (algorithm == "ED") {
    file_io::Fd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid()) return refuse("cannot open '" + file.string() + "': " + system_error_text(errno));
    crypto_generichash_state state;
    crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES_MAX);
    // Read in 64 KiB pieces, so memory use does not grow with the file; the unhashed form below
    // needs it whole.
    std::vector<unsigned char> buffer(1 << 16);
    for (;;) {
      ssize_t n = ::read(fd.get(), buffer.data(), buffer.size());
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return refuse("cannot read '" + file.string() + "': " + system_error_text(errno));
      if (n == 0) break;
      crypto_generichash_update(&state, buffer.data(), static_cast<unsigned long long>(n));
    }
    message.resize(crypto_generichash_BYTES_MAX);
    crypto_generichash_final(&state, reinterpret_cast<unsigned char*>(message.data()), message.size());
  } else {
    auto content = file_io::read_all(file);
    if (!content) return refuse(content.error());
    message = std::move(content).value();
  }
  if (crypto_sign_verify_detached(signature_bytes, reinterpret_cast<const unsigned char*>(message.data()),
                                  message.size(), key.key.data()) != 0)
    return refuse("the file does not match its signature");

  // The trusted comment is bound to the signature by a second signature.
  const std::string trusted = lines[2].substr(kTrusted.size());
  auto global = from_base64(lines[3]);
  if (!global || global->size() != 64) return refuse("the trusted comment signature is malformed");
  // The second signature covers the 64 raw signature bytes followed by the comment text: a 20-byte
  // comment gives an 84-byte message. This keeps a comment from being moved to another signature.
  std::string global_message(sig->data() + 10, 64);
  global_message += trusted;
  if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(global->data()),
                                  reinterpret_cast<const unsigned char*>(global_message.data()), global_message.size(),
                                  key.key.data()) != 0)
    return refuse("the trusted comment does not match its signature");
  return VerifiedSignature{trusted};
}

}  // namespace gw::facilities

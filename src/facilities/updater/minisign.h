#pragma once
// Checks minisign signatures (https://jedisct1.github.io/minisign/) with
// libsodium's Ed25519: the legacy "Ed" form signs the file itself, the
// prehashed "ED" form signs its BLAKE2b-512 hash; both carry a trusted
// comment whose own signature is checked too. Only verification lives
// here — signing is done by the release tooling with the minisign CLI.
#include "core/outcome.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace gw::facilities {

struct MinisignPublicKey {
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 32> key{};

  // Accepts the two-line public key file, the base64 of that file (how the
  // build setting stores it), or the bare key line.
  static Result<MinisignPublicKey> parse(std::string_view text);
};

struct VerifiedSignature {
  std::string trusted_comment;
};

// `signature` is a .minisig file's text or the base64 of it (release manifests carry that).
Result<VerifiedSignature> verify_minisign(const MinisignPublicKey& key, std::string_view signature,
                                          const std::filesystem::path& file);

}  // namespace gw::facilities

#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace Lumek::Crypto {

// How the last block is completed. Zeros: encryption appends zero bytes up to
// the next multiple of 16 (nothing when the length already is one); decryption
// returns the data with that fill, since the plain length is not stored.
// None: the data must already be whole blocks.
enum class Padding { Zeros, None };

// AES in ECB mode: every 16-byte block is transformed on its own. The key's
// length (16, 24 or 32 bytes) selects AES-128, AES-192 or AES-256; its bytes
// are used as they are. Each call sets up and discards its own cipher context,
// so calls share no state. Failures throw CryptoError.

// Decrypts whole blocks; the input length must be a multiple of 16.
std::vector<std::uint8_t> AesEcbDecrypt(std::span<const std::uint8_t> data, std::span<const std::uint8_t> key,
                                        Padding padding);

// Encrypts the data, zero-filling the last block when the padding is Zeros.
std::vector<std::uint8_t> AesEcbEncrypt(std::span<const std::uint8_t> data, std::span<const std::uint8_t> key,
                                        Padding padding);

} // namespace Lumek::Crypto

#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/crypto/AesEcb.h"

namespace LumekAvatar {

// AES with a 128-bit block in ECB mode under a key given as text: the key's
// UTF-8 bytes are used as they are, and their number (16, 24 or 32) selects
// AES-128, AES-192 or AES-256. Failures (a key of another length, cipher
// text that is no whole number of blocks) throw the cipher's error, whose
// message never shows the key. Keeps no state between calls.
class AES {
public:
    AES() = delete;

    // With zero fill the result has the input's length, fill included.
    static std::vector<std::uint8_t> Decrypt(std::span<const std::uint8_t> toDecryptArray, const std::string& key,
                                             Lumek::Crypto::Padding mode);
    // With zero fill the input is extended with zero bytes to the next whole
    // block; an input that already fills whole blocks gets no fill.
    static std::vector<std::uint8_t> Encrypt(std::span<const std::uint8_t> toEncryptArray, const std::string& key,
                                             Lumek::Crypto::Padding mode);
};

}  // namespace LumekAvatar

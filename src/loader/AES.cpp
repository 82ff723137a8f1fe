#include "loader/AES.h"

namespace LumekAvatar {
namespace {

// The text is held as UTF-8 already: its bytes are the key.
std::span<const std::uint8_t> KeyBytes(const std::string& key) {
    return {reinterpret_cast<const std::uint8_t*>(key.data()), key.size()};
}

}  // namespace

std::vector<std::uint8_t> AES::Decrypt(std::span<const std::uint8_t> toDecryptArray, const std::string& key,
                                       Lumek::Crypto::Padding mode) {
    return Lumek::Crypto::AesEcbDecrypt(toDecryptArray, KeyBytes(key), mode);
}

std::vector<std::uint8_t> AES::Encrypt(std::span<const std::uint8_t> toEncryptArray, const std::string& key,
                                       Lumek::Crypto::Padding mode) {
    return Lumek::Crypto::AesEcbEncrypt(toEncryptArray, KeyBytes(key), mode);
}

}  // namespace LumekAvatar

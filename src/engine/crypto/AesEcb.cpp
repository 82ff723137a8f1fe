#include "engine/crypto/AesEcb.h"

#include "engine/crypto/CryptoError.h"

#include <openssl/err.h>
#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>

namespace Lumek::Crypto {

namespace {

constexpr std::size_t BlockSize = 16;

// OpenSSL takes int lengths, so longer data goes through in pieces of this size.
constexpr std::size_t MaxUpdateSize = std::size_t{1} << 30;

struct ContextDeleter {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using Context = std::unique_ptr<EVP_CIPHER_CTX, ContextDeleter>;

[[noreturn]] void FailOpenSsl(const char* step)
{
    char reason[256] = "no details";
    if (const unsigned long code = ERR_get_error())
        ERR_error_string_n(code, reason, sizeof reason);
    ERR_clear_error();
    throw CryptoError(std::string("AES: ") + step + " failed (" + reason + ").");
}

const EVP_CIPHER* CipherForKeySize(std::size_t size)
{
    switch (size) {
    case 16:
        return EVP_aes_128_ecb();
    case 24:
        return EVP_aes_192_ecb();
    case 32:
        return EVP_aes_256_ecb();
    default:
        throw CryptoError("Specified key is not a valid size for this algorithm (" + std::to_string(size) +
                          " bytes; AES takes 16, 24 or 32).");
    }
}

void CheckWholeBlocks(std::size_t size)
{
    if (size % BlockSize != 0)
        throw CryptoError("The input data is not a complete block (" + std::to_string(size) +
                          " bytes is not a multiple of 16).");
}

// Transforms whole blocks from `in` to `out` (of the same size; they may be
// the same memory) with one cipher context made for this call.
void TransformBlocks(const EVP_CIPHER* cipher, std::span<const std::uint8_t> key, std::span<const std::uint8_t> in,
                     std::uint8_t* out, bool encrypt)
{
    Context context(EVP_CIPHER_CTX_new());
    if (!context)
        FailOpenSsl("cipher context allocation");
    if (EVP_CipherInit_ex(context.get(), cipher, nullptr, key.data(), nullptr, encrypt ? 1 : 0) != 1)
        FailOpenSsl("cipher setup");
    if (EVP_CIPHER_CTX_set_padding(context.get(), 0) != 1)
        FailOpenSsl("padding setup");
    for (std::size_t done = 0; done < in.size();) {
        const std::size_t size = std::min(in.size() - done, MaxUpdateSize);
        int written = 0;
        if (EVP_CipherUpdate(context.get(), out + done, &written, in.data() + done, static_cast<int>(size)) != 1 ||
            static_cast<std::size_t>(written) != size)
            FailOpenSsl("block transform");
        done += size;
    }
    std::array<std::uint8_t, BlockSize> rest;
    int written = 0;
    if (EVP_CipherFinal_ex(context.get(), rest.data(), &written) != 1 || written != 0)
        FailOpenSsl("final block");
}

} // namespace

std::vector<std::uint8_t> AesEcbDecrypt(std::span<const std::uint8_t> data, std::span<const std::uint8_t> key,
                                        Padding)
{
    // The zero fill is part of the plain data and cannot be told apart from it,
    // so both paddings decrypt the same way.
    const EVP_CIPHER* cipher = CipherForKeySize(key.size());
    CheckWholeBlocks(data.size());
    std::vector<std::uint8_t> plain(data.size());
    TransformBlocks(cipher, key, data, plain.data(), false);
    return plain;
}

std::vector<std::uint8_t> AesEcbEncrypt(std::span<const std::uint8_t> data, std::span<const std::uint8_t> key,
                                        Padding padding)
{
    const EVP_CIPHER* cipher = CipherForKeySize(key.size());
    if (padding == Padding::None)
        CheckWholeBlocks(data.size());
    // The result starts as zeros, so copying the data in leaves the fill in
    // place; the blocks are then encrypted where they are.
    std::vector<std::uint8_t> result((data.size() + BlockSize - 1) / BlockSize * BlockSize);
    std::copy(data.begin(), data.end(), result.begin());
    TransformBlocks(cipher, key, result, result.data(), true);
    return result;
}

} // namespace Lumek::Crypto

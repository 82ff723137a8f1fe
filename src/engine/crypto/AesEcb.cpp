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

// Blocks go through a buffer that stays in the first-level cache and are then
// appended to the result, so the result is written once and never zero-filled
// beforehand. It also keeps every OpenSSL call within its int-sized lengths.
constexpr std::size_t ChunkSize = 16 * 1024;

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

Context MakeContext(std::span<const std::uint8_t> key, bool encrypt)
{
    const EVP_CIPHER* cipher = CipherForKeySize(key.size());
    Context context(EVP_CIPHER_CTX_new());
    if (!context)
        FailOpenSsl("cipher context allocation");
    if (EVP_CipherInit_ex(context.get(), cipher, nullptr, key.data(), nullptr, encrypt ? 1 : 0) != 1)
        FailOpenSsl("cipher setup");
    if (EVP_CIPHER_CTX_set_padding(context.get(), 0) != 1)
        FailOpenSsl("padding setup");
    return context;
}

// Appends the transform of `blocks` (whole blocks) to `out`.
void AppendBlocks(EVP_CIPHER_CTX* context, std::span<const std::uint8_t> blocks, std::vector<std::uint8_t>& out)
{
    std::array<std::uint8_t, ChunkSize> buffer;
    while (!blocks.empty()) {
        const std::span<const std::uint8_t> chunk = blocks.first(std::min(blocks.size(), ChunkSize));
        int written = 0;
        if (EVP_CipherUpdate(context, buffer.data(), &written, chunk.data(), static_cast<int>(chunk.size())) != 1)
            FailOpenSsl("block transform");
        out.insert(out.end(), buffer.begin(), buffer.begin() + written);
        blocks = blocks.subspan(chunk.size());
    }
}

std::vector<std::uint8_t> Transform(std::span<const std::uint8_t> data, std::span<const std::uint8_t> key,
                                    bool encrypt, bool zeroFill)
{
    const std::size_t tail = data.size() % BlockSize;
    // The key's size is checked first, so a bad key is reported whatever the data.
    Context context = MakeContext(key, encrypt);
    if (tail != 0 && !zeroFill)
        throw CryptoError("The input data is not a complete block (" + std::to_string(data.size()) +
                          " bytes is not a multiple of 16).");

    std::vector<std::uint8_t> out;
    out.reserve(data.size() - tail + (tail != 0 ? BlockSize : 0));
    AppendBlocks(context.get(), data.first(data.size() - tail), out);
    if (tail != 0) {
        std::array<std::uint8_t, BlockSize> last{};
        std::copy(data.end() - static_cast<std::ptrdiff_t>(tail), data.end(), last.begin());
        AppendBlocks(context.get(), last, out);
    }

    std::array<std::uint8_t, BlockSize> rest;
    int written = 0;
    if (EVP_CipherFinal_ex(context.get(), rest.data(), &written) != 1 || written != 0)
        FailOpenSsl("final block");
    return out;
}

} // namespace

std::vector<std::uint8_t> AesEcbDecrypt(std::span<const std::uint8_t> data, std::span<const std::uint8_t> key,
                                        Padding)
{
    // The zero fill is part of the plain data and cannot be told apart from it,
    // so both paddings decrypt the same way.
    return Transform(data, key, false, false);
}

std::vector<std::uint8_t> AesEcbEncrypt(std::span<const std::uint8_t> data, std::span<const std::uint8_t> key,
                                        Padding padding)
{
    return Transform(data, key, true, padding == Padding::Zeros);
}

} // namespace Lumek::Crypto

/*
 * Checks AES-ECB encryption and decryption by their properties: output sizes, round trips,
 * agreement with encryption block by block, and the errors for wrong key or data sizes. Most
 * inputs come from RandomBytes, while keys that must be searched for in a message are built from
 * readable text. The error tests share one helper that checks both what the message says and what
 * it must not say.
 */
#include "engine/crypto/AesEcb.h"
#include "engine/crypto/CryptoError.h"

#include <gtest/gtest.h>

#include "support/TestBytes.h"

#include <algorithm>
#include <functional>
#include <random>
#include <string>

namespace Lumek::Crypto {
namespace {

using Bytes = std::vector<std::uint8_t>;

using Testing::RandomBytes;

using Testing::TextBytes;

// Copies 16 bytes starting at index * 16, so index 2 gives bytes 32 to 47. The data must reach
// that far, as the range isn't checked.
Bytes Block(const Bytes& data, std::size_t index)
{
    return Bytes(data.begin() + static_cast<long>(index * 16), data.begin() + static_cast<long>(index * 16 + 16));
}

// A message from the cipher must not carry the key, whose text is kept apart
// from every log line.
void ExpectErrorWithoutKey(const std::function<void()>& call, const std::string& keyText, const std::string& part)
{
    // A normal return is recorded as a failure. An exception of another type isn't caught here and
    // fails the test through GoogleTest.
    try {
        call();
        ADD_FAILURE() << "no CryptoError";
    } catch (const CryptoError& error) {
        const std::string message = error.what();
        EXPECT_NE(message.find(part), std::string::npos) << message;
        // Searching for an empty string succeeds at position 0, so the zero-length key would fail
        // this check with any message.
        if (!keyText.empty()) {
            EXPECT_EQ(message.find(keyText), std::string::npos) << message;
        }
    }
}

// Sizes in bytes. The cipher size is the plain size rounded up to a multiple of 16: 20 gives 32,
// 32 stays 32 and 0 stays 0.
struct FillCase {
    std::size_t plainSize;
    std::size_t keySize;
    std::size_t cipherSize;
};

class ZeroFill : public testing::TestWithParam<FillCase> {};

TEST_P(ZeroFill, EncryptsToWholeBlocksAndDecryptsWithTheFill)
{
    const FillCase& c = GetParam();
    const Bytes key = RandomBytes(c.keySize, 1);
    const Bytes plain = RandomBytes(c.plainSize, 2);
    const Bytes cipher = AesEcbEncrypt(plain, key, Padding::Zeros);
    ASSERT_EQ(cipher.size(), c.cipherSize);

    // The original length isn't recorded in the cipher text, so decryption returns the fill as
    // well: 20 bytes come back as 32, the last 12 of them zero.
    Bytes filled = plain;
    filled.resize(c.cipherSize, 0);
    EXPECT_EQ(AesEcbDecrypt(cipher, key, Padding::Zeros), filled);
    // Zero fill is the same as encrypting the filled data block by block.
    EXPECT_EQ(AesEcbEncrypt(filled, key, Padding::None), cipher);
}

// Mixes empty input, whole blocks and sizes just beside a block edge with all three key sizes. The
// long one, 100003, rounds up to 6251 blocks, or 100016 bytes.
INSTANTIATE_TEST_SUITE_P(Sizes, ZeroFill,
                         testing::Values(FillCase{20, 16, 32}, FillCase{32, 16, 32}, FillCase{0, 16, 0},
                                         FillCase{1, 24, 16}, FillCase{15, 32, 16}, FillCase{16, 24, 16},
                                         FillCase{17, 32, 32}, FillCase{100003, 16, 100016}));

TEST(AesEcb, EqualPlainBlocksGiveEqualCipherBlocks)
{
    const Bytes key = TextBytes("0123456789abcdef");
    const Bytes a = RandomBytes(16, 3);
    const Bytes b = RandomBytes(16, 4);
    // The plain text is a, b, a. ECB encrypts each block without regard to its position or
    // neighbours, so blocks 0 and 2 must match.
    Bytes plain = a;
    plain.insert(plain.end(), b.begin(), b.end());
    plain.insert(plain.end(), a.begin(), a.end());
    const Bytes cipher = AesEcbEncrypt(plain, key, Padding::Zeros);
    ASSERT_EQ(cipher.size(), 48u);
    EXPECT_EQ(Block(cipher, 0), Block(cipher, 2));
    EXPECT_NE(Block(cipher, 0), Block(cipher, 1));
    EXPECT_NE(Block(cipher, 0), a);
}

// Large inputs go through the cipher in pieces; every block must still come
// out as if it had been encrypted alone.
TEST(AesEcb, LongDataMatchesBlockByBlockEncryption)
{
    const Bytes key = RandomBytes(32, 5);
    // 102448 bytes are 6403 whole blocks, which Padding::None needs, and they end three blocks
    // past 100 KiB.
    const Bytes plain = RandomBytes(100 * 1024 + 48, 6);
    const Bytes cipher = AesEcbEncrypt(plain, key, Padding::None);
    ASSERT_EQ(cipher.size(), plain.size());
    // ASSERT stops at the first wrong block instead of reporting up to 6403 of them.
    for (std::size_t block = 0; block < plain.size() / 16; ++block)
        ASSERT_EQ(AesEcbEncrypt(Block(plain, block), key, Padding::None), Block(cipher, block)) << "block " << block;
    EXPECT_EQ(AesEcbDecrypt(cipher, key, Padding::None), plain);
}

TEST(AesEcb, DifferentKeysGiveDifferentCipherText)
{
    const Bytes plain = RandomBytes(64, 7);
    const Bytes cipher = AesEcbEncrypt(plain, TextBytes("0123456789abcdef"), Padding::None);
    EXPECT_NE(AesEcbEncrypt(plain, TextBytes("0123456789abcdeg"), Padding::None), cipher);
    // A wrong key of a valid size decrypts without error, to unusable bytes.
    EXPECT_NE(AesEcbDecrypt(cipher, TextBytes("0123456789abcdeg"), Padding::Zeros), plain);
}

class WrongKeySize : public testing::TestWithParam<std::size_t> {};

TEST_P(WrongKeySize, FailsBothWaysWithoutShowingTheKey)
{
    // Characters that no message uses, so even a one-byte key would be seen.
    std::string keyText;
    for (std::size_t i = 0; i < GetParam(); ++i)
        keyText += "~^|@"[i % 4];
    const Bytes key = TextBytes(keyText);
    // Two whole blocks, so only the key size can be the cause of the error.
    const Bytes data = RandomBytes(32, 8);
    ExpectErrorWithoutKey([&] { AesEcbEncrypt(data, key, Padding::Zeros); }, keyText,
                          "Specified key is not a valid size for this algorithm");
    ExpectErrorWithoutKey([&] { AesEcbDecrypt(data, key, Padding::Zeros); }, keyText,
                          "Specified key is not a valid size for this algorithm");
}

// Takes the sizes on both sides of 16, 24 and 32, where a check that rounds or compares loosely
// would slip.
INSTANTIATE_TEST_SUITE_P(Sizes, WrongKeySize, testing::Values(0, 1, 8, 15, 17, 20, 23, 25, 31, 33, 48));

class IncompleteBlock : public testing::TestWithParam<std::size_t> {};

TEST_P(IncompleteBlock, DecryptionRequiresWholeBlocks)
{
    // Sixteen characters make a valid key, so the error has to come from the data size.
    const std::string keyText = "~^|@resource-key";
    const Bytes data = RandomBytes(GetParam(), 9);
    // Zero fill only helps when encrypting; a partial cipher block can't be decrypted under either
    // padding.
    for (Padding padding : {Padding::Zeros, Padding::None})
        ExpectErrorWithoutKey([&] { AesEcbDecrypt(data, TextBytes(keyText), padding); }, keyText,
                              "The input data is not a complete block");
    // Without fill, encryption needs whole blocks too.
    ExpectErrorWithoutKey([&] { AesEcbEncrypt(data, TextBytes(keyText), Padding::None); }, keyText,
                          "The input data is not a complete block");
}

INSTANTIATE_TEST_SUITE_P(Sizes, IncompleteBlock, testing::Values(1, 15, 17, 31, 1000));

} // namespace
} // namespace Lumek::Crypto

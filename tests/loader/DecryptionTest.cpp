/*
 * Pins down how AES with zero fill behaves and how the loader applies it to the files it reads.
 * The first tests call AES directly for block filling, repeated blocks and key lengths. The
 * DecryptionTest fixture then stores plain or encrypted files, sets ResourceLoader::decryptionKey
 * and reads them back as text, bytes, stream or texture. A file that cannot be decrypted is used
 * as stored with an error line, while a wrong key of valid length goes unnoticed at this level.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/crypto/CryptoError.h"
#include "engine/image/PngEncoder.h"
#include "engine/render/Texture2D.h"
#include "loader/AES.h"
#include "loader/LoaderFixture.h"
#include "loader/ResourceLoader.h"

namespace LumekAvatar {
namespace {

using Lumek::LogType;
using Lumek::Crypto::Padding;
using ByteArray = std::vector<std::uint8_t>;

const std::string Key = "k3y-0f-s1xteen-b";  // 16 bytes: AES-128

// Steps of 7 modulo 256 do not repeat within 256 bytes, so the blocks of a short array differ: the
// first starts with 1, the second with 113, the third with 225.
ByteArray Counting(std::size_t count) {
    ByteArray bytes(count);
    for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 1);
    return bytes;
}

TEST(AESZeroFill, EncryptFillsToWholeBlocksAndDecryptKeepsTheFill) {
    for (const std::size_t length : {1u, 15u, 16u, 17u, 20u, 32u}) {
        const ByteArray plain = Counting(length);
        const ByteArray cipher = AES::Encrypt(plain, Key, Padding::Zeros);
        // Rounds up to whole blocks: 1, 15 and 16 give 16, while 17, 20 and 32 give 32. A full
        // block gets no extra one. The original length is stored nowhere, so decryption cannot cut
        // the fill off.
        const std::size_t filled = (length + 15) / 16 * 16;
        EXPECT_EQ(cipher.size(), filled) << length;
        ByteArray expected = plain;
        expected.resize(filled, 0);
        EXPECT_EQ(AES::Decrypt(cipher, Key, Padding::Zeros), expected) << length;
    }
}

TEST(AESZeroFill, EqualBlocksGiveEqualCipherBlocks) {
    ByteArray plain = Counting(48);
    // Makes the third block a copy of the first and leaves the second different. The two checks
    // below then show that a block's cipher depends on its content and not on its position or on
    // the blocks before it.
    std::copy(plain.begin(), plain.begin() + 16, plain.begin() + 32);
    const ByteArray cipher = AES::Encrypt(plain, Key, Padding::Zeros);
    EXPECT_TRUE(std::equal(cipher.begin(), cipher.begin() + 16, cipher.begin() + 32));
    EXPECT_FALSE(std::equal(cipher.begin(), cipher.begin() + 16, cipher.begin() + 16));
}

TEST(AESKeys, KeyLengthCountsUtf8BytesNotCharacters) {
    struct Case {
        const char* name;
        std::string key;
        bool valid;
    };
    const std::string e = "\xC3\xA9";  // é: two bytes
    // Valid lengths are 16, 24 and 32 bytes. The two-byte letter separates bytes from characters:
    // with 15 ASCII letters it makes 16 characters but 17 bytes, which is refused.
    const Case cases[] = {
        {"16 ASCII", Key, true},
        {"24 ASCII", std::string(24, 'q'), true},
        {"32 ASCII", std::string(32, 'q'), true},
        {"15 ASCII", std::string(15, 'q'), false},
        {"empty", "", false},
        {"16 characters, one of them two bytes", e + std::string(15, 'q'), false},
        {"16 characters, 8 of them two bytes", [&] {
             // Eight times three bytes make 24, a valid length.
             std::string key;
             for (int i = 0; i < 8; ++i) key += e + "q";
             return key;
         }(), true},
        {"16 characters, all two bytes", [&] {
             // Sixteen times two bytes make 32, a valid length.
             std::string key;
             for (int i = 0; i < 16; ++i) key += e;
             return key;
         }(), true},
    };
    // Exactly one block, so the round trip adds no fill and only the key can be the reason for a
    // refusal.
    const ByteArray block = Counting(16);
    for (const auto& c : cases) {
        if (c.valid) {
            EXPECT_EQ(AES::Decrypt(AES::Encrypt(block, c.key, Padding::Zeros), c.key, Padding::Zeros), block)
                << c.name;
        } else {
            EXPECT_THROW(AES::Encrypt(block, c.key, Padding::Zeros), Lumek::Crypto::CryptoError) << c.name;
            EXPECT_THROW(AES::Decrypt(block, c.key, Padding::Zeros), Lumek::Crypto::CryptoError) << c.name;
        }
    }
}

class DecryptionTest : public Testing::LoaderFixture {
protected:
    // Stores `plain` encrypted under `key` the way resource files are prepared.
    std::string WriteEncrypted(const std::string& name, const ByteArray& plain, const std::string& key = Key) {
        return WriteFile(name, AES::Encrypt(plain, key, Padding::Zeros));
    }

    // No line shows the key, nor a redaction of it: the loader itself never
    // writes the key.
    void ExpectKeyNeverLogged(const std::string& key) const {
        // The log masks a registered key as three asterisks, so a search for the key alone would
        // pass even if a line had been written with it. Looking for the mask as well catches that.
        for (const auto& message : AllMessages()) {
            EXPECT_EQ(message.find(key), std::string::npos) << message;
            EXPECT_EQ(message.find("***"), std::string::npos) << message;
        }
    }
};

TEST_F(DecryptionTest, KeyedReadsDecryptTextAndBytesWithTheirFill) {
    const std::string json = "\xEF\xBB\xBF{\"id\":\"hat\"}";  // 15 bytes
    WriteEncrypted("hat.json", Testing::Bytes(json));
    WriteEncrypted("data.bin", Counting(20));
    ResourceLoader::decryptionKey = Key;

    // The byte-order mark stays as U+FEFF and the fill as NUL characters.
    EXPECT_EQ(ResourceLoader::LoadFile<std::string>("hat.json", false), json + std::string(1, '\0'));
    // Twenty bytes fill two blocks, so 12 zeros follow the data and the caller receives them.
    ByteArray expected = Counting(20);
    expected.resize(32, 0);
    EXPECT_EQ(ResourceLoader::LoadFileAsBytes("data.bin", false), expected);
    EXPECT_TRUE(Lines(LogType::Error).empty());
    ExpectKeyNeverLogged(Key);
}

TEST_F(DecryptionTest, StreamsAreNeverDecrypted) {
    // The 32 bytes are whole blocks under the very key that is set, so decrypting them would
    // succeed and the comparison would show it.
    const ByteArray cipher = AES::Encrypt(Counting(20), Key, Padding::Zeros);
    WriteFile("data.bin", cipher);
    ResourceLoader::decryptionKey = Key;
    EXPECT_EQ(ResourceLoader::LoadFile<MemoryStream>("data.bin", false).ToArray(), cipher);
}

TEST_F(DecryptionTest, FailedDecryptionIsLoggedAndTheStoredBytesAreUsed) {
    struct Case {
        const char* name;
        std::string key;
        ByteArray stored;
        std::string failure;  // what the error line names
    };
    // Plain ASCII, so that the text read gives the same bytes back.
    const ByteArray ascii32 = Testing::Bytes("{\"id\":\"plain descriptor of 32!\"}");
    // The first two cases have a good key and a length that is no multiple of 16; the other two
    // have 32 bytes and a key of wrong length. So each case can fail for one reason only, the one
    // its error line must name.
    const Case cases[] = {
        {"17 plain bytes", Key, Testing::Bytes("{\"id\":\"17 bytes\"}"), "not a complete block"},
        {"plain text of 5 bytes", Key, Testing::Bytes("{\"a\"}"), "not a complete block"},
        {"key of 10 bytes", "short-key!", ascii32, "key is not a valid size"},
        {"key of 17 UTF-8 bytes", "\xC3\xA9" + std::string(15, 'z'), ascii32, "key is not a valid size"},
    };
    for (const auto& c : cases) {
        capture->Clear();
        WriteFile("stored.bin", c.stored);
        ResourceLoader::decryptionKey = c.key;
        EXPECT_EQ(ResourceLoader::LoadFileAsBytes("stored.bin", false), c.stored) << c.name;
        EXPECT_EQ(ResourceLoader::LoadFile<std::string>("stored.bin", false),
                  std::string(c.stored.begin(), c.stored.end()))
            << c.name;
        const auto errors = Lines(LogType::Error);
        // One line for each of the two reads above: the failure is reported again on the second
        // read. The capture is cleared per case to keep this count exact.
        ASSERT_EQ(errors.size(), 2u) << c.name;
        for (const auto& error : errors) {
            EXPECT_EQ(error.rfind("Failed decrypting: ", 0), 0u) << error;
            EXPECT_NE(error.find(c.failure), std::string::npos) << error;
        }
        ExpectKeyNeverLogged(c.key);
    }
}

// Zero fill carries no mark that could be checked, so decryption cannot tell a wrong key or a
// plain file of 32 bytes from the real thing. Only the consumer of the bytes can notice, as an
// archive reader does when the result is no zip.
TEST_F(DecryptionTest, WholeBlocksUnderTheWrongKeyDecryptToOtherBytesWithoutError) {
    const ByteArray plain = Counting(32);
    WriteFile("plain.bin", plain);
    WriteEncrypted("other.bin", plain, "another-16b-key!");
    ResourceLoader::decryptionKey = Key;
    const ByteArray fromPlain = ResourceLoader::LoadFileAsBytes("plain.bin", false);
    const ByteArray fromOther = ResourceLoader::LoadFileAsBytes("other.bin", false);
    EXPECT_EQ(fromPlain.size(), 32u);
    EXPECT_NE(fromPlain, plain);
    EXPECT_EQ(fromOther.size(), 32u);
    EXPECT_NE(fromOther, plain);
    EXPECT_TRUE(Lines(LogType::Error).empty());
}

TEST_F(DecryptionTest, EncryptedPictureDecodesDespiteItsFill) {
    // Two by three pixels of four bytes each. Zeros added by the encryption may follow the end of
    // the PNG data, and the decoder has to ignore them.
    const Lumek::Image picture{2, 3, ByteArray(2 * 3 * 4, 90)};
    WriteEncrypted("mesh.png", Lumek::PngEncoder().Encode(picture));
    ResourceLoader::decryptionKey = Key;
    const auto texture = ResourceLoader::LoadTexture("mesh.png", false);
    EXPECT_EQ(texture->width(), 2);
    EXPECT_EQ(texture->height(), 3);
    EXPECT_EQ(texture->Pixels().rgba, picture.rgba);
}

TEST_F(DecryptionTest, EmptyKeyMeansPlainFiles) {
    WriteText("marked.json", "\xEF\xBB\xBF{}");
    ResourceLoader::decryptionKey = std::string();
    // Here the byte-order mark is dropped from the text, whereas the keyed read above returns it
    // along with the fill.
    EXPECT_EQ(ResourceLoader::LoadFile<std::string>("marked.json", false), "{}");
    EXPECT_TRUE(Lines(LogType::Error).empty());
}

TEST_F(DecryptionTest, SettingTheKeyMakesItASecretOfTheLog) {
    const std::string key = "never-in-a-log!!";
    // The assignment alone must register the key with the log: no file is read before Redact is
    // asked to mask it.
    ResourceLoader::decryptionKey = key;
    EXPECT_EQ(Lumek::Log::Redact("key " + key), "key ***");
}

}  // namespace
}  // namespace LumekAvatar

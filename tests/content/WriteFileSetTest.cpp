/*
 * Tests WriteFileSet against a real folder on disk: files written without a key must come back
 * byte for byte, and files written with a key must decrypt to the original bytes followed by
 * zeros. The fixture picks a folder path for each test, and its helpers read back and count what
 * landed there. Encrypted files are judged by decrypting them, not by comparing them with fixed
 * ciphertext.
 */
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include <gtest/gtest.h>

#include "SampleFiles.h"
#include "content/SampleContent.h"
#include "engine/crypto/AesEcb.h"

namespace Lumek::Content::Testing {
namespace {

namespace fs = std::filesystem;

// A fresh folder for one test, removed afterwards.
class WriteFileSetTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The random number keeps two runs of the same test apart. SetUp only clears the path, so
        // creating the folder is left to WriteFileSet.
        _dir = fs::temp_directory_path() / (std::string("lumek-content-") + info->name() + "-" + std::to_string(std::random_device{}()));
        fs::remove_all(_dir);
    }
    void TearDown() override { fs::remove_all(_dir); }

    std::vector<std::uint8_t> Read(const std::string& name) const {
        std::ifstream file(_dir / name, std::ios::binary);
        // A missing file is recorded as a failure but doesn't stop the test; the read then yields
        // an empty vector.
        EXPECT_TRUE(file) << name;
        return {std::istreambuf_iterator<char>(file), {}};
    }
    std::size_t FileCount() const {
        // A refused call may leave no folder at all, and the iterator would throw on a missing
        // path.
        if (!fs::exists(_dir)) {
            return 0;
        }
        std::size_t count = 0;
        for (const auto& entry : fs::recursive_directory_iterator(_dir)) {
            count += entry.is_regular_file() ? 1 : 0;
        }
        return count;
    }

    fs::path _dir;
};

std::vector<std::uint8_t> Bytes(std::size_t count, std::uint8_t seed) {
    std::vector<std::uint8_t> bytes(count);
    for (std::size_t i = 0; i < count; ++i) {
        // The sum is cut to eight bits, so Bytes(3, 250) gives 250, 1, 8.
        bytes[i] = static_cast<std::uint8_t>(seed + i * 7);
    }
    return bytes;
}

// The span points into the string, so the key must outlive it.
std::span<const std::uint8_t> KeyBytes(const std::string& key) {
    return {reinterpret_cast<const std::uint8_t*>(key.data()), key.size()};
}

TEST_F(WriteFileSetTest, WritesEveryFileUnchangedWithoutAKey) {
    const FileSet files = {{"a.json", Bytes(20, 1)}, {"faces/b.png", Bytes(5, 2)}, {"deep/er/c.bin", {}}};
    WriteFileSet(_dir, files);
    for (const auto& [name, bytes] : files) {
        EXPECT_EQ(Read(name), bytes) << name;
    }
    EXPECT_EQ(FileCount(), files.size());
}

TEST_F(WriteFileSetTest, EncryptsEveryFileToWholeBlocksWithZeroFill) {
    const FileSet files = {{"one.bin", Bytes(1, 3)}, {"fifteen.bin", Bytes(15, 4)}, {"sixteen.bin", Bytes(16, 5)},
                           {"twenty.bin", Bytes(20, 6)}, {"faces/32.bin", Bytes(32, 7)}};
    for (const std::string key : {"0123456789abcdef", "0123456789abcdef01234567", "0123456789abcdef0123456789abcdef"}) {
        WriteFileSet(_dir, files, key);
        for (const auto& [name, plain] : files) {
            const std::vector<std::uint8_t> stored = Read(name);
            // Rounds up to whole blocks: 1 and 15 become 16 and 20 becomes 32, while 16 stays 16,
            // so a full block gains no extra one.
            ASSERT_EQ(stored.size(), (plain.size() + 15) / 16 * 16) << name;
            EXPECT_NE(std::vector<std::uint8_t>(stored.begin(), stored.begin() + static_cast<long>(plain.size())), plain);
            std::vector<std::uint8_t> filled = plain;
            filled.resize(stored.size(), 0);
            // Padding::None keeps the zero fill in the result, where it can be compared.
            EXPECT_EQ(Crypto::AesEcbDecrypt(stored, KeyBytes(key), Crypto::Padding::None), filled) << name;
        }
    }
}

TEST_F(WriteFileSetTest, BadKeysAndPathsWriteNothing) {
    EXPECT_ANY_THROW(WriteFileSet(_dir, {{"a.bin", Bytes(4, 1)}}, "short key"));
    for (const char* path : {"../outside.bin", "/absolute.bin", "faces/../../outside.bin", ""}) {
        // The valid a.bin comes first, so the count of zero below also requires that a bad later
        // path leaves no earlier file behind.
        EXPECT_ANY_THROW(WriteFileSet(_dir, {{"a.bin", Bytes(4, 1)}, {path, Bytes(4, 2)}})) << path;
    }
    EXPECT_EQ(FileCount(), 0u);
}

TEST_F(WriteFileSetTest, EncryptedSampleDecryptsToTheSampleFiles) {
    const std::string key = "sample-key-16byt";
    WriteFileSet(_dir, Sample(), key);
    EXPECT_EQ(FileCount(), Sample().size());
    for (const auto& [name, plain] : Sample()) {
        const std::vector<std::uint8_t> stored = Read(name);
        ASSERT_EQ(stored.size() % 16, 0u) << name;
        const std::vector<std::uint8_t> decrypted = Crypto::AesEcbDecrypt(stored, KeyBytes(key), Crypto::Padding::Zeros);
        // The decrypted data may still carry its fill: it must begin with the plain bytes, and
        // whatever follows must be zero.
        ASSERT_GE(decrypted.size(), plain.size());
        EXPECT_TRUE(std::equal(plain.begin(), plain.end(), decrypted.begin())) << name;
        EXPECT_TRUE(std::all_of(decrypted.begin() + static_cast<long>(plain.size()), decrypted.end(),
                                [](std::uint8_t b) { return b == 0; }))
            << name;
    }
}

}  // namespace
}  // namespace Lumek::Content::Testing

// The NIST known-answer vectors (FIPS 197 appendices B and C, SP 800-38A F.1),
// read from their CAVP-style files.
#include "engine/crypto/AesEcb.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <stdexcept>
#include <string>

namespace Lumek::Crypto {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Reads two digits per byte, so "0aff" gives 0x0a and 0xff. An odd length is refused up front,
// since the last byte would otherwise be read from a single digit.
Bytes FromHex(const std::string& hex)
{
    if (hex.size() % 2 != 0)
        throw std::invalid_argument("odd number of hex digits: " + hex);
    Bytes bytes;
    for (std::size_t i = 0; i < hex.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

struct Record {
    std::string where;  // file, section and count, for failure messages
    bool encrypt = true;
    Bytes key;
    Bytes plain;
    Bytes cipher;
};

// Carriage returns are stripped too, so files with CRLF line ends read the same as those with LF.
std::string Trim(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r");
    const auto last = text.find_last_not_of(" \t\r");
    // For text that is all blanks, first is npos and substr would throw, so that case is answered
    // separately.
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

// Reads "[ENCRYPT]" / "[DECRYPT]" sections of "NAME = value" records; a record
// ends with its fourth field. '#' lines are comments.
std::vector<Record> ReadRsp(const std::filesystem::path& path)
{
    std::ifstream in(path);
    if (!in)
        throw std::runtime_error("cannot read " + path.string());
    std::vector<Record> records;
    std::string section;
    // Keyed by name, so the fields of a record may come in any order. A repeated name overwrites
    // its value and doesn't bring the record closer to four.
    std::map<std::string, std::string> fields;
    std::string line;
    while (std::getline(in, line)) {
        line = Trim(line);
        if (line.empty() || line[0] == '#')
            continue;
        if (line.front() == '[') {
            // Stays in force for every record up to the next header.
            section = line;
            continue;
        }
        const auto equals = line.find('=');
        if (equals == std::string::npos)
            throw std::runtime_error(path.string() + ": unexpected line: " + line);
        fields[Trim(line.substr(0, equals))] = Trim(line.substr(equals + 1));
        if (fields.size() < 4)
            continue;
        // Tested only when a record is complete, so an unknown header does no harm until a record
        // ends under it.
        if (section != "[ENCRYPT]" && section != "[DECRYPT]")
            throw std::runtime_error(path.string() + ": record outside a known section");
        Record record;
        // Four fields with other names also get this far; at() then throws instead of yielding an
        // empty value.
        record.where = path.filename().string() + " " + section + " COUNT " + fields.at("COUNT");
        record.encrypt = section == "[ENCRYPT]";
        record.key = FromHex(fields.at("KEY"));
        record.plain = FromHex(fields.at("PLAINTEXT"));
        record.cipher = FromHex(fields.at("CIPHERTEXT"));
        records.push_back(std::move(record));
        // Without this the map would still hold four names, and the next record would count as
        // complete after its first line.
        fields.clear();
    }
    // A file cut off inside a record fails here instead of quietly testing fewer vectors.
    if (!fields.empty())
        throw std::runtime_error(path.string() + ": incomplete last record");
    return records;
}

class AesKnownAnswer : public testing::TestWithParam<const char*> {};

TEST_P(AesKnownAnswer, EveryRecordMatches)
{
    const std::filesystem::path path = std::filesystem::path(LUMEK_TESTDATA_DIR) / "aes" / GetParam();
    // Missing vector files skip the test rather than fail it; GTEST_SKIP returns at once.
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << "no test vectors at " << path;
    const std::vector<Record> records = ReadRsp(path);
    std::size_t encryptRecords = 0;
    for (const Record& record : records) {
        SCOPED_TRACE(record.where);
        if (record.encrypt) {
            ++encryptRecords;
            EXPECT_EQ(AesEcbEncrypt(record.plain, record.key, Padding::None), record.cipher);
        } else {
            EXPECT_EQ(AesEcbDecrypt(record.cipher, record.key, Padding::None), record.plain);
        }
    }
    // Both directions and all three key sizes must have been exercised.
    EXPECT_GT(encryptRecords, 0u);
    // More records than encrypting ones means that at least one decrypts.
    EXPECT_GT(records.size(), encryptRecords);
    std::set<std::size_t> keySizes;
    for (const Record& record : records)
        keySizes.insert(record.key.size());
    // The set is built per file, so each vector file has to cover the three key sizes by itself.
    EXPECT_EQ(keySizes, (std::set<std::size_t>{16, 24, 32}));
}

INSTANTIATE_TEST_SUITE_P(NistVectors, AesKnownAnswer, testing::Values("fips197_examples.rsp", "sp800_38a_f1_ecb.rsp"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             // The suffix is the text before the first underscore, fips197 or
                             // sp800. GoogleTest needs suffixes to be unique and without dots, so
                             // the whole file name wouldn't do.
                             return std::string(info.param).substr(0, std::string(info.param).find('_'));
                         });

} // namespace
} // namespace Lumek::Crypto

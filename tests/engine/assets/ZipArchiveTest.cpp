/*
 * Tests that ZipWriter and ZipArchive agree with each other and that damaged archives end in an
 * ArchiveError. Archives are built in memory from named byte lists, and the damage is done on the
 * raw bytes: cutting them off, filling them up with zeros or patching single header fields. For
 * the patches small helpers find the central directory records, whose offsets lead on to the local
 * headers and the compressed data. Damage to one entry must leave the others readable.
 */
#include "engine/assets/ArchiveError.h"
#include "engine/assets/ZipArchive.h"
#include "engine/assets/ZipLimits.h"
#include "engine/assets/ZipWriter.h"

#include <gtest/gtest.h>

#include "support/TestBytes.h"

#include <algorithm>
#include <ostream>
#include <random>
#include <string>

namespace Lumek {
namespace {

using Bytes = std::vector<std::uint8_t>;

using Testing::RandomBytes;

using Testing::TextBytes;

struct NamedBytes {
    std::string name;
    Bytes bytes;
};

// Entries of the kinds an asset archive holds, including an empty one, data
// that does not compress and data that compresses very well.
std::vector<NamedBytes> SampleEntries()
{
    // 200000 bytes of "wave " over and over, the case that compresses very well.
    Bytes repetitive;
    for (int i = 0; i < 200000; ++i)
        repetitive.push_back(static_cast<std::uint8_t>("wave "[i % 5]));
    return {
        {"hat.glb", RandomBytes(5000, 1)},
        {"wave.txt", TextBytes("{\"id\":\"wave\",\"loop\":true}")},
        {"empty.json", {}},
        {"pictures/face.png", RandomBytes(70000, 2)},
        {"clips/repetitive.txt", repetitive},
        {"b\xc3\xa4r.txt", TextBytes("a name outside ASCII")},
    };
}

Bytes BuildArchive(const std::vector<NamedBytes>& entries)
{
    ZipWriter writer;
    for (const NamedBytes& entry : entries)
        writer.Add(entry.name, entry.bytes);
    return writer.Finish();
}

// Runs `call` and checks that it throws ArchiveError whose message holds `part`.
template <typename Call>
void ExpectArchiveError(Call call, const std::string& part)
{
    // Just ArchiveError is caught; another exception leaves the function and fails the test on its
    // own.
    try {
        call();
        ADD_FAILURE() << "no ArchiveError, expected one mentioning \"" << part << "\"";
    } catch (const ArchiveError& error) {
        EXPECT_NE(std::string(error.what()).find(part), std::string::npos) << error.what();
    }
}

std::uint32_t Read32(const Bytes& bytes, std::size_t at)
{
    // Zip numbers are little-endian. The top byte is cast first because shifting a byte of 0x80 or
    // more by 24 as an int would reach the sign bit.
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

void Write32(Bytes& bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Offsets of the central directory records of an archive without a comment.
std::vector<std::size_t> CentralRecords(const Bytes& archive)
{
    // Without a comment the end record is exactly the last 22 bytes. It holds the number of
    // entries at offset 10 and the start of the central directory at offset 16.
    const std::size_t end = archive.size() - 22;
    EXPECT_EQ(Read32(archive, end), 0x06054b50u);
    const std::size_t count = archive[end + 10] | archive[end + 11] << 8;
    std::size_t at = Read32(archive, end + 16);
    std::vector<std::size_t> records;
    for (std::size_t i = 0; i < count; ++i) {
        EXPECT_EQ(Read32(archive, at), 0x02014b50u);
        records.push_back(at);
        const std::size_t nameLength = archive[at + 28] | archive[at + 29] << 8;
        const std::size_t extraLength = archive[at + 30] | archive[at + 31] << 8;
        const std::size_t commentLength = archive[at + 32] | archive[at + 33] << 8;
        // A record is 46 fixed bytes and three parts of variable length: one named a.txt, with no
        // extra data and no comment, takes 51.
        at += 46 + nameLength + extraLength + commentLength;
    }
    return records;
}

// Offsets of 32-bit fields within a central directory record, for Read32 and Write32.
constexpr std::size_t CompressedSizeField = 20;
constexpr std::size_t SizeField = 24;
constexpr std::size_t LocalHeaderField = 42;

TEST(ZipArchive, RoundTripKeepsNamesOrderAndBytes)
{
    const std::vector<NamedBytes> entries = SampleEntries();
    const std::unique_ptr<ZipArchive> archive = ZipArchive::Open(BuildArchive(entries));
    std::vector<std::string> names;
    for (const NamedBytes& entry : entries)
        names.push_back(entry.name);
    EXPECT_EQ(archive->EntryNames(), names);
    for (const NamedBytes& entry : entries) {
        SCOPED_TRACE(entry.name);
        EXPECT_TRUE(archive->Has(entry.name));
        EXPECT_EQ(archive->Read(entry.name), entry.bytes);
        // A second read gives the same bytes.
        EXPECT_EQ(archive->Read(entry.name), entry.bytes);
    }
    EXPECT_FALSE(archive->Has("missing.glb"));
    // Names are matched with regard to case.
    EXPECT_FALSE(archive->Has("HAT.GLB"));
    // Asking for an entry that is not there throws and names it, unlike Has, which answers false.
    ExpectArchiveError([&] { archive->Read("missing.glb"); }, "'missing.glb': not in the archive");
}

TEST(ZipWriter, DeflatesEntries)
{
    const Bytes text(300000, 'a');
    const Bytes archive = BuildArchive({{"long.txt", text}});
    // 300000 equal bytes must shrink to less than 3000, headers included, which storing them
    // unpacked could not do.
    EXPECT_LT(archive.size(), text.size() / 100);
    EXPECT_EQ(ZipArchive::Open(archive)->Read("long.txt"), text);
}

TEST(ZipWriter, SameEntriesGiveTheSameArchive)
{
    // Two separate runs must match byte for byte, so nothing that varies between runs may get into
    // the archive.
    EXPECT_EQ(BuildArchive(SampleEntries()), BuildArchive(SampleEntries()));
}

TEST(ZipWriter, RejectsBadEntries)
{
    ZipWriter writer;
    // The failed calls come first on purpose: neither an early Finish nor a refused Add may spoil
    // the writer, which goes on to build a good archive with the first a.txt.
    ExpectArchiveError([&] { writer.Finish(); }, "at least one entry");
    ExpectArchiveError([&] { writer.Add("", TextBytes("x")); }, "needs a name");
    writer.Add("a.txt", TextBytes("first"));
    ExpectArchiveError([&] { writer.Add("a.txt", TextBytes("second")); }, "'a.txt' added twice");
    EXPECT_EQ(ZipArchive::Open(writer.Finish())->Read("a.txt"), TextBytes("first"));
}

// Decrypted archives end in the cipher's zero fill.
TEST(ZipArchive, OpensWithTrailingZeroBytes)
{
    const std::vector<NamedBytes> entries = SampleEntries();
    const Bytes archive = BuildArchive(entries);
    // A fill of 1 to 15 bytes is what padding to blocks of 16 can add.
    for (std::size_t fill = 1; fill <= 15; ++fill) {
        SCOPED_TRACE(fill);
        Bytes filled = archive;
        // The zeros come after the end record, so the archive no longer ends with it and opening
        // has to look further back.
        filled.resize(archive.size() + fill, 0);
        const std::unique_ptr<ZipArchive> opened = ZipArchive::Open(filled);
        ASSERT_EQ(opened->EntryNames().size(), entries.size());
        for (const NamedBytes& entry : entries)
            EXPECT_EQ(opened->Read(entry.name), entry.bytes) << entry.name;
    }
}

TEST(ZipArchive, RejectsTruncatedArchives)
{
    const Bytes archive = BuildArchive(SampleEntries());
    // The lengths lie around the 22-byte end record: too short for one, just long enough, cut
    // right before it, one byte earlier, and cut inside it.
    const std::vector<std::size_t> lengths = {1, 4, 21, 22, 100, archive.size() / 2, archive.size() - 23,
                                              archive.size() - 22, archive.size() - 5, archive.size() - 1};
    // Empty input has a message of its own and is therefore kept out of the loop.
    ExpectArchiveError([&] { ZipArchive::Open({}); }, "no data");
    for (std::size_t length : lengths) {
        SCOPED_TRACE(length);
        ExpectArchiveError([&] { ZipArchive::Open(Bytes(archive.begin(), archive.begin() + static_cast<long>(length))); },
                           "Archive: cannot open");
    }
}

// Every prefix of a small archive, with and without zero fill, either fails
// to open or gives entries that read correctly or fail with ArchiveError.
TEST(ZipArchive, EveryPrefixFailsCleanly)
{
    const std::vector<NamedBytes> entries = {{"a.txt", TextBytes("alpha alpha alpha")}, {"b.bin", RandomBytes(40, 3)}};
    const Bytes archive = BuildArchive(entries);
    for (std::size_t length = 0; length < archive.size(); ++length) {
        for (std::size_t fill : {0, 7}) {
            // A prefix with zeros added can be a whole archive again: the end record closes with a
            // comment length of 0, so losing its last byte and gaining 7 zeros restores it with 6
            // to spare. Opening is therefore allowed to succeed.
            Bytes prefix(archive.begin(), archive.begin() + static_cast<long>(length));
            prefix.resize(length + fill, 0);
            try {
                const std::unique_ptr<ZipArchive> opened = ZipArchive::Open(prefix);
                for (const NamedBytes& entry : entries) {
                    try {
                        // Once opened, an entry may fail to read, but bytes that do come back must
                        // be the right ones.
                        EXPECT_EQ(opened->Read(entry.name), entry.bytes) << length;
                    } catch (const ArchiveError&) {
                    }
                }
            } catch (const ArchiveError&) {
            }
        }
    }
}

TEST(ZipArchive, RejectsDataThatIsNoArchive)
{
    // Random bytes, zeros in small and large amounts, JSON text and the start of a PNG picture.
    const std::vector<Bytes> garbage = {RandomBytes(1, 4), RandomBytes(4096, 5), Bytes(16, 0), Bytes(70000, 0),
                                        TextBytes("{\"id\":\"not an archive\"}"),
                                        Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13}};
    for (const Bytes& bytes : garbage) {
        SCOPED_TRACE(bytes.size());
        ExpectArchiveError([&] { ZipArchive::Open(bytes); }, "Archive: cannot open");
    }
}

struct Patch {
    std::string name;
    std::size_t field;    // offset in the entry's central directory record
    std::int64_t change;  // added to the 32-bit field; or, with `absolute`, its new value
    bool absolute;
    std::string expected;  // a part of the error's message
};

// GoogleTest finds this function by its name and parameters and prints the patch's name in its
// messages instead of the raw bytes of the struct.
void PrintTo(const Patch& patch, std::ostream* out)
{
    *out << patch.name;
}

class PatchedEntry : public testing::TestWithParam<Patch> {};

// The second entry's central directory record is edited; reading it must
// fail with an error naming it, and the other entries must stay readable.
TEST_P(PatchedEntry, FailsNamingTheEntry)
{
    const Patch& patch = GetParam();
    const std::vector<NamedBytes> entries = {{"first.txt", TextBytes("first entry, left alone")},
                                             {"model.glb", RandomBytes(3000, 6)},
                                             {"last.txt", TextBytes("last entry, left alone")}};
    Bytes archive = BuildArchive(entries);
    // Record 1 is model.glb, the entry between two that are left alone.
    const std::size_t record = CentralRecords(archive).at(1);
    const std::uint32_t old = Read32(archive, record + patch.field);
    // The sum is made in 64 bits and then cut to the field's 32, so a change of -1 works too: 3000
    // becomes 2999.
    Write32(archive, record + patch.field,
            static_cast<std::uint32_t>(patch.absolute ? patch.change : old + patch.change));

    std::unique_ptr<ZipArchive> opened;
    try {
        // Just the bad local header offset may be noticed while opening. Each wrong size must let
        // the archive open and be reported when the entry is read.
        opened = ZipArchive::Open(archive);
    } catch (const ArchiveError& error) {
        // Only damage that libzip can see in the directory itself may stop the whole archive.
        EXPECT_EQ(patch.field, LocalHeaderField) << error.what();
        return;
    }
    ExpectArchiveError([&] { opened->Read("model.glb"); }, "'model.glb'");
    // The second read must fail like the first, so a failure may not leave something half read
    // behind that a later call returns.
    ExpectArchiveError([&] { opened->Read("model.glb"); }, patch.expected);
    EXPECT_EQ(opened->Read("first.txt"), entries[0].bytes);
    EXPECT_EQ(opened->Read("last.txt"), entries[2].bytes);
}

// The cases go from sizes above the limit to those below it that still cannot be right: 200 MiB is
// under 256 MiB, but the entry has about 3000 bytes of packed data. Sizes off by one are plausible
// in themselves and show up only when the entry is unpacked.
INSTANTIATE_TEST_SUITE_P(
    Sizes, PatchedEntry,
    testing::Values(Patch{"HugeSize", SizeField, 0x7fffffff, true, "more than the 256 MiB"},
                    Patch{"SizeJustPastTheLimit", SizeField, static_cast<std::int64_t>(MaxZipEntrySize) + 1, true,
                          "more than the 256 MiB"},
                    Patch{"SizeFarPastTheData", SizeField, 200ll << 20, true, "more than compressed data can expand to"},
                    Patch{"SizeOneMore", SizeField, 1, false, "model.glb"},
                    Patch{"SizeOneLess", SizeField, -1, false, "model.glb"},
                    Patch{"CompressedSizeFarPastTheFile", CompressedSizeField, 0x40000000, true, "more than the whole archive"},
                    Patch{"CompressedSizeZero", CompressedSizeField, 0, true, "model.glb"},
                    Patch{"LocalHeaderPastTheFile", LocalHeaderField, 0x7ffffff0, true, "model.glb"}),
    [](const testing::TestParamInfo<Patch>& info) { return info.param.name; });

TEST(ZipArchive, RejectsCorruptCompressedData)
{
    // One entry hardly compresses and the other shrinks a great deal, so the damage hits two very
    // different kinds of packed data.
    const std::vector<NamedBytes> entries = {{"model.glb", RandomBytes(3000, 7)},
                                             {"clip.txt", Bytes(20000, 'x')}};
    const Bytes archive = BuildArchive(entries);
    const std::vector<std::size_t> records = CentralRecords(archive);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(entries[i].name);
        const std::size_t local = Read32(archive, records[i] + LocalHeaderField);
        // A local header has 30 fixed bytes, then the name and the extra data, whose lengths are
        // at offsets 26 and 28. These lengths are read from the local header itself, since its
        // extra data may differ from that in the central record.
        const std::size_t data = local + 30 + (archive[local + 26] | archive[local + 27] << 8) +
                                 (archive[local + 28] | archive[local + 29] << 8);
        const std::size_t compressed = Read32(archive, records[i] + CompressedSizeField);
        // The first, the middle and the last packed byte.
        for (std::size_t at : {data, data + compressed / 2, data + compressed - 1}) {
            Bytes damaged = archive;
            // Flipping bits with a value other than zero changes the byte for certain.
            damaged[at] ^= 0x5a;
            // The directory is untouched, so the archive must open and the damage must come out
            // when the entry is read.
            const std::unique_ptr<ZipArchive> opened = ZipArchive::Open(damaged);
            ExpectArchiveError([&] { opened->Read(entries[i].name); }, "'" + entries[i].name + "'");
        }
    }
}

TEST(ZipArchive, RejectsTwoEntriesOfOneName)
{
    Bytes archive = BuildArchive({{"a.txt", TextBytes("one")}, {"b.txt", TextBytes("two")}});
    const std::size_t second = CentralRecords(archive).at(1);
    // The name follows the 46 fixed bytes of the record. This check makes sure the edit below hits
    // the b of b.txt and turns it into a second a.txt; the local header keeps the old name.
    ASSERT_EQ(archive[second + 46], 'b');
    archive[second + 46] = 'a';
    ExpectArchiveError([&] { ZipArchive::Open(archive); }, "'a.txt': the archive holds two entries");
}

} // namespace
} // namespace Lumek

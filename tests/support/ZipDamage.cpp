/*
 * Finds the first local or central record of a zip archive by its four-byte signature and
 * overwrites bytes at fixed offsets from it, in a by-value copy that is returned at its original
 * length.
 */
#include "ZipDamage.h"

#include <cstddef>
#include <stdexcept>

namespace Lumek::Testing {
namespace {

constexpr std::uint8_t LocalHeader = 0x03;    // "PK\3\4"
constexpr std::uint8_t CentralHeader = 0x01;  // "PK\1\2"

// The offset of the first record of that kind.
std::size_t FirstRecord(const Bytes& archive, std::uint8_t kind) {
    for (std::size_t at = 0; at + 4 <= archive.size(); ++at)
        if (archive[at] == 'P' && archive[at + 1] == 'K' && archive[at + 2] == kind && archive[at + 3] == kind + 1)
            return at;
    throw std::runtime_error("the archive has no such zip record");
}

}  // namespace

Bytes WithHugeDeclaredEntry(Bytes archive) {
    const std::size_t central = FirstRecord(archive, CentralHeader);
    // Stored low byte first, FF FF FF 7F reads as 0x7FFFFFFF, the largest signed 32-bit value.
    for (int i = 0; i < 4; ++i) archive[central + 24 + i] = i == 3 ? 0x7F : 0xFF;  // uncompressed size
    return archive;
}

Bytes WithWrongChecksum(Bytes archive) {
    archive[FirstRecord(archive, LocalHeader) + 14] ^= 0x5A;
    archive[FirstRecord(archive, CentralHeader) + 16] ^= 0x5A;
    return archive;
}

Bytes WithBadDeflateData(Bytes archive) {
    const std::size_t local = FirstRecord(archive, LocalHeader);
    // Both lengths are little-endian 16-bit fields; a 5-byte name and no extra field put the data
    // at local + 35.
    const std::size_t nameLength = archive[local + 26] | archive[local + 27] << 8;
    const std::size_t extraLength = archive[local + 28] | archive[local + 29] << 8;
    const std::size_t data = local + 30 + nameLength + extraLength;
    for (std::size_t i = 0; i < 8; ++i) archive[data + i] = 0xFF;
    return archive;
}

}  // namespace Lumek::Testing

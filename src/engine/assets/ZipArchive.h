#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct zip;

namespace Lumek {

// A zip container read from bytes in memory: the asset archive's container.
// The archive keeps its bytes for its whole life. Bytes after the archive's
// end record, such as the zero fill of a decrypted file, are ignored.
// Entries are read whole, within the bounds of ZipLimits.h. Not for use from
// several threads at once.
class ZipArchive {
public:
    // Throws ArchiveError when the bytes are empty, truncated or not a zip
    // archive, or when two entries have the same name.
    static std::unique_ptr<ZipArchive> Open(std::vector<std::uint8_t> bytes);

    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    // Entry names in the order the archive stores them.
    std::vector<std::string> EntryNames() const;
    bool Has(const std::string& name) const;

    // The entry's bytes, exactly its declared size. Throws ArchiveError naming
    // the entry when it is missing, larger than the limits allow, or corrupt
    // (bad compressed data, wrong checksum, length other than declared).
    std::vector<std::uint8_t> Read(const std::string& name) const;

private:
    explicit ZipArchive(std::vector<std::uint8_t> bytes);

    std::vector<std::uint8_t> _bytes;
    zip* _zip = nullptr;
    std::vector<std::string> _names;
    std::map<std::string, std::uint64_t> _indices;
};

} // namespace Lumek

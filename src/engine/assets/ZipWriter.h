#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace Lumek {

// Builds a zip container in memory, every entry deflated: the asset
// archive's container as ZipArchive reads it.
class ZipWriter {
public:
    // Keeps a copy of the bytes under the entry name. Throws ArchiveError for
    // an empty name, a name already added, or an entry past the size limit.
    void Add(const std::string& name, std::span<const std::uint8_t> bytes);

    // The archive of every entry added so far, in the order they were added.
    // Throws ArchiveError when nothing was added or libzip fails.
    std::vector<std::uint8_t> Finish();

private:
    struct Entry {
        std::string name;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Entry> _entries;
};

} // namespace Lumek

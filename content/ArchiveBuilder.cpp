/*
 * Passes named entries on to a zip writer and returns the archive's bytes; each add returns the
 * builder so that calls can be chained.
 */
#include "ArchiveBuilder.h"

namespace Lumek::Content {

ArchiveBuilder& ArchiveBuilder::Add(const std::string& entryName, std::span<const std::uint8_t> bytes) {
    _writer.Add(entryName, bytes);
    return *this;
}

ArchiveBuilder& ArchiveBuilder::AddText(const std::string& entryName, const std::string& text) {
    const auto* first = reinterpret_cast<const std::uint8_t*>(text.data());
    // The text's bytes go in as they are, without a terminating NUL.
    _writer.Add(entryName, std::span<const std::uint8_t>(first, text.size()));
    return *this;
}

std::vector<std::uint8_t> ArchiveBuilder::Finish() { return _writer.Finish(); }

}  // namespace Lumek::Content

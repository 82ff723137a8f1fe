#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/assets/ZipWriter.h"

namespace Lumek::Content {

// Builds the bytes of an asset archive: a zip of named entries, such as
// "<asset>.glb" for a scene object or "<asset>.txt" for a text asset.
class ArchiveBuilder {
public:
    ArchiveBuilder& Add(const std::string& entryName, std::span<const std::uint8_t> bytes);
    ArchiveBuilder& AddText(const std::string& entryName, const std::string& text);
    std::vector<std::uint8_t> Finish();

private:
    ZipWriter _writer;
};

}  // namespace Lumek::Content

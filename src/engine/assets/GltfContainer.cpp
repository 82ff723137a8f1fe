/*
 * Checks the outer structure of a model file and finds its JSON text before a parser runs. The
 * size limit comes first, then the magic number selects either the chunk checks for binary files
 * or the trimming of plain text. Both routes end in the same nesting check. The result holds views
 * into the caller's bytes, which must therefore outlive it.
 */
#include "engine/assets/GltfContainer.h"

#include "engine/assets/ModelError.h"
#include "engine/assets/ModelLimits.h"


namespace Lumek::Gltf {

namespace {

constexpr std::uint32_t GlbMagic = 0x46546c67;      // "glTF"
constexpr std::uint32_t JsonChunkType = 0x4e4f534a;  // "JSON"
constexpr std::uint32_t BinChunkType = 0x004e4942;   // "BIN\0"
constexpr std::size_t GlbHeaderSize = 12;
constexpr std::size_t ChunkHeaderSize = 8;

[[noreturn]] void Fail(const std::string& file, const std::string& what)
{
    throw ModelError(file + ": " + what);
}

// Assembles a little-endian value byte by byte, independent of alignment and host byte order: 67
// 6c 54 46 gives 0x46546c67. The caller must ensure that four bytes are available at the position.
std::uint32_t ReadU32(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
           static_cast<std::uint32_t>(bytes[at + 2]) << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

// tinygltf turns JSON into its own values recursively, so deep nesting must
// be refused before it starts.
void CheckJsonDepth(std::string_view json, const std::string& file)
{
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (inString) {
            // Skips the escaped character, so an escaped quote does not end the string and
            // brackets after it are still treated as text.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > MaxModelJsonDepth)
                Fail(file, "the glTF JSON nests deeper than " + std::to_string(MaxModelJsonDepth) + " levels");
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
}

GltfContainer SplitGlb(std::span<const std::uint8_t> bytes, const std::string& file)
{
    // Twenty bytes, the file header plus one chunk header, must exist before the fixed offsets
    // below can be read.
    if (bytes.size() < GlbHeaderSize + ChunkHeaderSize)
        Fail(file, "binary glTF is truncated (" + std::to_string(bytes.size()) + " bytes)");
    const std::uint32_t version = ReadU32(bytes, 4);
    if (version != 2)
        Fail(file, "binary glTF version " + std::to_string(version) + " is not supported");
    const std::uint32_t length = ReadU32(bytes, 8);
    if (length > bytes.size())
        Fail(file, "binary glTF is truncated: it declares " + std::to_string(length) + " bytes but has " +
                       std::to_string(bytes.size()));
    // Tested again on the declared length, since a long file may declare a short one and the reads
    // below are confined to that length. Bytes past it are dropped.
    if (length < GlbHeaderSize + ChunkHeaderSize)
        Fail(file, "binary glTF declares a length of only " + std::to_string(length) + " bytes");
    const std::span<const std::uint8_t> glb = bytes.first(length);

    // Held in 64 bits so that adding the 20 header bytes cannot wrap for lengths near the 32-bit
    // limit.
    const std::uint64_t jsonLength = ReadU32(glb, 12);
    if (ReadU32(glb, 16) != JsonChunkType)
        Fail(file, "binary glTF does not start with a JSON chunk");
    const std::uint64_t jsonEnd = GlbHeaderSize + ChunkHeaderSize + jsonLength;
    if (jsonLength == 0 || jsonEnd > length)
        Fail(file, "binary glTF's JSON chunk of " + std::to_string(jsonLength) + " bytes does not fit in the file");
    // The second chunk is optional. With a length of 100 and 40 bytes of JSON, jsonEnd is 60, the
    // next header ends at 68 and the BIN data may have at most 32 bytes.
    if (jsonEnd < length) {
        if (jsonEnd + ChunkHeaderSize > length)
            Fail(file, "binary glTF is truncated inside the header of its second chunk");
        const std::uint64_t binLength = ReadU32(glb, static_cast<std::size_t>(jsonEnd));
        if (ReadU32(glb, static_cast<std::size_t>(jsonEnd) + 4) != BinChunkType)
            Fail(file, "binary glTF's second chunk is not a BIN chunk");
        if (jsonEnd + ChunkHeaderSize + binLength > length)
            Fail(file, "binary glTF's BIN chunk of " + std::to_string(binLength) + " bytes does not fit in the file");
    }

    GltfContainer container;
    container.binary = true;
    container.content = glb;
    container.json = std::string_view(reinterpret_cast<const char*>(glb.data()) + GlbHeaderSize + ChunkHeaderSize,
                                      static_cast<std::size_t>(jsonLength));
    return container;
}

} // namespace

GltfContainer SplitGltfContainer(std::span<const std::uint8_t> bytes, const std::string& file)
{
    if (bytes.size() > MaxModelFileSize)
        Fail(file, "the file has " + std::to_string(bytes.size()) + " bytes, more than the " +
                       std::to_string(MaxModelFileSize >> 20) + " MiB a model may have");
    GltfContainer container;
    if (bytes.size() >= 4 && ReadU32(bytes, 0) == GlbMagic) {
        container = SplitGlb(bytes, file);
    } else {
        // Trailing zero bytes are padding rather than JSON, so "{}" followed by two zeros is cut
        // to 2 bytes; a file of nothing but zeros counts as empty.
        std::size_t size = bytes.size();
        while (size > 0 && bytes[size - 1] == 0)
            --size;
        if (size == 0)
            Fail(file, "no glTF data");
        container.content = bytes.first(size);
        container.json = std::string_view(reinterpret_cast<const char*>(bytes.data()), size);
    }
    CheckJsonDepth(container.json, file);
    return container;
}

} // namespace Lumek::Gltf

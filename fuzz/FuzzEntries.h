#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace LumekFuzz {

using Input = std::span<const std::uint8_t>;

// The entry functions of the fuzz targets, shared with the suite that replays
// kept findings. Each runs one input through the real code path. Input the
// code rejects with a clear error (a std::runtime_error with a message, the
// kind every part of the player and the module throws) passes; any other
// exception escapes and a broken invariant aborts, so that libFuzzer reports
// either as a crash, as it does sanitizer reports.

struct HostCall {
    std::string method;
    std::optional<std::string> argument;
};

// First byte even (BridgeInitiate): the rest is the argument of Initiate; odd
// (BridgeExportAvatar): of ExportAvatar. Delivered through the bridge of a
// module host made once per process, after DisableRendering; then two frames
// are stepped (enough for an initiation to show its avatar and for an export
// run). Returns the host calls the module
// made meanwhile. Export requests that the exporter accepts but that ask for
// more than MaxExportPixelFrames (pixels a frame times frames) are skipped:
// a valid request may ask for hours of rendering, which is no finding and
// would leave the fuzzer no time for anything else.
std::vector<HostCall> BridgeDocuments(Input input);
inline constexpr double MaxExportPixelFrames = 1 << 22;
inline constexpr std::uint8_t BridgeInitiate = 0, BridgeExportAvatar = 1;
// The input as an accessory descriptor file, and as the text asset of an
// animation archive, each loaded as the module loads them.
void Descriptors(Input input);
// The input as an asset archive (every asset of every kind under every asset
// name, copies of its scene templates animated for two frames), and as a
// glTF model read directly.
void Archives(Input input);
// The input as a picture file loaded as a texture.
void Pictures(Input input);
// First byte modulo 4: the index of the key in CipherKeys (16, 24 or 32
// bytes, or one of no usable length); the rest is a resource file read as
// bytes and as text while that key is set.
void Cipher(Input input);
inline constexpr const char* CipherKeys[] = {"0123456789abcdef", "0123456789abcdef01234567",
                                             "0123456789abcdef0123456789abcdef", "not a key"};
// Each line of the input parsed as a line of a `run` script.
void CliLines(Input input);

struct FuzzTarget {
    const char* name;  // <name>_fuzzer, and the folder of its kept findings
    void (*entry)(Input input);
};
std::span<const FuzzTarget> Targets();

}  // namespace LumekFuzz

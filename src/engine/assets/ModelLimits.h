#pragma once

#include <cstdint>

namespace Lumek {

// Bounds on the glTF models the player reads. Each is checked before the
// memory it guards is allocated.

// The whole .glb or .gltf file.
inline constexpr std::uint64_t MaxModelFileSize = 256ull * 1024 * 1024;
// Nesting of JSON arrays and objects; real files stay below 10.
inline constexpr int MaxModelJsonDepth = 64;
// Everything the reader produces from buffers (vertices, indices, matrices,
// key frames, picture bytes). One accessor used by many primitives counts
// every time it is read, so sharing cannot multiply the memory used.
inline constexpr std::uint64_t MaxModelDataSize = 512ull * 1024 * 1024;

} // namespace Lumek

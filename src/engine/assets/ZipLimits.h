#pragma once

#include <cstdint>

namespace Lumek {

// Bounds on what one archive entry may expand to, checked on the sizes the
// archive declares before any memory is allocated for the entry.
inline constexpr std::uint64_t MaxZipEntrySize = 256ull * 1024 * 1024;
// Deflate reaches about 1:1032 at best; an entry that claims more than this
// ratio (plus a little for tiny entries) cannot be real data.
inline constexpr std::uint64_t MaxZipExpansionRatio = 1024;
inline constexpr std::uint64_t ZipExpansionAllowance = 1024 * 1024;

} // namespace Lumek

#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace LumekAvatar {

// How far an export run has got, told after every frame index it rendered.
struct ExportProgress {
    struct Entry {
        std::string fileName;       // the request entry's prefix
        std::int32_t rendered = 0;  // frames of this entry rendered so far
        std::int32_t frames = 0;    // the entry's frame count
    };
    std::int32_t processedFrames = 0;  // frame indices rendered across all scenes
    std::int32_t maxFrames = 0;        // frame indices the run renders
    std::vector<Entry> entries;        // in request order
};

}  // namespace LumekAvatar

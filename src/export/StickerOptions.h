#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "Model/Export/ExportConfig.h"
#include "engine/image/AnimatedImageEncoder.h"
#include "engine/image/ImageCompositing.h"

namespace LumekAvatar {

// How one export entry's frames are written, read from its optional members
// and checked before anything is built. Default-constructed: numbered PNG
// files of the whole render, as without those members.
struct StickerOptions {
    struct Canvas {
        std::int32_t width = 0;
        std::int32_t height = 0;
        std::int32_t margin = 0;
    };

    // Pixels of free space kept around the box all frames cover when cropping.
    static constexpr int CropMargin = 4;

    std::optional<Lumek::AnimationOptions> animation;  // none: numbered PNG files
    bool crop = false;
    std::optional<Lumek::Rgba> background;
    std::optional<Canvas> canvas;

    // Throws ArgumentException naming the entry and the value for an unknown
    // format, a quality outside 0 to 100 or on another format than WebP, a
    // colour that is not #RRGGBB or #RRGGBBAA, or a canvas that leaves no
    // room inside its margin.
    static StickerOptions Of(const Model::Export::ExportConfig::Property& entry, std::int32_t index);

    // Every frame of the entry is needed before the first can be finished:
    // the crop box is the one all of them cover.
    bool WaitsForAllFrames() const { return crop || canvas.has_value(); }
    // The frames go through the sticker assembly rather than straight to PNG files.
    bool NeedsAssembly() const { return animation.has_value() || WaitsForAllFrames(); }
    // ".webp", ".png" or ".gif" for an animation.
    std::string Extension() const;
};

}  // namespace LumekAvatar

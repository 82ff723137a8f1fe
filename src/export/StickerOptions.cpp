/*
 * Checks one export entry's optional settings and turns them into StickerOptions. Of reads format,
 * quality, crop, background and canvas in that order and throws at the first bad value, so a
 * caller gets either a complete set of options or an exception. The format comes first because the
 * quality check depends on it. Extension later maps the chosen format to a file ending.
 */
#include "export/StickerOptions.h"

#include "engine/core/Exceptions.h"
#include "engine/core/Format.h"
#include "export/ExportScene.h"

namespace LumekAvatar {

using Lumek::Format;

namespace {

std::string EntryName(const Model::Export::ExportConfig::Property& entry, std::int32_t index) {
    return Format("Export: entry {0} ({1})", index, entry.fileName);
}

// No value means numbered PNG files, which a missing or empty format also selects. Names are
// matched exactly, so "PNG" or "WebP" is refused.
std::optional<Lumek::AnimationOptions> FormatOf(const Model::Export::ExportConfig::Property& entry,
                                                std::int32_t index) {
    const std::string format = entry.format.value_or("");
    if (format.empty() || format == "png") return std::nullopt;
    if (format == "webp") return Lumek::AnimationOptions{Lumek::AnimatedFormat::WebP, {}};
    if (format == "apng") return Lumek::AnimationOptions{Lumek::AnimatedFormat::Apng, {}};
    if (format == "gif") return Lumek::AnimationOptions{Lumek::AnimatedFormat::Gif, {}};
    throw Lumek::ArgumentException(EntryName(entry, index) + " asks for format \"" + format +
                                   "\"; the formats are png, webp, apng and gif");
}

}  // namespace

StickerOptions StickerOptions::Of(const Model::Export::ExportConfig::Property& entry, std::int32_t index) {
    StickerOptions options;
    options.animation = FormatOf(entry, index);
    if (entry.quality) {
        // Without an animation this is false, so a quality on plain PNG frames is refused as well.
        // It also guarantees that options.animation holds a value when the quality is stored
        // below.
        const bool webp = options.animation && options.animation->format == Lumek::AnimatedFormat::WebP;
        if (!webp)
            throw Lumek::ArgumentException(EntryName(entry, index) + Format(" asks for quality {0}; a quality applies "
                                                                            "to format webp only",
                                                                            *entry.quality));
        if (*entry.quality < 0 || *entry.quality > 100)
            throw Lumek::ArgumentException(EntryName(entry, index) +
                                           Format(" asks for quality {0}; quality must be 0 to 100", *entry.quality));
        options.animation->quality = *entry.quality;
    }
    options.crop = entry.crop;
    // An empty string counts as no background rather than as a malformed colour.
    if (entry.background && !entry.background->empty()) {
        options.background = Lumek::ParseHexColour(*entry.background);
        if (!options.background)
            throw Lumek::ArgumentException(EntryName(entry, index) + " asks for background \"" + *entry.background +
                                           "\"; a colour is #RRGGBB or #RRGGBBAA");
    }
    if (const auto& canvas = entry.canvas) {
        const auto valid = [](std::int32_t size) { return size >= 1 && size <= AvatarExport::ExportScene::MaxFrameSize; };
        // Keeps at least one pixel inside the margin, which the clamps in StickerAssembly::Reshape
        // rely on. For a shorter side of 10 the limit is (10 + 1) / 2 = 5, so margin 4 passes and
        // leaves 2 pixels; for 9 it is also 5, and margin 4 leaves 1. Comparing against half the
        // side avoids doubling a huge margin, which could overflow.
        if (!valid(canvas->width) || !valid(canvas->height) || canvas->margin < 0 ||
            canvas->margin >= (std::min(canvas->width, canvas->height) + 1) / 2)
            throw Lumek::ArgumentException(
                EntryName(entry, index) +
                Format(" asks for a {0}x{1} canvas with margin {2}; width and height must each be 1 to {3} and "
                       "leave room inside the margin",
                       canvas->width, canvas->height, canvas->margin, AvatarExport::ExportScene::MaxFrameSize));
        options.canvas = Canvas{canvas->width, canvas->height, canvas->margin};
    }
    return options;
}

// An animated PNG shares its ending with plain frames, so the ending alone does not tell the two
// apart.
std::string StickerOptions::Extension() const {
    if (!animation) return ".png";
    switch (animation->format) {
        case Lumek::AnimatedFormat::WebP: return ".webp";
        case Lumek::AnimatedFormat::Apng: return ".png";
        case Lumek::AnimatedFormat::Gif: return ".gif";
    }
    // Reached only if the format holds none of the values listed above.
    return ".png";
}

}  // namespace LumekAvatar

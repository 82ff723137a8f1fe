/*
 * Picks the encoder class for the requested format and returns it behind the common interface, so
 * callers name no concrete encoder.
 */
#include "engine/image/AnimatedImageEncoder.h"

#include "engine/image/ApngEncoder.h"
#include "engine/image/GifEncoder.h"
#include "engine/image/ImageError.h"
#include "engine/image/WebPAnimationEncoder.h"

namespace Lumek {

std::unique_ptr<AnimatedImageEncoder> AnimatedImageEncoder::Create(int width, int height,
                                                                   const AnimationOptions& options)
{
    // Tests whether a quality is present, not its value, so even quality 0 is refused for Gif.
    if (options.quality && options.format != AnimatedFormat::WebP)
        throw ImageError("a quality applies to WebP only");
    switch (options.format) {
    case AnimatedFormat::WebP:
        return std::make_unique<WebPAnimationEncoder>(width, height, options.quality);
    case AnimatedFormat::Apng:
        return std::make_unique<ApngEncoder>(width, height);
    case AnimatedFormat::Gif:
        return std::make_unique<GifEncoder>(width, height);
    }
    // Reached only by a value outside the enumerators.
    throw ImageError("unknown animated format");
}

} // namespace Lumek

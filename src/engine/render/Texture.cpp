/*
 * Holds a texture's size and lets it change only through SetSize, which checks it against the
 * picture limits.
 */
#include "engine/render/Texture.h"

#include <cstdint>

#include "engine/core/Exceptions.h"
#include "engine/image/ImageLimits.h"

namespace Lumek {

Texture::Texture(std::string name, int width, int height) : EngineObject(std::move(name)), _width(0), _height(0) {
    SetSize(width, height);
}

void Texture::SetSize(int width, int height) {
    // The area is multiplied in 64 bits: in 32 bits, 65536 * 65536 would wrap to 0 and pass.
    if (width < 1 || height < 1 || static_cast<std::uint32_t>(width) > MaxImageDimension ||
        static_cast<std::uint32_t>(height) > MaxImageDimension ||
        static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) > MaxImagePixels) {
        throw ArgumentException("A texture cannot be " + std::to_string(width) + "x" + std::to_string(height) +
                                " pixels: each side must be 1 to " + std::to_string(MaxImageDimension) +
                                " and the whole at most " + std::to_string(MaxImagePixels) + " pixels");
    }
    // Stored after the checks, so a refused size leaves the old one in place.
    _width = width;
    _height = height;
}

}  // namespace Lumek

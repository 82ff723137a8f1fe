/*
 * Keeps a picture in one of two states: sharing a decoded picture, with _picture and _decoded set
 * and _pixels empty, or owning its bytes in _pixels. LoadImage enters the shared state; SetPixels
 * and TakeOwnPixels lead back to own pixels. GL textures come from the shared picture while there
 * is one, else from _gpu. _stale tells that the copies in _gpu lag behind _pixels, and GpuTexture
 * clears it after uploading.
 */
#include "engine/render/Texture2D.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/core/Exceptions.h"
#include "engine/image/PngEncoder.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/SharedPicture.h"
#include "engine/render/gl/GlRenderTarget.h"
#include "engine/render/gl/GlTexture.h"

namespace Lumek {

namespace {

// Subtracts instead of adding x + width, which could overflow for huge arguments; x is known not
// to be negative by then. With x = 3, width = 2 and areaWidth = 4, 2 <= 1 fails. An empty
// rectangle on the far edge passes.
bool Inside(int x, int y, int width, int height, int areaWidth, int areaHeight) {
    return x >= 0 && y >= 0 && width >= 0 && height >= 0 && width <= areaWidth - x && height <= areaHeight - y;
}

std::string Rectangle(int x, int y, int width, int height) {
    return "(" + std::to_string(x) + ", " + std::to_string(y) + ", " + std::to_string(width) + "x" +
           std::to_string(height) + ")";
}

}  // namespace

Texture2D::Texture2D(int width, int height) : Texture({}, width, height) {
    _pixels.width = width;
    _pixels.height = height;
    // Widened before multiplying, so the product is not computed in int: 2x3 gives 24 bytes. With
    // 255 in every channel the picture is opaque, so the next line records that without a scan.
    _pixels.rgba.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 255);
    _transparency = 0;
}

// Defined here because the header only declares GlTexture, which is a complete type in this file.
Texture2D::~Texture2D() = default;

bool Texture2D::LoadImage(std::span<const std::uint8_t> bytes) {
    auto picture = SharedPicture::Decode(bytes);
    if (!picture) return false;  // not a picture we read: keep the current one
    SetSize(picture->Pixels()->width, picture->Pixels()->height);
    _decoded = picture->Pixels();
    _picture = std::move(picture);
    _pixels = Image{};
    _gpu.Reset();
    return true;
}

// Does nothing when the pixels are already its own. Otherwise the copy must come before the
// resets, which may free the shared image, and _stale is set because _gpu holds nothing made from
// these pixels.
void Texture2D::TakeOwnPixels() {
    if (!_decoded) return;
    _pixels = *_decoded;
    _decoded.reset();
    _picture.reset();
    _transparency = -1;
    _stale = true;
}

void Texture2D::SetPixels(Image image) {
    // Negative sides count as 0, since converting them to size_t would give a huge number. A 2x2
    // picture needs 16 bytes.
    const std::size_t expected = static_cast<std::size_t>(std::max(image.width, 0)) *
                                 static_cast<std::size_t>(std::max(image.height, 0)) * 4;
    if (image.rgba.size() != expected) {
        throw ArgumentException("SetPixels: a " + std::to_string(image.width) + "x" + std::to_string(image.height) +
                                " picture needs " + std::to_string(expected) + " bytes of RGBA, not " +
                                std::to_string(image.rgba.size()));
    }
    // Comes before any member changes, so if it throws, the old pixels and the shared picture are
    // still in place.
    SetSize(image.width, image.height);
    _pixels = std::move(image);
    _decoded.reset();
    _picture.reset();
    _transparency = -1;
    _stale = true;
}

void Texture2D::ReadPixels(int x, int y, int width, int height, int destX, int destY) {
    RenderSystem& system = RenderSystem::Current();
    RenderTexture* source = system.ActiveTarget();
    if (!source) throw InvalidOperationException("ReadPixels needs an active render texture; none is active");
    if (!Inside(x, y, width, height, source->width(), source->height())) {
        throw ArgumentException("ReadPixels: the rectangle " + Rectangle(x, y, width, height) +
                                " reaches outside the " + std::to_string(source->width()) + "x" +
                                std::to_string(source->height()) + " render texture");
    }
    if (!Inside(destX, destY, width, height, this->width(), this->height())) {
        throw ArgumentException("ReadPixels: the rectangle " + Rectangle(destX, destY, width, height) +
                                " reaches outside the " + std::to_string(this->width()) + "x" +
                                std::to_string(this->height()) + " texture");
    }
    // Waits until both rectangles have passed, so a refused call leaves the texture sharing its
    // picture.
    TakeOwnPixels();
    Gl::GlRenderTarget& target = source->GpuTarget(system.Device());
    // Only when both pictures have the same size and are covered fully can the target write
    // straight into _pixels; otherwise it is read whole into a buffer and the rows are picked out.
    const bool whole = x == 0 && y == 0 && destX == 0 && destY == 0 && width == source->width() &&
                       height == source->height() && width == this->width() && height == this->height();
    if (whole) {
        target.ReadPixels(_pixels.rgba.data());
    } else {
        std::vector<std::uint8_t> all(static_cast<std::size_t>(source->width()) * source->height() * 4);
        target.ReadPixels(all.data());
        // Both pictures keep their top row first; the rectangles count rows from the bottom.
        const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
        for (int row = 0; row < height; ++row) {
            // For a source 8 wide and 4 high with x = 2 and y = 1, row 0 is stored row 4 - 1 - 1 =
            // 2, so the copy starts at byte (2 * 8 + 2) * 4 = 72.
            const std::size_t from =
                (static_cast<std::size_t>(source->height() - 1 - (y + row)) * source->width() + x) * 4;
            const std::size_t to =
                (static_cast<std::size_t>(this->height() - 1 - (destY + row)) * this->width() + destX) * 4;
            std::memcpy(_pixels.rgba.data() + to, all.data() + from, rowBytes);
        }
    }
    // _stale is left as it is: a GL copy that was up to date goes on showing the earlier pixels
    // until Apply.
    _transparency = -1;
}

void Texture2D::Apply() { _stale = true; }

std::vector<std::uint8_t> Texture2D::EncodeToPNG() const { return PngEncoder().Encode(Pixels()); }

Gl::GlId Texture2D::MadeGpuTexture(const RenderDevice& device) const {
    if (_picture) return _picture->MadeGpuTexture(device, settings);
    const Gl::GlTexture* texture = _gpu.Get(device);
    return texture && !_stale ? texture->Id() : 0;
}

Gl::GlId Texture2D::GpuTexture(RenderDevice& device) {
    if (_picture) return _picture->GpuTexture(device, settings);
    // A destroyed texture that is drawn all the same uploads pixels of its own.
    TakeOwnPixels();
    // Textures on other devices hold the pixels from before the change.
    if (_stale) _gpu.KeepOnly(device);
    Gl::GlTexture* texture = _gpu.Get(device);
    if (!texture) {
        texture = &_gpu.Make(device, width(), height(), _pixels.rgba.data(), settings);
    } else if (_stale || texture->Settings() != settings) {
        // Update and SetSettings work on an existing GL texture, so the device's context has to be
        // current. A change of settings alone uploads no pixels.
        device.MakeCurrent();
        if (_stale) texture->Update(width(), height(), _pixels.rgba.data());
        texture->SetSettings(settings);
    }
    // One flag can serve all devices because outdated textures elsewhere were dropped above; those
    // devices get new ones when Get finds none.
    _stale = false;
    return texture->Id();
}

bool Texture2D::MayBeTransparent() const {
    if (_picture) return _picture->MayBeTransparent();
    if (_transparency < 0) _transparency = AnyTransparent(Pixels()) ? 1 : 0;
    return _transparency == 1;
}

// _decoded stays, so Pixels and EncodeToPNG still work afterwards, and a later GpuTexture call can
// copy it into _pixels.
void Texture2D::OnDestroyObject() {
    _gpu.Reset();
    _picture.reset();
}

}  // namespace Lumek

/*
 * Lets textures loaded from the same encoded bytes share one decoded picture and its GL textures.
 * Decode looks the bytes up in a process-wide table that holds pictures weakly, so the table alone
 * keeps none alive. A picture then makes its GL textures on request, per sampling and device, from
 * pixels it keeps. One mutex guards the table, and each picture has another for its uploads.
 */
#include "engine/render/SharedPicture.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <functional>
#include <string_view>
#include <unordered_map>

#include "engine/image/ImageDecoder.h"
#include "engine/render/gl/GlTexture.h"

namespace Lumek {

// One sampling and its textures on the devices that asked for it. The settings may change only
// while the slot is empty, or existing textures would be found under the wrong sampling.
struct SharedPicture::Upload {
    Gl::TextureSettings settings;
    GpuSlot<Gl::GlTexture> slot;
};

namespace {

// The living pictures by the bytes they were decoded from. The bytes are
// kept (encoded, so much smaller than the pixels) to tell apart pictures
// whose hashes meet.
class DecodedPictures {
public:
    std::shared_ptr<SharedPicture> Find(std::span<const std::uint8_t> encoded, std::size_t hash) {
        const auto [from, to] = _byHash.equal_range(hash);
        for (auto entry = from; entry != to; ++entry) {
            const auto& bytes = entry->second.encoded;
            // Equal hashes do not prove equal bytes, so two files that collide are told apart here
            // and each keeps its own entry.
            if (bytes.size() != encoded.size() || !std::equal(bytes.begin(), bytes.end(), encoded.begin())) continue;
            // Locking tests and holds the picture in one step, so it cannot vanish between the
            // two.
            if (auto picture = entry->second.picture.lock()) return picture;
        }
        return nullptr;
    }

    void Add(std::span<const std::uint8_t> encoded, std::size_t hash, const std::shared_ptr<SharedPicture>& picture) {
        // Expired entries, with their copies of the encoded bytes, stay until the next new picture
        // is added.
        std::erase_if(_byHash, [](const auto& entry) { return entry.second.picture.expired(); });
        _byHash.emplace(hash, Entry{{encoded.begin(), encoded.end()}, picture});
    }

private:
    struct Entry {
        std::vector<std::uint8_t> encoded;
        std::weak_ptr<SharedPicture> picture;
    };
    std::unordered_multimap<std::size_t, Entry> _byHash;
};

}  // namespace

// The transparency test reads _pixels, so that member must stay declared before _transparent.
SharedPicture::SharedPicture(Image pixels)
    : _pixels(std::make_shared<const Image>(std::move(pixels))), _transparent(AnyTransparent(*_pixels)) {}

SharedPicture::~SharedPicture() = default;

std::shared_ptr<SharedPicture> SharedPicture::Decode(std::span<const std::uint8_t> encoded) {
    static std::mutex mutex;
    static DecodedPictures living;
    const std::size_t hash = std::hash<std::string_view>{}(
        std::string_view(reinterpret_cast<const char*>(encoded.data()), encoded.size()));
    {
        // Held for the lookup only, so a slow decode does not block threads loading other
        // pictures.
        const std::lock_guard lock(mutex);
        if (auto picture = living.Find(encoded, hash)) return picture;
    }
    std::shared_ptr<SharedPicture> decoded;
    try {
        decoded = std::make_shared<SharedPicture>(DecodeImage(encoded));
    } catch (const std::exception&) {
        // Failures are not remembered: the same unreadable bytes are decoded again at the next
        // call.
        return nullptr;
    }
    // Another thread may have decoded the same bytes meanwhile; the first one stays.
    const std::lock_guard lock(mutex);
    if (auto picture = living.Find(encoded, hash)) return picture;
    living.Add(encoded, hash, decoded);
    return decoded;
}

// The caller must hold _uploadsMutex. Each upload is allocated on its own, so the pointer stays
// valid when the vector grows.
SharedPicture::Upload* SharedPicture::Find(const Gl::TextureSettings& settings) const {
    const auto found = std::find_if(_uploads.begin(), _uploads.end(),
                                    [&](const auto& upload) { return upload->settings == settings; });
    return found != _uploads.end() ? found->get() : nullptr;
}

Gl::GlId SharedPicture::GpuTexture(RenderDevice& device, const Gl::TextureSettings& settings) {
    // Held through the upload, so two callers cannot both find the texture missing and make it
    // twice.
    const std::lock_guard lock(_uploadsMutex);
    Upload* upload = Find(settings);
    if (upload) {
        // An upload may exist without a texture on this device: after device A made one, device B
        // finds the same upload, gets null here and makes its own below.
        if (const Gl::GlTexture* made = upload->slot.Get(device)) return made->Id();
    } else {
        // Slots whose devices all went away are used again.
        const auto free =
            std::find_if(_uploads.begin(), _uploads.end(), [](const auto& each) { return each->slot.Empty(); });
        upload = free != _uploads.end() ? free->get() : _uploads.emplace_back(std::make_unique<Upload>()).get();
        // Overwriting the settings of a reused upload is sound because its slot is empty.
        upload->settings = settings;
    }
    return upload->slot.Make(device, _pixels->width, _pixels->height, _pixels->rgba.data(), settings).Id();
}

Gl::GlId SharedPicture::MadeGpuTexture(const RenderDevice& device, const Gl::TextureSettings& settings) const {
    const std::lock_guard lock(_uploadsMutex);
    const Upload* upload = Find(settings);
    const Gl::GlTexture* made = upload ? upload->slot.Get(device) : nullptr;
    // Zero is the name GL reserves for no texture; it covers both an unknown sampling and a device
    // without this texture.
    return made ? made->Id() : 0;
}

}  // namespace Lumek

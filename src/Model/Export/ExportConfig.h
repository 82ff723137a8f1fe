#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Object.h"

namespace LumekAvatar::Model::Export {

// An export request, the document the host sends with ExportAvatar. The
// record checks nothing: each value is judged where it is used.
class ExportConfig : public Lumek::Object {
public:
    // One animation to export; its position in `properties` is the index of
    // its export scene.
    class Property : public Lumek::Object {
    public:
        // The sticker canvas an entry's cropped avatar is scaled onto.
        class Canvas : public Lumek::Object {
        public:
            std::int32_t width = 0;   // pixels
            std::int32_t height = 0;  // pixels
            std::int32_t margin = 0;  // pixels left free at every edge, at least

            // "512x512, margin 16".
            std::string ToString() const override;

            template <class V>
            void VisitFields(V& v) {
                v("width", width);
                v("height", height);
                v("margin", margin);
            }
        };

        std::optional<std::string> animation;  // animation id
        std::int32_t width = 0;                // pixels
        std::int32_t height = 0;               // pixels
        std::optional<std::string> fileName;   // prefix of the frame files, key of the result entry
        // Optional output settings; left out (or empty), the entry is written
        // as numbered PNG frames of the whole render.
        std::optional<std::string> format;      // "png", "webp", "apng" or "gif"
        std::optional<std::int32_t> quality;    // webp only: 0 to 100, lossy; none: lossless
        bool crop = false;                      // every frame cut to the box all frames cover
        std::optional<std::string> background;  // "#RRGGBB" or "#RRGGBBAA" under the avatar
        std::shared_ptr<Canvas> canvas;         // the cropped avatar scaled onto a canvas

        Property() = default;
        Property(std::optional<std::string> animation, std::int32_t width, std::int32_t height,
                 std::optional<std::string> fileName);

        // "animation:wave, width:512, height:512, fileName: wave_", then
        // the output settings that are set (", format: webp, crop: true").
        std::string ToString() const override;

        template <class V>
        void VisitFields(V& v) {
            v("animation", animation);
            v("width", width);
            v("height", height);
            v("fileName", fileName);
            v("format", format);
            v("quality", quality);
            v("crop", crop);
            v("background", background);
            v("canvas", canvas);
        }
    };

    std::optional<std::string> path;           // resource directory for this request
    std::optional<std::string> exportPath;     // directory of the frame files
    std::optional<std::string> reflection;     // host class of the callbacks
    std::optional<std::string> decryptionKey;  // never shown in the text form
    std::int32_t duration = 0;                 // milliseconds between frames
    std::optional<std::string> face;           // face picture path
    std::optional<std::string> skin;           // skin palette id
    std::vector<std::string> accessory;        // accessory ids, put on in order
    std::vector<std::shared_ptr<Property>> properties;

    // Appends a new entry holding the four values.
    void AddProperty(std::optional<std::string> animation, std::int32_t width, std::int32_t height,
                     std::optional<std::string> fileName);

    // Every field but the key: "path: ..., exportPath: ..., reflection: ...,
    // duration:40, face: ..., skin: ..., accessory: <dump>,  properties: <dump>".
    std::string ToString() const override;

    template <class V>
    void VisitFields(V& v) {
        v("path", path);
        v("exportPath", exportPath);
        v("reflection", reflection);
        v("decryptionKey", decryptionKey);
        v("duration", duration);
        v("face", face);
        v("skin", skin);
        v("accessory", accessory);
        v("properties", properties);
    }
};

}  // namespace LumekAvatar::Model::Export

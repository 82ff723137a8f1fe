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
        std::optional<std::string> animation;  // animation id
        std::int32_t width = 0;                // pixels
        std::int32_t height = 0;               // pixels
        std::optional<std::string> fileName;   // prefix of the frame files, key of the result entry

        Property() = default;
        Property(std::optional<std::string> animation, std::int32_t width, std::int32_t height,
                 std::optional<std::string> fileName);

        // "animation:wave, width:512, height:512, fileName: wave_".
        std::string ToString() const override;

        template <class V>
        void VisitFields(V& v) {
            v("animation", animation);
            v("width", width);
            v("height", height);
            v("fileName", fileName);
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

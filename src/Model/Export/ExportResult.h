#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Object.h"

namespace LumekAvatar::Model::Export {

// The answer to an export request, sent to the host with onAvatarExported as
// {"exportPath":"out","properties":[{"fileName":"wave_","frames":25}]}.
class ExportResult : public Lumek::Object {
public:
    // One exported animation.
    class Property : public Lumek::Object {
    public:
        std::optional<std::string> fileName;  // the request entry's prefix
        std::int32_t frames = 0;              // the entry's frame count

        Property() = default;
        Property(std::optional<std::string> fileName, std::int32_t frames);

        // "fileName: wave_, frames:25".
        std::string ToString() const override;

        template <class V>
        void VisitFields(V& v) {
            v("fileName", fileName);
            v("frames", frames);
        }
    };

    std::optional<std::string> exportPath;  // the request's exportPath
    // One entry per requested animation when every frame was rendered, else none.
    std::vector<std::shared_ptr<Property>> properties;

    // Appends a new entry holding the two values.
    void AddProperty(std::optional<std::string> fileName, std::int32_t frames);

    // "exportPath: out, properties: <dump>".
    std::string ToString() const override;

    template <class V>
    void VisitFields(V& v) {
        v("exportPath", exportPath);
        v("properties", properties);
    }
};

}  // namespace LumekAvatar::Model::Export

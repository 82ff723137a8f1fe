/*
 * Builds the entries of an export request and the text forms of the request, its entries and their
 * canvas. The texts are put together by hand, apart from the VisitFields lists in the header, so a
 * new field has to be added in both places to show up in both.
 */
#include "Model/Export/ExportConfig.h"

#include <utility>

#include "engine/core/Format.h"
#include "util/Utils.h"

namespace LumekAvatar::Model::Export {

ExportConfig::Property::Property(std::optional<std::string> animation, std::int32_t width, std::int32_t height,
                                 std::optional<std::string> fileName)
    : animation(std::move(animation)), width(width), height(height), fileName(std::move(fileName)) {}

std::string ExportConfig::Property::Canvas::ToString() const {
    return Lumek::Format("{0}x{1}, margin {2}", width, height, margin);
}

std::string ExportConfig::Property::ToString() const {
    // These four values are printed for every entry; the settings below add text only when they
    // are set.
    std::string text =
        Lumek::Format("animation:{0}, width:{1}, height:{2}, fileName: {3}", animation, width, height, fileName);
    // Presence decides, not content: an empty format still prints ", format: ", and a quality of 0
    // prints ", quality: 0".
    if (format) text += ", format: " + *format;
    if (quality) text += Lumek::Format(", quality: {0}", *quality);
    if (crop) text += ", crop: true";
    if (background) text += ", background: " + *background;
    if (canvas) text += ", canvas: " + canvas->ToString();
    return text;
}

void ExportConfig::AddProperty(std::optional<std::string> animation, std::int32_t width, std::int32_t height,
                               std::optional<std::string> fileName) {
    // Appending keeps the positions of the earlier entries, which are their scene indexes. Equal
    // entries are not merged, and the output settings of the new one stay at their defaults.
    properties.push_back(std::make_shared<Property>(std::move(animation), width, height, std::move(fileName)));
}

std::string ExportConfig::ToString() const {
    return Lumek::Format(
        "path: {0}, exportPath: {1}, reflection: {2}, duration:{3}, face: {4}, skin: {5}, "
        "accessory: {6},  properties: {7}",
        path, exportPath, reflection, duration, face, skin, Utils::Dump(accessory), Utils::Dump(properties));
}

}  // namespace LumekAvatar::Model::Export

/*
 * Collects the frame counts of an export and gives them a text form. Entries keep the order in
 * which AddProperty is called, and neither a repeated fileName nor a count of 0 is turned away.
 */
#include "Model/Export/ExportResult.h"

#include <utility>

#include "engine/core/Format.h"
#include "util/Utils.h"

namespace LumekAvatar::Model::Export {

ExportResult::Property::Property(std::optional<std::string> fileName, std::int32_t frames)
    : fileName(std::move(fileName)), frames(frames) {}

std::string ExportResult::Property::ToString() const {
    return Lumek::Format("fileName: {0}, frames:{1}", fileName, frames);
}

void ExportResult::AddProperty(std::optional<std::string> fileName, std::int32_t frames) {
    properties.push_back(std::make_shared<Property>(std::move(fileName), frames));
}

std::string ExportResult::ToString() const {
    // An absent exportPath prints as nothing, the same as an empty one.
    return "exportPath: " + exportPath.value_or("") + ", properties: " + Utils::Dump(properties);
}

}  // namespace LumekAvatar::Model::Export

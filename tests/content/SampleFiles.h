#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "content/FileSet.h"
#include "engine/assets/ModelData.h"

namespace Lumek::Content::Testing {

// The generated sets, made once per test program.
const FileSet& Sample();
const FileSet& Builtin();

// The file of that name in the set; fails the test when it is missing.
const std::vector<std::uint8_t>& File(const FileSet& files, const std::string& name);
// An entry of an archive of the sample set, read with the player's zip reader.
std::vector<std::uint8_t> ArchiveEntry(const std::string& archive, const std::string& entry);
std::vector<std::string> ArchiveEntries(const std::string& archive);
nlohmann::json Json(const std::vector<std::uint8_t>& bytes);

ModelData Skeleton();
// The node's placement in the model from the rest transforms of it and its ancestors.
glm::mat4 Global(const ModelData& model, int node);
int FindNode(const ModelData& model, const std::string& name);

}  // namespace Lumek::Content::Testing

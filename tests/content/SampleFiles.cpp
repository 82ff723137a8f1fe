/*
 * Gives the content tests shared access to the generated file sets, and small readers on top of
 * them. File looks up raw bytes, which the archive, JSON and skeleton helpers then parse anew on
 * each call. Global and FindNode work on a parsed model.
 */
#include "SampleFiles.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "content/BuiltinSkeleton.h"
#include "content/SampleContent.h"
#include "engine/assets/GltfReader.h"
#include "engine/assets/ZipArchive.h"

namespace Lumek::Content::Testing {

const FileSet& Sample() {
    // Built on the first call and kept until the program ends, so references into the set stay
    // valid across tests.
    static const FileSet files = SampleResourceFiles();
    return files;
}

const FileSet& Builtin() {
    static const FileSet files = BuiltinFiles();
    return files;
}

const std::vector<std::uint8_t>& File(const FileSet& files, const std::string& name) {
    // Gives a missing file something to refer to. The failure does not stop the test, so the
    // caller goes on with empty bytes.
    static const std::vector<std::uint8_t> none;
    const auto found = files.find(name);
    if (found == files.end()) {
        ADD_FAILURE() << "no file " << name;
        return none;
    }
    return found->second;
}

std::vector<std::uint8_t> ArchiveEntry(const std::string& archive, const std::string& entry) {
    return ZipArchive::Open(File(Sample(), archive))->Read(entry);
}

std::vector<std::string> ArchiveEntries(const std::string& archive) {
    return ZipArchive::Open(File(Sample(), archive))->EntryNames();
}

nlohmann::json Json(const std::vector<std::uint8_t>& bytes) {
    return nlohmann::json::parse(bytes.begin(), bytes.end());
}

ModelData Skeleton() { return ReadGltf(File(Builtin(), BuiltinSkeleton::FileName), "bone.glb"); }

glm::mat4 Global(const ModelData& model, int node) {
    glm::mat4 global(1.0f);
    // Climbs from the node to its root, putting each parent's transform on the left so that it
    // applies after the child's. Node -1 skips the loop and gives the identity.
    for (int current = node; current != -1; current = model.nodes[static_cast<std::size_t>(current)].parent) {
        const ModelData::Node& n = model.nodes[static_cast<std::size_t>(current)];
        global = glm::translate(glm::mat4(1.0f), n.translation) * glm::mat4_cast(n.rotation) *
                 glm::scale(glm::mat4(1.0f), n.scale) * global;
    }
    return global;
}

int FindNode(const ModelData& model, const std::string& name) {
    for (std::size_t i = 0; i < model.nodes.size(); ++i) {
        // The first exact match wins; -1 means that no node has the name.
        if (model.nodes[i].name == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

}  // namespace Lumek::Content::Testing

#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "MeshData.h"

namespace tinygltf {
class Model;
}

namespace Lumek::Content {

// A material as the player's importer reads it: the shader by name, colour
// properties, and the base colour factor and texture.
struct MaterialSpec {
    std::string name;
    std::string shader = "Unlit/Texture";
    glm::vec4 baseColor{1.0f};
    int texture = -1;  // from GltfBuilder::AddPicture; -1 for none
    std::map<std::string, glm::vec4> colors;
    bool doubleSided = false;

    // An "Unlit/Texture" material showing that texture.
    static MaterialSpec Unlit(std::string name, int texture = -1) {
        MaterialSpec spec;
        spec.name = std::move(name);
        spec.texture = texture;
        return spec;
    }
};

enum class ChannelPath { Translation, Rotation, Scale };
enum class Interpolation { Linear, Step, CubicSpline };

// One animated property of the node with that name. Translation and scale use
// xyz of each value, rotation is a quaternion (x, y, z, w); cubic splines give
// in-tangent, value and out-tangent for every key.
struct ChannelSpec {
    std::string node;
    ChannelPath path = ChannelPath::Translation;
    Interpolation interpolation = Interpolation::Linear;
    std::vector<float> times;
    std::vector<glm::vec4> values;
};

// Builds a glTF 2.0 model (glTF coordinates, as written) and serialises it as
// .glb bytes. Nodes without a parent are the scene's roots, in the order added.
// Every binary part goes into the one embedded buffer; pictures go in as
// buffer views with their MIME type.
class GltfBuilder {
public:
    GltfBuilder();
    ~GltfBuilder();
    GltfBuilder(GltfBuilder&&) noexcept;
    GltfBuilder& operator=(GltfBuilder&&) noexcept;

    int AddNode(const std::string& name, int parent = -1, glm::vec3 translation = glm::vec3(0.0f));
    void SetRotation(int node, glm::quat rotation);
    void SetScale(int node, glm::vec3 scale);
    // The importer puts an animation player on this node's object.
    void SetAnimationPlayer(int node);
    // The node of that name, or -1.
    int FindNode(const std::string& name) const;
    // The node's placement in the model, from its own and its ancestors' TRS.
    glm::mat4 GlobalTransform(int node) const;

    // Embeds a picture (PNG or JPEG bytes) and returns its texture index.
    int AddPicture(const std::string& name, std::span<const std::uint8_t> bytes, const std::string& mimeType);
    int AddMaterial(const MaterialSpec& spec);
    // One primitive per submesh, each with only the vertices it uses.
    int AddMesh(const std::string& name, const MeshData& mesh);
    void SetMesh(int node, int mesh);
    // A skin over those joint nodes whose inverse bind matrices undo the
    // joints' current placement, which is thereby their rest pose.
    int AddSkin(const std::vector<int>& joints, int skeleton = -1);
    void SetSkin(int node, int skin);
    // Channels name their target nodes; an unknown name is an ArgumentException.
    void AddAnimation(const std::string& name, const std::vector<ChannelSpec>& channels);

    // The model itself, for changes the operations above do not offer.
    tinygltf::Model& Model();
    std::vector<std::uint8_t> ToGlb() const;

private:
    int AddAccessor(const void* data, std::size_t byteCount, int componentType, int type, std::size_t count,
                    int target);
    void CheckNode(int node) const;

    std::unique_ptr<tinygltf::Model> _model;
    std::vector<int> _parents;
};

}  // namespace Lumek::Content

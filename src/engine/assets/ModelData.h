#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/render/gl/TextureSettings.h"

namespace Lumek {

// A glTF model as plain, validated data in the player's coordinates:
// left-handed, Y up, +Z forward. glTF is right-handed with the same X and Y,
// so every position, direction and translation has its Z negated, rotations
// (x, y, z, w) become (-x, -y, z, w), matrices M become S * M * S with
// S = diag(1, 1, -1, 1). Triangles keep their corner order: seen by the
// player's left-handed camera, the mirrored model looks as the file does in a
// glTF viewer, so front faces stay counter-clockwise on screen.
//
// Every array keeps the order and indices of the file's array of the same
// kind (nodes, meshes, skins, materials, images, animations), and every index
// in here has been checked against the array it refers to; -1 means none.
struct ModelData {
    struct Node {
        std::string name;  // "node<N>" when the file gives none
        int parent = -1;
        std::vector<int> children;
        // The node's extras say {"animationPlayer": true}: the scene object
        // made from it carries the model's animation player.
        bool animationPlayer = false;
        // Local transform; a node matrix is split into these three.
        glm::vec3 translation{0.0f};
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};  // glm order: w, x, y, z
        glm::vec3 scale{1.0f};
        int mesh = -1;
        int skin = -1;
    };

    // One glTF primitive: triangles over the mesh's shared vertex arrays.
    struct Submesh {
        std::vector<std::uint32_t> indices;  // three per triangle
        int material = -1;
    };

    // The primitives of one glTF mesh, their vertices appended one after the
    // other. Each attribute array is empty or as long as `positions`; a
    // primitive without an attribute that another one has gets zeros there.
    // Read: POSITION, NORMAL, TEXCOORD_0, JOINTS_0, WEIGHTS_0; other
    // attributes and morph targets are left out.
    struct Mesh {
        std::string name;
        std::vector<glm::vec3> positions;
        std::vector<glm::vec3> normals;
        std::vector<glm::vec2> uvs;
        std::vector<glm::u16vec4> joints;  // indices into the skin's joints
        std::vector<glm::vec4> weights;
        std::vector<Submesh> submeshes;
    };

    struct Skin {
        std::string name;
        std::vector<int> joints;  // node indices
        // One per joint; identity when the file gives none.
        std::vector<glm::mat4> inverseBindMatrices;
        int skeleton = -1;
    };

    struct Material {
        std::string name;
        // extras.shader, the name of the player shader to draw with.
        std::string shader = "Unlit/Texture";
        glm::vec4 baseColor{1.0f};
        int baseColorImage = -1;  // index into pictures
        // How the base colour texture is sampled: its glTF sampler.
        Gl::TextureSettings baseColorSampling = Gl::TextureSettings::TrilinearRepeat();
        // extras.colors: named colour properties, {"name": [r, g, b, a]}.
        std::map<std::string, glm::vec4> colors;
    };

    // An embedded picture, still encoded (PNG or JPEG bytes as stored).
    struct Picture {
        std::string name;
        std::string mimeType;
        std::vector<std::uint8_t> bytes;
    };

    enum class Path { Translation, Rotation, Scale };
    enum class Interpolation { Step, Linear, CubicSpline };

    // One animated property of one node. `values` holds (x, y, z, 0) for
    // translation and scale, (x, y, z, w) for rotation; one per key, or for
    // CubicSpline three per key: in-tangent, value, out-tangent.
    struct Channel {
        int node = -1;
        Path path = Path::Translation;
        Interpolation interpolation = Interpolation::Linear;
        std::vector<float> times;  // seconds, finite and never decreasing
        std::vector<glm::vec4> values;
    };

    struct Animation {
        std::string name;  // "animation<N>" when the file gives none
        std::vector<Channel> channels;  // morph weight channels are left out
        float length = 0.0f;  // the largest key time
    };

    std::vector<Node> nodes;
    std::vector<int> roots;  // the default scene's nodes; else every node without a parent
    std::vector<Mesh> meshes;
    std::vector<Skin> skins;
    std::vector<Material> materials;
    std::vector<Picture> pictures;
    std::vector<Animation> animations;
};

} // namespace Lumek

// Broken models, each made from the rigged fixture by one change: every one
// must fail with a ModelError that names the file and the fault, and never
// crash or read outside its buffers.
#include "engine/assets/GltfReader.h"
#include "engine/assets/ModelError.h"

#include "support/GltfFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <ostream>
#include <limits>

namespace Lumek {
namespace {

using Testing::GltfFixture;
using Bytes = std::vector<std::uint8_t>;

// The message must start with the name passed to the reader and contain `part`. ModelError is the
// one type caught: another exception leaves this function and fails the test.
void ExpectModelError(const Bytes& bytes, const std::string& part)
{
    try {
        ReadGltf(bytes, "broken.glb");
        ADD_FAILURE() << "no ModelError, expected one mentioning \"" << part << "\"";
    } catch (const ModelError& error) {
        const std::string message = error.what();
        EXPECT_EQ(message.rfind("broken.glb: ", 0), 0u) << message;
        EXPECT_NE(message.find(part), std::string::npos) << message;
    }
}

// Indices into the rigged fixture (see GltfFixture::RiggedQuad).
constexpr int RootNode = 0;
constexpr int BodyNode = 1;
constexpr int HipsNode = 2;
constexpr int SpineNode = 3;
constexpr int PositionAccessor = 0;
constexpr int JointAccessor = 3;
constexpr int IndexAccessor = 5;

tinygltf::Primitive& Primitive(GltfFixture& f)
{
    return f.model.meshes[0].primitives[0];
}

// Sets the value at `at` of the buffer that an accessor's view holds.
template <typename T>
void PokeAccessor(GltfFixture& f, int accessor, std::size_t element, T value)
{
    // `element` counts steps of sizeof(T) from the accessor's start, not whole vectors. With four
    // one-byte joints per vertex, element 8 is the first joint of vertex 8 / 4 = 2. The view's
    // stride is not looked at, so the data must be tightly packed.
    const tinygltf::Accessor& a = f.model.accessors[static_cast<std::size_t>(accessor)];
    const tinygltf::BufferView& view = f.model.bufferViews[static_cast<std::size_t>(a.bufferView)];
    const std::size_t at = view.byteOffset + a.byteOffset + element * sizeof(T);
    std::memcpy(f.model.buffers[0].data.data() + at, &value, sizeof value);
}

struct Breakage {
    // Becomes part of the test's name, where gtest takes only letters, digits and underscores, and
    // no name twice.
    std::string name;
    std::function<void(GltfFixture&)> breakModel;
    std::string expected;  // a part of the error's message
};

const std::vector<Breakage>& Breakages()
{
    // Each entry breaks the model in one way and gives the words the reader must answer with. The
    // first ones probe the bounds: one position too many, an offset moved by 4 bytes, and a count
    // of 4294967295, whose size at 12 bytes per position no longer fits in 32 bits.
    static const std::vector<Breakage> breakages = {
        // Accessors and views.
        {"AccessorPastItsView", [](GltfFixture& f) { f.model.accessors[PositionAccessor].count += 1; },
         "runs past the end of its buffer view"},
        {"AccessorOffsetPastItsView", [](GltfFixture& f) { f.model.accessors[PositionAccessor].byteOffset = 4; },
         "runs past the end of its buffer view"},
        {"AccessorCountHuge",
         [](GltfFixture& f) { f.model.accessors[PositionAccessor].count = std::numeric_limits<std::uint32_t>::max(); },
         "runs past the end of its buffer view"},
        {"ViewPastItsBuffer", [](GltfFixture& f) { f.model.bufferViews[0].byteLength = 1 << 20; },
         "runs past the end of buffer 0"},
        {"ViewStrideTooSmall", [](GltfFixture& f) { f.model.bufferViews[0].byteStride = 8; },
         "more than the stride of 8"},
        {"AccessorIndexBad", [](GltfFixture& f) { Primitive(f).attributes["NORMAL"] = 99; }, "accessor 99"},
        {"AccessorWrongType", [](GltfFixture& f) { f.model.accessors[PositionAccessor].type = TINYGLTF_TYPE_VEC2; },
         "is VEC2; expected VEC3"},
        {"PositionsNotFloat",
         [](GltfFixture& f) {
             // Unsigned shorts take 6 bytes per position where floats take 12, so the accessor
             // still fits its view and only a check of the component type can catch this.
             f.model.accessors[PositionAccessor].componentType = TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT;
         },
         "stores unsigned short"},
        {"UvsNotNormalized",
         [](GltfFixture& f) {
             // Without the normalized flag these bytes are plain integers, not fractions from 0 to
             // 1. Count and type are right, with four pairs for four vertices.
             Primitive(f).attributes["TEXCOORD_0"] = f.AddUnsignedBytes({0, 1, 1, 1, 1, 0, 0, 0}, TINYGLTF_TYPE_VEC2);
         },
         "stores unsigned byte"},
        {"JointsNormalized", [](GltfFixture& f) { f.model.accessors[JointAccessor].normalized = true; },
         "stores normalized unsigned byte"},
        {"SparseAccessor",
         [](GltfFixture& f) {
             // Works on the JSON document and not on f.model. The sparse block has its count,
             // indices and values, so it is refused for being sparse and not for a missing part.
             f.editJson = [](nlohmann::json& document) {
                 document["accessors"][PositionAccessor]["sparse"] = {
                     {"count", 1},
                     {"indices", {{"bufferView", 5}, {"componentType", TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT}}},
                     {"values", {{"bufferView", 0}}}};
             };
         },
         "is sparse, which is not supported"},
        // Meshes.
        {"IndexPastVertexCount", [](GltfFixture& f) { PokeAccessor<std::uint16_t>(f, IndexAccessor, 4, 4); },
         "use vertex 4 of only 4"},
        {"IndicesNotWholeTriangles", [](GltfFixture& f) { f.model.accessors[IndexAccessor].count = 5; },
         "not whole triangles"},
        {"NotTriangles", [](GltfFixture& f) { Primitive(f).mode = TINYGLTF_MODE_LINE; },
         "only triangle lists (mode 4) are supported"},
        {"NoPositions", [](GltfFixture& f) { Primitive(f).attributes.erase("POSITION"); }, "no POSITION"},
        {"AttributeCountMismatch",
         [](GltfFixture& f) { Primitive(f).attributes["NORMAL"] = f.AddFloats({0, 0, 1}, TINYGLTF_TYPE_VEC3); },
         "has 1 elements for 4 vertices"},
        {"MaterialIndexBad", [](GltfFixture& f) { Primitive(f).material = 3; }, "refers to material 3"},
        // Skins.
        {"JointPastSkinJoints", [](GltfFixture& f) { PokeAccessor<std::uint8_t>(f, JointAccessor, 8, 2); },
         "uses joint 2, but skin 0 of node 1 has 2 joints"},
        {"SkinJointNodeBad", [](GltfFixture& f) { f.model.skins[0].joints[1] = 40; }, "refers to joint node 40"},
        {"SkinWithoutJoints",
         [](GltfFixture& f) {
             f.editJson = [](nlohmann::json& document) { document["skins"][0]["joints"] = nlohmann::json::array(); };
         },
         "has no joints"},
        {"TooFewBindMatrices", [](GltfFixture& f) { f.model.skins[0].joints.push_back(RootNode); },
         "2 inverse bind matrices for 3 joints"},
        // Nodes and scenes.
        {"ChildIndexBad", [](GltfFixture& f) { f.model.nodes[HipsNode].children.push_back(99); },
         "refers to child node 99"},
        {"NodeMeshBad", [](GltfFixture& f) { f.model.nodes[BodyNode].mesh = 5; }, "refers to mesh 5"},
        {"NodeSkinBad", [](GltfFixture& f) { f.model.nodes[BodyNode].skin = 2; }, "refers to skin 2"},
        {"SceneRootBad", [](GltfFixture& f) { f.model.scenes[0].nodes.push_back(42); }, "refers to node 42"},
        {"SceneRootHasAParent", [](GltfFixture& f) { f.model.scenes[0].nodes.push_back(SpineNode); },
         "lists node 3, which is not a root"},
        {"TwoParents", [](GltfFixture& f) { f.model.nodes[BodyNode].children.push_back(SpineNode); },
         "node 3 is a child of both node 1 and node 2"},
        {"Cycle",
         [](GltfFixture& f) {
             // Closes the ring 0, 2, 3, 0. Each of these nodes still has a single parent, so this
             // is no case of two parents.
             f.model.nodes[SpineNode].children.push_back(RootNode);
             // Node 0 now has a parent. If the scene went on listing it, the complaint could be
             // about an entry that is not a root instead of the cycle.
             f.model.scenes[0].nodes.clear();
         },
         "the node hierarchy has a cycle"},
        {"SelfChild",
         [](GltfFixture& f) {
             f.model.nodes[RootNode].children.push_back(RootNode);
             // Emptied for the same reason as in the case above; here the message must also name
             // the node.
             f.model.scenes[0].nodes.clear();
         },
         "the node hierarchy has a cycle through node 0"},
        {"MatrixOfWrongSize", [](GltfFixture& f) { f.model.nodes[HipsNode].matrix.assign(15, 1.0); },
         "matrix of 15 numbers"},
        {"RotationOfWrongSize", [](GltfFixture& f) { f.model.nodes[HipsNode].rotation = {0, 0, 1}; },
         "rotation of 3 numbers"},
        {"ProjectiveMatrix",
         [](GltfFixture& f) {
             // Stored by columns, so the twelfth number is the bottom row of the third column: w
             // becomes z + 1. No translation, rotation and scale can give such a matrix.
             f.model.nodes[HipsNode].matrix = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 1};
         },
         "projective matrix"},
        {"AnimationPlayerNotBool",
         [](GltfFixture& f) {
             f.model.nodes[RootNode].extras =
                 tinygltf::Value(tinygltf::Value::Object{{"animationPlayer", tinygltf::Value(std::string("yes"))}});
         },
         "extras.animationPlayer"},
        // Materials and pictures.
        {"TextureIndexBad", [](GltfFixture& f) { f.model.materials[0].pbrMetallicRoughness.baseColorTexture.index = 7; },
         "refers to texture 7"},
        {"TextureWithoutPicture", [](GltfFixture& f) { f.model.textures[0].source = -1; }, "refers to image -1"},
        {"ColourNotFourNumbers",
         [](GltfFixture& f) {
             f.model.materials[0].extras = tinygltf::Value(tinygltf::Value::Object{
                 {"colors", tinygltf::Value(tinygltf::Value::Object{
                                {"_Tint", tinygltf::Value(tinygltf::Value::Array{tinygltf::Value(1.0)})}})}});
         },
         "extras.colors._Tint is not a colour"},
        {"ShaderNotAName",
         [](GltfFixture& f) {
             f.model.materials[0].extras =
                 tinygltf::Value(tinygltf::Value::Object{{"shader", tinygltf::Value(3)}});
         },
         "extras.shader"},
        {"PictureViewPastItsBuffer",
         [](GltfFixture& f) {
             // A picture refers to its view directly and not through an accessor, so checking the
             // accessors does not cover these bounds.
             f.model.bufferViews[static_cast<std::size_t>(f.model.images[0].bufferView)].byteLength = 1 << 20;
         },
         "runs past the end of buffer 0"},
        {"PictureViewOffsetHuge",
         [](GltfFixture& f) {
             f.editJson = [](nlohmann::json& document) {
                 const int view = document["images"][0]["bufferView"];
                 // The largest 64-bit offset: added to a length of 100, say, it would wrap round
                 // to 99 and seem to lie inside the buffer. The check must not rest on that sum.
                 document["bufferViews"][view]["byteOffset"] = std::numeric_limits<std::uint64_t>::max();
             };
         },
         "runs past the end of buffer 0"},
        {"PictureViewIndexHuge",
         [](GltfFixture& f) {
             // 4294967296 is 2 to the power 32. Cut down to 32 bits it would be 0, a view that
             // exists, so the index has to be checked before it is narrowed.
             f.editJson = [](nlohmann::json& document) { document["images"][0]["bufferView"] = 4294967296ull; };
         },
         "bufferView that is not a valid index"},
        {"PictureInAnotherFile",
         [](GltfFixture& f) {
             // With the view taken away, the picture's only source is the uri, and the message has
             // to quote it.
             f.model.images[0].bufferView = -1;
             f.model.images[0].uri = "face.png";
         },
         "is not embedded (it refers to 'face.png')"},
        {"BufferInAnotherFile",
         [](GltfFixture& f) {
             f.editJson = [](nlohmann::json& document) { document["buffers"][0]["uri"] = "/etc/passwd"; };
         },
         "/etc/passwd"},
        // Animations.
        {"ChannelNodeBad", [](GltfFixture& f) { f.model.animations[0].channels[0].target_node = 12; },
         "refers to node 12"},
        {"ChannelSamplerBad", [](GltfFixture& f) { f.model.animations[0].channels[0].sampler = 1; },
         "refers to sampler 1"},
        {"ChannelPathUnknown", [](GltfFixture& f) { f.model.animations[0].channels[0].target_path = "color"; },
         "animates 'color'"},
        {"InterpolationUnknown", [](GltfFixture& f) { f.model.animations[0].samplers[0].interpolation = "SMOOTH"; },
         "unknown interpolation 'SMOOTH'"},
        {"KeyTimesOutOfOrder",
         [](GltfFixture& f) { PokeAccessor<float>(f, f.model.animations[0].samplers[0].input, 2, 0.5f); },
         "not finite and in order (key 2)"},
        {"KeyTimeNotFinite",
         [](GltfFixture& f) {
             // Infinity is greater than the 0 of key 0, so comparing neighbours alone would blame
             // key 2; key 1 itself must be tested for being finite.
             PokeAccessor<float>(f, f.model.animations[0].samplers[0].input, 1, std::numeric_limits<float>::infinity());
         },
         "not finite and in order (key 1)"},
        {"KeyValuesMissing",
         [](GltfFixture& f) { f.model.accessors[static_cast<std::size_t>(f.model.animations[0].samplers[0].output)].count = 2; },
         "has 2 values for 3 keys"},
        {"CubicSplineWithoutTangents",
         [](GltfFixture& f) { f.model.animations[0].samplers[0].interpolation = "CUBICSPLINE"; },
         "has 3 values for 3 keys"},
        {"RotationKeysNotFloat",
         [](GltfFixture& f) {
             // Three whole quaternions, each (0, 0, 0, 1) since 65535 is read as 1. Number and
             // shape fit the three keys, which leaves the storage type as the fault.
             f.model.animations[0].samplers[0].output = f.AddUnsignedShorts({0, 0, 0, 65535, 0, 0, 0, 65535, 0, 0, 0, 65535},
                                                                             TINYGLTF_TYPE_VEC4, true);
         },
         "stores normalized unsigned short"},
    };
    return breakages;
}

// gtest finds this by its name and uses it to print a parameter. Without it a failure would show
// the raw bytes of the struct.
void PrintTo(const Breakage& breakage, std::ostream* out)
{
    *out << breakage.name;
}

// The parameter is a fault and a container, true for .glb. The plain TEST cases further down can
// reuse the name because gtest registers the parameterized ones under "Cases/BrokenModel", and one
// suite cannot mix fixture classes.
class BrokenModel : public testing::TestWithParam<std::tuple<Breakage, bool>> {};

TEST_P(BrokenModel, FailsWithAClearError)
{
    const auto& [breakage, binary] = GetParam();
    GltfFixture fixture = GltfFixture::RiggedQuad();
    // The unbroken fixture reads: each failure below comes from the one change.
    ASSERT_NO_THROW(ReadGltf(binary ? fixture.Glb() : fixture.Gltf(), "broken.glb"));
    breakage.breakModel(fixture);
    // The .gltf form is read under the name "broken.glb" too, because ExpectModelError looks for
    // that name in both runs.
    ExpectModelError(binary ? fixture.Glb() : fixture.Gltf(), breakage.expected);
}

// Combine pairs each breakage with both containers, so a new entry in the table gives two tests.
INSTANTIATE_TEST_SUITE_P(Cases, BrokenModel, testing::Combine(testing::ValuesIn(Breakages()), testing::Bool()),
                         [](const testing::TestParamInfo<BrokenModel::ParamType>& info) {
                             return std::get<0>(info.param).name + (std::get<1>(info.param) ? "_Glb" : "_Gltf");
                         });

// Every prefix of a binary model: truncation anywhere is a ModelError.
TEST(BrokenModel, TruncatedGlbAtEveryLength)
{
    const Bytes glb = GltfFixture::RiggedQuad().Glb();
    // Length 0 is included and the full size is not. A .glb header declares the length of the
    // whole file, so even a cut of the last byte contradicts it.
    for (std::size_t length = 0; length < glb.size(); ++length) {
        SCOPED_TRACE(length);
        ASSERT_THROW(ReadGltf(Bytes(glb.begin(), glb.begin() + static_cast<long>(length)), "broken.glb"), ModelError);
    }
}

TEST(BrokenModel, DamagedGlbContainer)
{
    const Bytes glb = GltfFixture::RiggedQuad().Glb();
    // Overwrites four bytes of a fresh copy, the size of one GLB header field, so the cases do not
    // add up.
    const auto patched = [&](std::size_t at, std::uint32_t value) {
        Bytes copy = glb;
        std::memcpy(copy.data() + at, &value, sizeof value);
        return copy;
    };
    // A GLB starts with 12 bytes of magic, version and total length. The JSON chunk follows with
    // its length at 12, its type at 16 and its data at 20, little-endian.
    const std::uint32_t jsonLength = glb[12] | glb[13] << 8 | glb[14] << 16 | glb[15] << 24;
    // The BIN chunk begins right behind the JSON data, with its own length first and its type 4
    // bytes later.
    const std::size_t binHeader = 20 + jsonLength;
    ExpectModelError(patched(4, 1), "version 1 is not supported");
    ExpectModelError(patched(8, static_cast<std::uint32_t>(glb.size() + 4)), "truncated");
    ExpectModelError(patched(8, 12), "declares a length of only 12 bytes");
    // The JSON data starts at 20, so a length equal to the file's size runs 20 bytes past the end.
    ExpectModelError(patched(12, static_cast<std::uint32_t>(glb.size())), "JSON chunk");
    ExpectModelError(patched(12, 0), "JSON chunk");
    ExpectModelError(patched(16, 0x12345678), "does not start with a JSON chunk");
    ExpectModelError(patched(binHeader, static_cast<std::uint32_t>(glb.size())), "BIN chunk");
    // A BIN chunk whose data ends 8 bytes past the file: tinygltf alone takes
    // it, leaving the buffer's bytes to be read from past the end.
    ExpectModelError(patched(binHeader, static_cast<std::uint32_t>(glb.size() - binHeader)), "BIN chunk");
    ExpectModelError(patched(binHeader + 4, 0x12345678), "not a BIN chunk");
}

// tinygltf turns JSON values into its own recursively: nesting this deep
// would overflow the stack if it ever got there.
TEST(BrokenModel, DeeplyNestedJson)
{
    const Bytes gltf = GltfFixture::RiggedQuad().Gltf();
    // The text built below brings its own opening brace and skips this first character, so it has
    // to be a brace.
    ASSERT_EQ(gltf.front(), '{');
    const std::size_t depth = 100000;
    // The nested arrays go in front as the first member, with the rest of the model whole behind
    // them. The brackets are balanced, so the depth is what must be refused.
    std::string text = "{\"extras\":" + std::string(depth, '[') + std::string(depth, ']') + ",";
    text.append(gltf.begin() + 1, gltf.end());
    ExpectModelError(Bytes(text.begin(), text.end()), "nests deeper than 64 levels");
}

TEST(BrokenModel, DataThatIsNoModel)
{
    ExpectModelError({}, "no glTF data");
    ExpectModelError(Bytes(16, 0), "no glTF data");
    ExpectModelError({'{', '"', 'a'}, "not valid JSON");
    // Well-formed JSON whose top value is an array and not an object. Here, as in the last case,
    // only the name in the message is checked and the wording is left open.
    ExpectModelError({'[', '1', ']'}, "broken.glb");
    const std::string noVersion = R"({"asset":{}})";
    ExpectModelError(Bytes(noVersion.begin(), noVersion.end()), "broken.glb");
}

} // namespace
} // namespace Lumek

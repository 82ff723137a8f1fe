/*
 * Checks the accessory files of the generated sample set against a table of expected values. For
 * each table row the parameterised test parses the JSON descriptor, opens the mesh archive it
 * names and decodes its picture, then repeats the mesh and picture checks for the parts nested in
 * the descriptor. Separate tests compare the two tee descriptors and look at the leading bytes and
 * pixels of two face pictures. The files come from Sample(), which is built once and shared, so
 * the tests must not depend on each other's order.
 */
#include <set>

#include <gtest/gtest.h>

#include "SampleFiles.h"
#include "engine/assets/GltfReader.h"
#include "engine/image/ImageDecoder.h"

namespace Lumek::Content::Testing {
namespace {

struct ExpectedAccessory {
    const char* id;
    int type;
    // The word "skin" makes the test demand a skinned mesh; with another value the mesh must have
    // no skin.
    const char* attach;
    const char* mesh;
    const char* picture;  // the one picture file of the id
    // Length of the descriptor's "objects" array. The suit row has 1, so the loop over nested
    // parts runs once there.
    std::size_t objects;
};

const ExpectedAccessory Accessories[] = {
    {"hair_short", 10, "head", "hair_short", ".png", 0},
    {"hair_bun", 10, "head", "hair_bun", ".png", 0},
    {"helmet", 11, "head", "helmet", ".png", 0},
    {"shirt_tee", 20, "skin", "shirt_tee", ".png", 0},
    {"shirt_tee_red", 20, "skin", "shirt_tee", ".png", 0},
    {"hoodie", 20, "skin", "hoodie", ".png", 0},
    {"suit", 21, "skin", "suit", ".png", 1},
    {"glasses_round", 30, "head", "glasses_round", ".png", 0},
    {"glasses_star", 30, "head", "glasses_star", ".jpg", 0},
};

// A failed ASSERT returns from this helper alone; the calling test goes on with its own checks.
void ExpectDescriptorMembers(const nlohmann::json& part) {
    ASSERT_TRUE(part.is_object());
    EXPECT_TRUE(part["id"].is_string());
    EXPECT_TRUE(part["attach"].is_string());
    EXPECT_TRUE(part["type"].is_number_integer());
    EXPECT_TRUE(part["mesh"].is_string());
}

// The mesh archive holds "<mesh>.glb" with one root object named after the
// mesh; skinned meshes bind bones of the skeleton's names at its rest pose,
// bone meshes carry no skin.
void ExpectMeshArchive(const std::string& mesh, bool skinned) {
    const std::string archive = mesh + ".assetbundle";
    ASSERT_TRUE(Sample().contains(archive)) << archive;
    const ModelData model = ReadGltf(ArchiveEntry(archive, mesh + ".glb"), mesh);
    ASSERT_EQ(model.roots.size(), 1u);
    EXPECT_EQ(model.nodes[static_cast<std::size_t>(model.roots[0])].name, mesh);
    const ModelData skeleton = Skeleton();
    int meshNodes = 0;
    for (const auto& node : model.nodes) {
        // Nodes without a mesh, such as bones, have nothing to bind and are not counted.
        if (node.mesh < 0) {
            continue;
        }
        ++meshNodes;
        // Works in both directions: a skinned mesh without a skin fails, and so does a bone mesh
        // that has one.
        EXPECT_EQ(node.skin >= 0, skinned) << mesh;
        if (node.skin < 0) {
            continue;
        }
        const ModelData::Skin& skin = model.skins[static_cast<std::size_t>(node.skin)];
        for (std::size_t j = 0; j < skin.joints.size(); ++j) {
            // Joint indices number the nodes of this archive, not those of the skeleton, so the
            // two are matched by bone name.
            const std::string& bone = model.nodes[static_cast<std::size_t>(skin.joints[j])].name;
            const int inSkeleton = FindNode(skeleton, bone);
            ASSERT_GE(inSkeleton, 0) << mesh << " binds " << bone;
            // The identity means that the skeleton at rest leaves the vertices where they were
            // modelled. For a bone at (0, 1, 0) without rotation, the inverse bind matrix must
            // move by (0, -1, 0).
            const glm::mat4 product = Global(skeleton, inSkeleton) * skin.inverseBindMatrices[j];
            for (int c = 0; c < 4; ++c) {
                for (int r = 0; r < 4; ++r) {
                    EXPECT_NEAR(product[c][r], c == r ? 1.0f : 0.0f, 1e-4f) << mesh << " " << bone;
                }
            }
        }
    }
    // Without this count a model with no mesh nodes would pass, because the loop would have
    // checked nothing.
    EXPECT_GE(meshNodes, 1) << mesh;
}

// A picture with some real pattern in it, not one flat colour.
void ExpectPicture(const std::string& file) {
    const Image picture = DecodeImage(File(Sample(), file));
    EXPECT_EQ(picture.width, 256);
    EXPECT_EQ(picture.height, 256);
    std::set<std::uint32_t> colours;
    // Looks at one pixel in 97: 65536 pixels give 676 samples. As 97 and 256 share no factor, the
    // samples wander over the columns instead of staying in a few.
    for (std::size_t i = 0; i + 3 < picture.rgba.size(); i += 4 * 97) {
        colours.insert(static_cast<std::uint32_t>(picture.rgba[i]) << 16 | picture.rgba[i + 1] << 8 | picture.rgba[i + 2]);
    }
    EXPECT_GT(colours.size(), 8u) << file;
}

class SampleAccessoryFiles : public ::testing::TestWithParam<ExpectedAccessory> {};

TEST_P(SampleAccessoryFiles, DescriptorArchiveAndPictureFitTogether) {
    const ExpectedAccessory& expected = GetParam();
    const nlohmann::json descriptor = Json(File(Sample(), std::string(expected.id) + ".json"));
    ExpectDescriptorMembers(descriptor);
    EXPECT_EQ(descriptor["id"], expected.id);
    EXPECT_EQ(descriptor["type"], expected.type);
    EXPECT_EQ(descriptor["attach"], expected.attach);
    EXPECT_EQ(descriptor["mesh"], expected.mesh);
    ASSERT_TRUE(descriptor["objects"].is_array());
    EXPECT_EQ(descriptor["objects"].size(), expected.objects);

    const bool skinned = std::string(expected.attach) == "skin";
    ExpectMeshArchive(expected.mesh, skinned);
    ExpectPicture(std::string(expected.id) + expected.picture);
    // Turns the extension round to prove that the id has a single picture: glasses_star has a
    // .jpg, so glasses_star.png must be absent.
    const std::string other = std::string(expected.id) + (std::string(expected.picture) == ".png" ? ".jpg" : ".png");
    EXPECT_FALSE(Sample().contains(other)) << other;

    for (const nlohmann::json& object : descriptor["objects"]) {
        ExpectDescriptorMembers(object);
        const std::string attach = object["attach"];
        // A nested part must name a node that exists in the built-in skeleton.
        EXPECT_GE(FindNode(Skeleton(), attach), 0) << attach;
        ExpectMeshArchive(object["mesh"], attach == "skin");
        ExpectPicture(object["id"].get<std::string>() + ".png");
    }
}

// The id becomes part of the test name, so ids must be unique and hold just letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Sample, SampleAccessoryFiles, ::testing::ValuesIn(Accessories),
                         [](const auto& info) { return std::string(info.param.id); });

TEST(SampleAccessories, TheTwoTeesShareAMeshButNotAPicture) {
    EXPECT_EQ(Json(File(Sample(), "shirt_tee.json"))["mesh"], Json(File(Sample(), "shirt_tee_red.json"))["mesh"]);
    EXPECT_NE(DecodeImage(File(Sample(), "shirt_tee.png")).rgba, DecodeImage(File(Sample(), "shirt_tee_red.png")).rgba);
}

TEST(SampleFaces, SmileIsATransparentPngAndWinkAJpeg) {
    const std::vector<std::uint8_t>& smileFile = File(Sample(), "faces/smile.png");
    const std::vector<std::uint8_t>& winkFile = File(Sample(), "faces/wink.jpg");
    ASSERT_GE(winkFile.size(), 2u);
    // FF D8 is the marker that opens a JPEG stream, so this tests the content and not the file
    // extension.
    EXPECT_EQ(winkFile[0], 0xFF);
    EXPECT_EQ(winkFile[1], 0xD8);
    const Image smile = DecodeImage(smileFile);
    const Image wink = DecodeImage(winkFile);
    // Byte 3 is the alpha of the first pixel, and 0 is fully transparent.
    EXPECT_EQ(smile.rgba[3], 0) << "the corner around the face shows the head";
    EXPECT_EQ(wink.width, smile.width);
    EXPECT_EQ(wink.height, smile.height);
}

}  // namespace
}  // namespace Lumek::Content::Testing

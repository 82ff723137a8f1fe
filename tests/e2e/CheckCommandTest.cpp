/*
 * Tests the check command, which looks through a content folder and prints one line for each
 * problem it finds. The fixture has the program write its sample content, which must pass; the
 * main test then plants faults in that copy and expects exactly the matching lines. Small models
 * built in memory supply the faults that need real geometry or animation. The remaining tests
 * cover encrypted folders and wrong calls: status 0 means no problems, 1 that some were found and
 * 2 a usage error.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "content/ArchiveBuilder.h"
#include "content/GltfBuilder.h"
#include "content/MeshBuilder.h"
#include "e2e/CliRunner.h"
#include "engine/platform/Files.h"

namespace LumekAvatar::Testing {
namespace {

namespace fs = std::filesystem;
using Lumek::Content::ArchiveBuilder;
using Lumek::Content::ChannelSpec;
using Lumek::Content::GltfBuilder;

// An existing file is replaced, which is how the sample files are given their faults. The
// temporary stream closes at the end of the statement, before the command runs.
void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    Lumek::Files::WriteAllBytesAtomic(path, bytes);
}

// A model with one object `name` showing a box drawn with `shader`; skinned
// over a joint `bone` under it when one is named.
std::vector<std::uint8_t> BoxModel(const std::string& name, const std::string& shader, const std::string& bone = "") {
    GltfBuilder model;
    const int root = model.AddNode(name);
    Lumek::Content::MaterialSpec material = Lumek::Content::MaterialSpec::Unlit(name);
    material.shader = shader;
    Lumek::Content::MeshBuilder mesh;
    // AddMaterial returns the index that ties the submesh to its material, so the material has to
    // be complete, shader included, before this call.
    mesh.BeginSubmesh(model.AddMaterial(material));
    Lumek::Content::ShapeStyle style;
    // Joint 0 is the first entry of the joint list given to AddSkin below, which holds just the
    // one bone.
    if (!bone.empty()) style.joint = 0;
    mesh.AddBox({0, 0, 0}, {0.1f, 0.1f, 0.1f}, style);
    model.SetMesh(root, model.AddMesh(name, mesh.Finish()));
    // The bone node is created here, under the root, and its index becomes the skin's only joint.
    // Without a bone name the model has neither the node nor a skin.
    if (!bone.empty()) model.SetSkin(root, model.AddSkin({model.AddNode(bone, root)}));
    return model.ToGlb();
}

// A skeleton root with "hips" and a "tail" the skeleton lacks, and one clip
// `clip` that moves both.
std::vector<std::uint8_t> ClipModel(const std::string& clip) {
    GltfBuilder model;
    const int root = model.AddNode("Skeleton");
    model.SetAnimationPlayer(root);
    const int hips = model.AddNode("hips", root);
    model.AddNode("tail", hips);
    std::vector<ChannelSpec> channels;
    // Both nodes get the same channel, a rise of 0.1 between second 0 and second 1. What sets them
    // apart is their names: the sample skeleton has "hips" but no "tail".
    for (const char* node : {"hips", "tail"})
        channels.push_back({node, Lumek::Content::ChannelPath::Translation, Lumek::Content::Interpolation::Linear,
                            {0.0f, 1.0f}, {glm::vec4(0.0f), glm::vec4(0, 0.1f, 0, 0)}});
    model.AddAnimation(clip, channels);
    return model.ToGlb();
}

class CheckCommandTest : public ::testing::Test {
protected:
    // Each test gets its own copy of the sample, so planted faults don't reach the other tests.
    void SetUp() override { ASSERT_EQ(RunCli("sample '" + Dir() + "'").status, 0); }
    std::string Dir() const { return folder / "res"; }
    std::string File(const std::string& name) const { return Dir() + "/" + name; }
    TempDir folder;
};

TEST_F(CheckCommandTest, TheSampleContentHasNoProblems) {
    const CliResult result = RunCli("check '" + Dir() + "'");
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    // The whole output is compared, so a stray warning on standard output would fail the test too.
    EXPECT_EQ(result.out, Dir() + ": no problems\n");
}

TEST_F(CheckCommandTest, EachKindOfFaultIsFoundWithItsFile) {
    // The faults are planted in a copy of the sample content.
    WriteText(File("hair_bun.json"), R"({"id":"hair_bun","attach":"head","type":"ten","mesh":"hair_bun","objects":[]})");
    // This one file causes two of the expected lines: the id differs from the file name, and no
    // picture exists under that id.
    WriteText(File("hair_short.json"), R"({"id":"hair_long","attach":"head","type":10,"mesh":"hair_short","objects":[]})");
    WriteText(File("helmet.json"), R"({"id":"helmet","attach":"head","type":11,"mesh":"nohat","objects":[]})");
    // The archive opens and can be read but lacks the object that helmet.json asks for. The report
    // is expected under the archive's name, with the JSON file given as the one that names it.
    WriteBytes(File("nohat.assetbundle"), ArchiveBuilder().AddText("readme.txt", "no hat here").Finish());
    // Only the nested object is wrong: it asks for backpack2, which has no archive, while the
    // suit's own mesh is there.
    WriteText(File("suit.json"), R"({"id":"suit","attach":"skin","type":21,"mesh":"suit","objects":[)"
                                 R"({"id":"suit_backpack","attach":"chest","type":21,"mesh":"backpack2"}]})");
    WriteText(File("glasses_round.json"),
              R"({"id":"glasses_round","attach":"nose","type":30,"mesh":"glasses_round","objects":[]})");
    WriteText(File("glasses_star.json"),
              R"({"id":"glasses_star","attach":"head","type":40,"mesh":"glasses_star","objects":[]})");
    // The JSON file stays, so the accessory is still checked and found to have no picture.
    fs::remove(File("shirt_tee_red.png"));
    WriteText(File("cape.json"), R"({"id":"cape","attach":"skin","type":20,"mesh":"cape","objects":[]})");
    // The borrowed picture keeps the new cape from also being reported for a missing one, which
    // would upset the count below.
    fs::copy_file(File("hoodie.png"), File("cape.png"));
    // One model carries two faults: a shader that isn't known and a skin bound to "tail".
    WriteBytes(File("cape.assetbundle"), ArchiveBuilder().Add("cape.glb", BoxModel("cape", "Toon/Cape", "tail")).Finish());
    // This archive has the text but no clip, and the next one has the clip but no text, so both
    // halves of the pairing are tested.
    WriteBytes(File("dance.assetbundle"), ArchiveBuilder().AddText("dance.txt", R"({"id":"dance","objects":[]})").Finish());
    // This clip moves "tail" as well, but only the missing text is expected here. A second line
    // about the bone would break the exact count.
    WriteBytes(File("spin.assetbundle"), ArchiveBuilder().Add("spin.glb", ClipModel("spin")).Finish());
    // With both text and clip present, the check goes on to their contents: "tail" is no bone,
    // "paw" is no place to attach a prop, and prop_kite has a valid place but no archive.
    WriteBytes(File("wag.assetbundle"),
               ArchiveBuilder()
                   .AddText("wag.txt", R"({"id":"wag","objects":[{"id":"prop_balloon","attach":"paw"},)"
                                       R"({"id":"prop_kite","attach":"hand_L"}]})")
                   .Add("wag.glb", ClipModel("wag"))
                   .Finish());
    WriteText(File("float.assetbundle"), "not an archive");

    // The start of the line that reports each.
    const std::vector<std::string> faults = {
        "hair_bun.json: does not load: JSON member 'type'",
        "hair_short.json: the id \"hair_long\" differs from the file name \"hair_short\"",
        // The id, not the file name, names the picture.
        "hair_short.json: the accessory has no picture: neither hair_long.png nor hair_long.jpg",
        "nohat.assetbundle: holds no scene object \"nohat\" (named by helmet.json)",
        "suit.json: objects[0] names backpack2.assetbundle, which is missing",
        "glasses_round.json: the accessory attaches to \"nose\", which is neither \"skin\" nor a bone",
        "glasses_star.json: type 40 meets no exclusivity rule",
        "shirt_tee_red.json: the accessory has no picture: neither shirt_tee_red.png nor shirt_tee_red.jpg",
        "cape.assetbundle: material \"cape\" names the unknown shader \"Toon/Cape\"",
        "cape.assetbundle: skinned renderer \"cape\" binds to \"tail\", which the skeleton lacks",
        "dance.assetbundle: holds no animation clip \"dance\"",
        "spin.assetbundle: holds the clip \"spin\" but no text asset \"spin\"",
        "wag.assetbundle: clip \"wag\" animates \"tail\", which is no bone of the skeleton",
        "wag.assetbundle: prop objects[0] attaches to \"paw\"",
        "wag.assetbundle: prop objects[1] names prop_kite.assetbundle, which is missing",
        "float.assetbundle: does not open",
    };
    const CliResult result = RunCli("check '" + Dir() + "'");
    EXPECT_EQ(result.status, 1);
    std::vector<std::string> lines;
    std::stringstream out(result.out);
    for (std::string line; std::getline(out, line);) lines.push_back(line);
    for (const std::string& fault : faults) {
        // Finding the text at position 0 means the line starts with it, so each fault must be
        // reported under the right file. The rest of the line is left open.
        const auto found = std::find_if(lines.begin(), lines.end(),
                                        [&](const std::string& line) { return line.rfind(fault, 0) == 0; });
        EXPECT_NE(found, lines.end()) << "not reported: " << fault << "\n" << result.out;
    }
    // Nothing else is reported: the untouched sample files stay quiet.
    EXPECT_EQ(lines.size(), faults.size()) << result.out;
    // The problems themselves go to standard output and the total to standard error; with the 16
    // faults above it reads "16 problems".
    EXPECT_NE(result.err.find(std::to_string(faults.size()) + " problems"), std::string::npos) << result.err;
}

TEST_F(CheckCommandTest, EncryptedContentIsCheckedWithItsKey) {
    const std::string key = "0123456789abcdef";
    const std::string encrypted = folder / "encrypted";
    ASSERT_EQ(RunCli("sample '" + encrypted + "' --key " + key).status, 0);
    const CliResult withKey = RunCli("check '" + encrypted + "' --key " + key);
    EXPECT_EQ(withKey.status, 0) << withKey.out << withKey.err;
    // Without the key the encrypted JSON is taken as it stands and can't be parsed, so the problem
    // shows up as files that don't load.
    const CliResult withoutKey = RunCli("check '" + encrypted + "'");
    EXPECT_EQ(withoutKey.status, 1);
    EXPECT_NE(withoutKey.out.find("hair_bun.json: does not load"), std::string::npos) << withoutKey.out;
    const CliResult wrongKey = RunCli("check '" + encrypted + "' --key fedcba9876543210");
    EXPECT_EQ(wrongKey.status, 1);
    // The right key must not appear in any output, whether the check passed or failed.
    for (const CliResult* result : {&withKey, &withoutKey, &wrongKey}) {
        EXPECT_EQ(result->out.find(key), std::string::npos);
        EXPECT_EQ(result->err.find(key), std::string::npos);
    }
    EXPECT_EQ(wrongKey.out.find("fedcba9876543210"), std::string::npos);
}

TEST_F(CheckCommandTest, AFolderThatIsNotThereIsAUsageError) {
    // A missing folder and a missing argument both end with 2, so neither can be mistaken for
    // content with problems, which gives 1.
    EXPECT_EQ(RunCli("check '" + (folder / "nowhere") + "'").status, 2);
    EXPECT_EQ(RunCli("check").status, 2);
}

}  // namespace
}  // namespace LumekAvatar::Testing

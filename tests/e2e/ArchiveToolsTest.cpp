/*
 * Runs the command-line program on real files to test pack, inspect, encrypt, decrypt and export
 * by their exit status, their messages and the files they leave. Each test works in its own
 * temporary folder, where SetUp first has the program write its sample content. Helpers add inputs
 * the sample lacks, such as deeply nested models and pictures with altered headers. In these tests
 * status 1 goes with input that can't be used and status 2 with a call that is wrong in itself.
 * Commands pass through a shell, which is why paths are put in single quotes.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "e2e/CliRunner.h"
#include "engine/assets/ZipWriter.h"
#include "support/GltfFixture.h"

namespace LumekAvatar::Testing {
namespace {

// Sixteen characters make an AES-128 key. The openssl test spells the same bytes in hex, so the
// two must change together.
const std::string Key = "0123456789abcdef";

// A file that can't be opened reads as an empty string, with no test failure of its own.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream is a temporary, so it is flushed and closed at the end of the statement, before a
// command reads the file.
void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

// A chain of `levels` nodes, each the child of the one before.
std::vector<std::uint8_t> NestedModel(int levels) {
    Lumek::Testing::GltfFixture model;
    // Parent -1 makes the first node a root; after that each returned index becomes the next
    // parent. NestedModel(3) gives level0, then level1 under it, then level2 under that.
    for (int parent = -1, level = 0; level < levels; ++level)
        parent = model.AddNode("level" + std::to_string(level), parent);
    return model.Glb();
}

// The rigged sample model with its material showing these picture bytes.
std::vector<std::uint8_t> ModelShowing(const std::vector<std::uint8_t>& picture) {
    auto model = Lumek::Testing::GltfFixture::RiggedQuad();
    // The bytes are declared as image/jpeg whatever they hold, so a cut-off picture still arrives
    // labelled as a JPEG.
    model.model.materials[0].pbrMetallicRoughness.baseColorTexture.index = model.AddTexture(picture, "image/jpeg");
    return model.Glb();
}

// A JPEG whose frame header claims another size.
std::vector<std::uint8_t> JpegClaiming(std::vector<std::uint8_t> jpeg, std::uint16_t width, std::uint16_t height) {
    // The search starts after the two-byte start marker, and its bound keeps the writes up to i +
    // 8 inside the data. The markers ff c0 and ff c2 open a baseline and a progressive frame
    // header.
    for (std::size_t i = 2; i + 9 < jpeg.size(); ++i) {
        if (jpeg[i] != 0xff || (jpeg[i + 1] != 0xc0 && jpeg[i + 1] != 0xc2)) continue;
        // Two length bytes and one precision byte follow the marker, so the height begins at i + 5
        // and the width at i + 7, high byte first. For 16000, which is 0x3e80, the bytes are 0x3e
        // and 0x80. The picture data stays as it was; only the claim changes.
        jpeg[i + 5] = static_cast<std::uint8_t>(height >> 8);
        jpeg[i + 6] = static_cast<std::uint8_t>(height);
        jpeg[i + 7] = static_cast<std::uint8_t>(width >> 8);
        jpeg[i + 8] = static_cast<std::uint8_t>(width);
        return jpeg;
    }
    ADD_FAILURE() << "no frame header in the JPEG";
    return jpeg;
}

class ArchiveToolsTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no test goes on without its sample
    // files.
    void SetUp() override { ASSERT_EQ(RunCli("sample '" + (dir / "res") + "'").status, 0); }
    // The result carries its own quotes and is meant for command lines only. Code that opens the
    // file itself needs the bare path from dir.
    std::string Res(const std::string& name) const { return "'" + (dir / ("res/" + name)) + "'"; }
    TempDir dir;
};

TEST_F(ArchiveToolsTest, PackThenInspectRoundTripsWithAndWithoutAKey) {
    // Two inputs share the name hair_short, so the listing has to tell them apart by kind: one
    // texture and one text.
    const std::string inputs = Res("hair_short.png") + " " + Res("hair_short.json") + " " +
                               Res("faces/wink.jpg");
    // The second round packs to the same path, so the encrypted archive also has to replace the
    // plain one.
    for (const std::string keyOption : {std::string(), " --key " + Key}) {
        const std::string archive = dir / "packed.assetbundle";
        const auto packed = RunCli("pack '" + archive + "' " + inputs + keyOption);
        ASSERT_EQ(packed.status, 0) << packed.err;
        // ECB output comes in whole 16-byte blocks.
        if (!keyOption.empty()) EXPECT_EQ(ReadFile(archive).size() % 16, 0u);
        const auto listed = RunCli("inspect '" + archive + "'" + keyOption);
        ASSERT_EQ(listed.status, 0) << listed.err;
        EXPECT_NE(listed.out.find("hair_short  texture, 256x256"), std::string::npos) << listed.out;
        EXPECT_NE(listed.out.find("hair_short  text,"), std::string::npos) << listed.out;
        EXPECT_NE(listed.out.find("wink  texture,"), std::string::npos) << listed.out;
        // The key must not be echoed in the listing.
        EXPECT_EQ(listed.out.find(Key), std::string::npos);
    }
}

TEST_F(ArchiveToolsTest, InspectShowsHierarchiesRenderersShadersAndClips) {
    const auto listed = RunCli("inspect " + Res("jump.assetbundle"));
    ASSERT_EQ(listed.status, 0) << listed.err;
    EXPECT_NE(listed.out.find("jump  animation clip, 1.5 s"), std::string::npos) << listed.out;
    EXPECT_NE(listed.out.find("hand_R"), std::string::npos);
    const auto suit = RunCli("inspect " + Res("suit.assetbundle"));
    EXPECT_NE(suit.out.find("[skinned renderer:"), std::string::npos) << suit.out;
    EXPECT_NE(suit.out.find("(Unlit/Texture)"), std::string::npos) << suit.out;
}

TEST_F(ArchiveToolsTest, BadInputsAreRefusedWithTheirNames) {
    {
        // The two bad inputs fail differently: broken.glb has an accepted extension but unreadable
        // contents and gives status 1, while notes.doc is of a kind that pack doesn't take and
        // gives status 2.
        std::ofstream(dir / "broken.glb") << "glTF but not really";
        std::ofstream(dir / "notes.doc") << "x";
    }
    const auto broken = RunCli("pack '" + (dir / "a.assetbundle") + "' '" + (dir / "broken.glb") + "'");
    EXPECT_EQ(broken.status, 1);
    EXPECT_NE(broken.err.find("broken.glb"), std::string::npos) << broken.err;
    const auto unknown = RunCli("pack '" + (dir / "a.assetbundle") + "' '" + (dir / "notes.doc") + "'");
    EXPECT_EQ(unknown.status, 2);
    // The sample was written without a key, so giving one must fail. The message has to name the
    // archive but must not repeat the key.
    const auto wrongKey = RunCli("inspect " + Res("jump.assetbundle") + " --key " + Key);
    EXPECT_EQ(wrongKey.status, 1);
    EXPECT_NE(wrongKey.err.find("jump.assetbundle"), std::string::npos) << wrongKey.err;
    EXPECT_EQ(wrongKey.err.find(Key), std::string::npos);
}

TEST_F(ArchiveToolsTest, PackRefusesModelsThePlayerRefusesWithItsReason) {
    // A sample picture serves as the base, so the cases below differ from a readable JPEG only in
    // what they cut or rewrite.
    const std::string face = ReadFile(dir / "res/faces/wink.jpg");
    const std::vector<std::uint8_t> jpeg(face.begin(), face.end());
    // Each case pairs an input with the reason expected on standard error. 600 levels exceed the
    // bound of 512, and 16000 x 16000 is 256000000 pixels against a limit of 67108864, which is
    // 8192 x 8192. The oversized picture appears both inside a model and as an input of its own,
    // so both routes must apply the limit.
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* reason;
    } cases[] = {
        {"deep.glb", NestedModel(600), "lies more than 512 levels deep"},
        {"garbage.glb", ModelShowing(std::vector<std::uint8_t>(jpeg.begin(), jpeg.begin() + 300)),
         "is not a PNG or JPEG picture the player can read: JPEG"},
        {"huge.glb", ModelShowing(JpegClaiming(jpeg, 16000, 16000)), "exceed the limit of 67108864 pixels"},
        {"huge.jpg", JpegClaiming(jpeg, 16000, 16000), "exceed the limit of 67108864 pixels"},
    };
    for (const auto& c : cases) {
        WriteFile(dir / c.name, c.bytes);
        const auto packed = RunCli("pack '" + (dir / "out.assetbundle") + "' '" + (dir / c.name) + "'");
        EXPECT_EQ(packed.status, 1) << c.name;
        EXPECT_NE(packed.err.find(c.name), std::string::npos) << packed.err;
        EXPECT_NE(packed.err.find(c.reason), std::string::npos) << packed.err;
        // All cases share one output path, so a file left by one refusal would show up in that
        // case. The successful pack has to stay after the loop, because it creates this very file.
        EXPECT_FALSE(std::filesystem::exists(dir / "out.assetbundle")) << c.name;
    }
    // At the bound itself the model is the player's.
    WriteFile(dir / "level512.glb", NestedModel(512));
    // With 512 levels the deepest node is level511, which is the last one allowed.
    EXPECT_EQ(RunCli("pack '" + (dir / "out.assetbundle") + "' '" + (dir / "level512.glb") + "'").status, 0);
}

TEST_F(ArchiveToolsTest, InspectSurvivesAModelNestedTensOfThousandsDeep) {
    Lumek::ZipWriter zip;
    // The archive is put together with ZipWriter because pack itself refuses such a model. At
    // 24000 levels, code that recursed once per node without a bound could run out of stack.
    zip.Add("deep.glb", NestedModel(24000));
    zip.Add("note.txt", std::vector<std::uint8_t>{'h', 'i'});
    WriteFile(dir / "deep.assetbundle", zip.Finish());
    const auto listed = RunCli("inspect '" + (dir / "deep.assetbundle") + "'");
    // A crash would give some other status, so 1 stands for an orderly refusal.
    EXPECT_EQ(listed.status, 1);
    // Counting starts at level0, so level512 is the 513th level and the first one beyond the
    // bound.
    EXPECT_NE(listed.err.find("deep.glb: node level512 lies more than 512 levels deep"), std::string::npos)
        << listed.err;
}

TEST_F(ArchiveToolsTest, InputsThatAreNoFilesAreRefusedClearly) {
    // Opening a pipe for reading blocks until a writer comes, and none ever does here. The program
    // has to look at the kind of file first, or the test would hang.
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    // The devices open without error: /dev/null reads as empty and /dev/zero never ends. The
    // refusal therefore has to come from the kind of file, not from a failed read.
    const struct {
        std::string arguments;
        const char* error;
    } cases[] = {
        {"inspect '" + (dir / "res") + "'", "is a directory, not a file"},
        {"inspect '" + (dir / "pipe") + "'", "is not a regular file"},
        {"pack '" + (dir / "a.assetbundle") + "' /dev/null", "/dev/null is not a regular file"},
        {"encrypt --key " + Key + " /dev/zero '" + (dir / "z") + "'", "/dev/zero is not a regular file"},
        {"decrypt --key " + Key + " '" + (dir / "pipe") + "' '" + (dir / "z") + "'", "is not a regular file"},
        {"export '" + (dir / "res") + "'", "is a directory, not a file"},
    };
    for (const auto& c : cases) {
        const auto result = RunCli(c.arguments);
        EXPECT_EQ(result.status, 1) << c.arguments;
        EXPECT_NE(result.err.find(c.error), std::string::npos) << c.arguments << "\n" << result.err;
    }
}

TEST_F(ArchiveToolsTest, InspectOfAnEncryptedArchiveWithoutAKeyPointsToTheKey) {
    const std::string sealed = dir / "sealed.assetbundle";
    ASSERT_EQ(RunCli("encrypt --key " + Key + " " + Res("jump.assetbundle") + " '" + sealed + "'").status, 0);
    const auto listed = RunCli("inspect '" + sealed + "'");
    EXPECT_EQ(listed.status, 1);
    // The user has to learn which option is needed, so the message must mention it by name.
    EXPECT_NE(listed.err.find("--key"), std::string::npos) << listed.err;
}

TEST_F(ArchiveToolsTest, PackNeverReplacesItsOwnInput) {
    const std::string model = dir / "model.glb";
    WriteFile(model, NestedModel(2));
    const std::string before = ReadFile(model);
    std::filesystem::create_symlink(model, dir / "link.glb");
    // The output names the input in three ways: by the same path, through a symbolic link and with
    // an extra "./". Comparing the path texts would catch only the first, so the program has to
    // find out whether they are the same file.
    for (const std::string& out : {model, dir / "link.glb", dir / "./model.glb"}) {
        const auto packed = RunCli("pack '" + out + "' '" + model + "'");
        EXPECT_EQ(packed.status, 2) << out;
        EXPECT_NE(packed.err.find("is one of the inputs"), std::string::npos) << packed.err;
        // The refusal must come before anything is written, so the input is compared after each
        // attempt.
        EXPECT_EQ(ReadFile(model), before) << out;
    }
}

TEST_F(ArchiveToolsTest, WritesLeaveOtherFilesAloneAndConcurrentWritersBothSucceed) {
    const std::string out = dir / "sealed";
    // A file named as a fixed temporary name would be.
    std::ofstream(out + ".part0") << "mine";
    ASSERT_EQ(RunCli("encrypt --key " + Key + " " + Res("jump.assetbundle") + " '" + out + "'").status, 0);
    EXPECT_EQ(ReadFile(out + ".part0"), "mine");

    // Several processes write one output at once: each finishes, and the
    // output is one whole result.
    const std::string sealedSample = dir / "sealed-sample";
    // The writers below need an encrypted input that decrypts with this key.
    ASSERT_EQ(RunCli("sample '" + sealedSample + "' --key " + Key).status, 0);
    const std::string decrypt = "'" + std::string(LUMEK_CLI) + "' decrypt --key " + Key + " '" + sealedSample +
                                "/suit.assetbundle' ";
    // The script starts eight decryptions in the background, all writing to "plain". It waits for
    // each job separately, because a bare wait would lose their exit statuses; one failed job
    // makes the script end with 1.
    std::ofstream(dir / "writers.sh") << "for i in 1 2 3 4 5 6 7 8; do " << decrypt << "'" << (dir / "plain")
                                      << "' > /dev/null & done\nstatus=0\n"
                                         "for job in $(jobs -p); do wait $job || status=1; done\nexit $status\n";
    EXPECT_EQ(std::system(("bash '" + (dir / "writers.sh") + "'").c_str()), 0);
    // A single run on its own gives the reference. A mixed or cut-off result of the eight writers
    // would differ from it.
    ASSERT_EQ(std::system((decrypt + "'" + (dir / "once") + "' > /dev/null").c_str()), 0);
    EXPECT_EQ(ReadFile(dir / "plain"), ReadFile(dir / "once"));
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
        const std::string name = entry.path().filename();
        // Except for the file planted above, no name may hold ".part", so each writer must have
        // renamed or removed its temporary file.
        if (name != "sealed.part0") EXPECT_EQ(name.find(".part"), std::string::npos) << name;
    }
}

TEST_F(ArchiveToolsTest, EncryptedFilesDecryptWithAStandardAesTool) {
    const std::string plain = dir / "res/jump.assetbundle";
    const std::string sealed = dir / "sealed";
    ASSERT_EQ(RunCli("encrypt --key " + Key + " '" + plain + "' '" + sealed + "'").status, 0);
    const std::string original = ReadFile(plain);
    const std::string cipher = ReadFile(sealed);
    ASSERT_EQ(cipher.size() % 16, 0u);
    ASSERT_GE(cipher.size(), original.size());
    // The stored form doesn't tell how long the original was, so decryption returns the zero fill
    // too. A 20-byte file would come back as 32 bytes, the last 12 of them zero.
    std::string filled = original + std::string(cipher.size() - original.size(), '\0');

    const auto back = RunCli("decrypt --key " + Key + " '" + sealed + "' '" + (dir / "back") + "'");
    ASSERT_EQ(back.status, 0);
    EXPECT_EQ(ReadFile(dir / "back"), filled);

    // The skip comes only after the program's own round trip, so that part is still tested on
    // machines without openssl.
    if (std::system("openssl version > /dev/null 2>&1") != 0) GTEST_SKIP() << "no openssl tool";
    // The -nopad option is needed because the fill is plain zeros; by default openssl would look
    // for its own padding and fail. The -K option takes the key in hex.
    const std::string command = "openssl enc -d -aes-128-ecb -nopad -K 30313233343536373839616263646566 -in '" +
                                sealed + "' -out '" + (dir / "openssl") + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(ReadFile(dir / "openssl"), filled);
}

}  // namespace
}  // namespace LumekAvatar::Testing

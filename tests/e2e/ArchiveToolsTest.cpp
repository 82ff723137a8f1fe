#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "e2e/CliRunner.h"

namespace LumekAvatar::Testing {
namespace {

const std::string Key = "0123456789abcdef";

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ArchiveToolsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(RunCli("sample '" + (dir / "res") + "'").status, 0); }
    std::string Res(const std::string& name) const { return "'" + (dir / ("res/" + name)) + "'"; }
    TempDir dir;
};

TEST_F(ArchiveToolsTest, PackThenInspectRoundTripsWithAndWithoutAKey) {
    const std::string inputs = Res("hair_short.png") + " " + Res("hair_short.json") + " " +
                               Res("faces/wink.jpg");
    for (const std::string keyOption : {std::string(), " --key " + Key}) {
        const std::string archive = dir / "packed.assetbundle";
        const auto packed = RunCli("pack '" + archive + "' " + inputs + keyOption);
        ASSERT_EQ(packed.status, 0) << packed.err;
        if (!keyOption.empty()) EXPECT_EQ(ReadFile(archive).size() % 16, 0u);
        const auto listed = RunCli("inspect '" + archive + "'" + keyOption);
        ASSERT_EQ(listed.status, 0) << listed.err;
        EXPECT_NE(listed.out.find("hair_short  texture, 256x256"), std::string::npos) << listed.out;
        EXPECT_NE(listed.out.find("hair_short  text,"), std::string::npos) << listed.out;
        EXPECT_NE(listed.out.find("wink  texture,"), std::string::npos) << listed.out;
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
        std::ofstream(dir / "broken.glb") << "glTF but not really";
        std::ofstream(dir / "notes.doc") << "x";
    }
    const auto broken = RunCli("pack '" + (dir / "a.assetbundle") + "' '" + (dir / "broken.glb") + "'");
    EXPECT_EQ(broken.status, 1);
    EXPECT_NE(broken.err.find("broken.glb"), std::string::npos) << broken.err;
    const auto unknown = RunCli("pack '" + (dir / "a.assetbundle") + "' '" + (dir / "notes.doc") + "'");
    EXPECT_EQ(unknown.status, 2);
    const auto wrongKey = RunCli("inspect " + Res("jump.assetbundle") + " --key " + Key);
    EXPECT_EQ(wrongKey.status, 1);
    EXPECT_NE(wrongKey.err.find("jump.assetbundle"), std::string::npos) << wrongKey.err;
    EXPECT_EQ(wrongKey.err.find(Key), std::string::npos);
}

TEST_F(ArchiveToolsTest, EncryptedFilesDecryptWithAStandardAesTool) {
    const std::string plain = dir / "res/jump.assetbundle";
    const std::string sealed = dir / "sealed";
    ASSERT_EQ(RunCli("encrypt --key " + Key + " '" + plain + "' '" + sealed + "'").status, 0);
    const std::string original = ReadFile(plain);
    const std::string cipher = ReadFile(sealed);
    ASSERT_EQ(cipher.size() % 16, 0u);
    ASSERT_GE(cipher.size(), original.size());
    std::string filled = original + std::string(cipher.size() - original.size(), '\0');

    const auto back = RunCli("decrypt --key " + Key + " '" + sealed + "' '" + (dir / "back") + "'");
    ASSERT_EQ(back.status, 0);
    EXPECT_EQ(ReadFile(dir / "back"), filled);

    if (std::system("openssl version > /dev/null 2>&1") != 0) GTEST_SKIP() << "no openssl tool";
    const std::string command = "openssl enc -d -aes-128-ecb -nopad -K 30313233343536373839616263646566 -in '" +
                                sealed + "' -out '" + (dir / "openssl") + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(ReadFile(dir / "openssl"), filled);
}

}  // namespace
}  // namespace LumekAvatar::Testing

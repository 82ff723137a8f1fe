/*
 * Checks how ResourceLoader finds, reads and logs files, for text, bytes, streams and textures. A
 * test writes its files through the fixture, loads them by relative or absolute path, then
 * compares the content, the exact failure message or the captured log lines. The loader's
 * directory and key are static, so a test may change them before a load and relies on the fixture
 * to reset them. Permission checks run in a child process, since they give up rights that cannot
 * be regained.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Exceptions.h"
#include "engine/core/Player.h"
#include "engine/image/PngEncoder.h"
#include "engine/platform/Files.h"
#include "engine/render/Texture2D.h"
#include "loader/ArchiveFixture.h"
#include "loader/LoaderFixture.h"
#include "loader/ResourceLoader.h"

namespace LumekAvatar {
namespace {

using Lumek::LogType;
using Testing::Bytes;
using Testing::FailsWith;
using ByteArray = std::vector<std::uint8_t>;

class ResourceFileTest : public Testing::LoaderFixture {};

TEST_F(ResourceFileTest, RelativePathsJoinTheDirectoryWithOneSeparator) {
    struct Case {
        std::string directory;  // "@" stands for the test's resource directory
        std::string path;
        bool isAbsolutePath;
        std::string resolved;
    };
    // No case names a readable file: the failure message is where the resolved path shows, so
    // every load has to fail.
    const Case cases[] = {
        {"@", "missing.json", false, "@/missing.json"},
        {"@/", "missing.json", false, "@/missing.json"},
        {"@", "sub/missing.json", false, "@/sub/missing.json"},
        {"@", "/elsewhere/missing.json", false, "/elsewhere/missing.json"},
        {"@", "relative/missing.json", true, "relative/missing.json"},
        {"", "missing.json", false, "missing.json"},
        // The directory itself: a directory is no file.
        {"@", "", false, "@"},
    };
    const auto expand = [&](std::string text) {
        // Expands only a leading "@", so "@/missing.json" becomes the temporary folder plus
        // "/missing.json", and the empty directory stays empty.
        if (!text.empty() && text[0] == '@') text.replace(0, 1, directory);
        return text;
    };
    for (const auto& c : cases) {
        // The empty directory is a set value, not nullopt, so the load resolves to the bare path,
        // without a leading separator, and is not refused as lacking a directory.
        ResourceLoader::ResourceDirectory = expand(c.directory);
        EXPECT_TRUE(FailsWith<Lumek::FileNotFoundException>(
            [&] { ResourceLoader::LoadFile<std::string>(c.path, c.isAbsolutePath); },
            "target file " + expand(c.resolved) + " doesn't exist."))
            << "directory " << c.directory << ", path " << c.path;
    }
}

TEST_F(ResourceFileTest, DirectoryWithOrWithoutTrailingSeparatorReadsTheSameFile) {
    WriteText("a.json", "{\"id\":\"a\"}");
    for (const std::string& dir : {directory, directory + "/"}) {
        ResourceLoader::ResourceDirectory = dir;
        EXPECT_EQ(ResourceLoader::LoadFile<std::string>("a.json", false), "{\"id\":\"a\"}") << dir;
    }
    // The path is absolute although the flag says false; its leading slash is enough to bypass the
    // directory.
    EXPECT_EQ(ResourceLoader::LoadFile<std::string>(directory + "/a.json", false), "{\"id\":\"a\"}");
}

TEST_F(ResourceFileTest, MissingFileFailsTheSameForEveryKind) {
    const std::string expected = "target file " + directory + "/gone.bin doesn't exist.";
    // int is not a supported kind, yet it fails here like the others: the file's existence is
    // checked before the type. A texture throws as well, since the placeholder stands in only for
    // content that is no picture.
    const std::function<void()> loads[] = {
        [] { ResourceLoader::LoadFile<std::string>("gone.bin", false); },
        [] { ResourceLoader::LoadFile<ByteArray>("gone.bin", false); },
        [] { ResourceLoader::LoadFile<MemoryStream>("gone.bin", false); },
        [] { ResourceLoader::LoadFile<int>("gone.bin", false); },
        [] { ResourceLoader::LoadFileAsBytes("gone.bin", false); },
        [] { ResourceLoader::LoadTexture("gone.bin", false); },
    };
    for (const auto& load : loads) EXPECT_TRUE(FailsWith<Lumek::FileNotFoundException>(load, expected));
}

// A NUL would end the path early, at the name of a file that exists; a path
// that holds one names no file, and the message shows where it was.
TEST_F(ResourceFileTest, APathHoldingANulNamesNoFile) {
    // Both files exist under the names before the NUL, so a path cut off there would load and fail
    // the test.
    WriteText("a.json", "{}");
    WriteFile("hat.assetbundle", Testing::ModelArchive());
    Lumek::Player player;  // the copy of an archive's object goes into its scene
    // Built by count, because a string made from the literal "\0" would end at once and be empty.
    const std::string nul(1, '\0');
    // The message shows a backslash and a zero. what() returns a C string, so a raw NUL would cut
    // the message short.
    const std::string shownNul = "\\0";
    const struct {
        const char* name;
        std::function<void()> load;
        std::string resolved;  // the path in the message
    } cases[] = {
        {"text", [&] { ResourceLoader::LoadFile<std::string>("a.json" + nul, false); }, "/a.json" + shownNul},
        {"bytes", [&] { ResourceLoader::LoadFileAsBytes("a.json" + nul + ".png", false); },
         "/a.json" + shownNul + ".png"},
        {"stream", [&] { ResourceLoader::LoadFile<MemoryStream>("a.json" + nul, false); }, "/a.json" + shownNul},
        {"absolute", [&] { ResourceLoader::LoadFile<std::string>(directory + "/a.json" + nul, true); },
         "/a.json" + shownNul},
        {"texture", [&] { ResourceLoader::LoadTexture("a.json" + nul, false); }, "/a.json" + shownNul},
        {"archive", [&] { ResourceLoader::LoadSceneObject("hat.assetbundle" + nul, "hat"); },
         "/hat.assetbundle" + shownNul},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(FailsWith<Lumek::FileNotFoundException>(
            c.load, "target file " + directory + c.resolved + " doesn't exist."))
            << c.name;
    }
    // nullopt, not 0: the refused load leaves no entry for the archive behind.
    EXPECT_EQ(ResourceLoader::ReferenceCount("hat.assetbundle"), std::nullopt);
    // Reading the path directly is refused too, although a file named up to the NUL exists.
    EXPECT_TRUE(FailsWith<Lumek::IOException>([&] { Lumek::Files::ReadAllBytes(directory + "/a.json" + nul); },
                                              "Cannot open " + directory + "/a.json" + shownNul +
                                                  ": a path cannot hold a NUL character"));
}

TEST_F(ResourceFileTest, OtherKindsAreNotSupported) {
    WriteText("a.json", "{}");
    EXPECT_TRUE(FailsWith<Lumek::NotSupportedException>(
        [] { ResourceLoader::LoadFile<double>("a.json", false); }, "Not support double"));
    // The line is written before the type is refused, so it is captured although the load throws.
    EXPECT_EQ(Lines(), std::vector<std::string>{"LoadFile: path=a.json, type=double, isAbsolutePath=False"});
}

TEST_F(ResourceFileTest, AbsentDirectoryIsAnArgumentErrorAfterTheFirstLine) {
    // Clears the loader's setting only. The fixture keeps its own `directory`, so WriteText below
    // still finds the folder.
    ResourceLoader::ResourceDirectory = std::nullopt;
    EXPECT_THROW(ResourceLoader::LoadFile<std::string>("a.json", false), Lumek::ArgumentException);
    EXPECT_EQ(Lines(), std::vector<std::string>{"LoadFile: path=a.json, type=std::string, isAbsolutePath=False"});
    // An absolute read needs no directory.
    const std::string path = WriteText("b.json", "b");
    EXPECT_EQ(ResourceLoader::LoadFile<std::string>(path, true), "b");
}

TEST_F(ResourceFileTest, BytesAndStreamHoldTheFileAsStored) {
    // Holds zeros, a line feed and bytes that are invalid in UTF-8, so any text handling on the
    // way would change it.
    const ByteArray content = {0x00, 0x01, 0xFE, 0xFF, 0x41, 0x42, 0x43, 0x00, 0x0A, 0x7F};
    WriteFile("ten.bin", content);
    EXPECT_EQ(ResourceLoader::LoadFileAsBytes("ten.bin", false), content);

    auto stream = ResourceLoader::LoadFile<MemoryStream>("ten.bin", false);
    EXPECT_EQ(stream.Length(), 10u);
    // The stream arrives positioned at its end, so it must be rewound before reading.
    EXPECT_EQ(stream.Position(), 10u);
    stream.SetPosition(0);
    ByteArray back(16);
    // Read returns the number of bytes it delivered, 10 of the 16 asked for, and the buffer is
    // trimmed to that.
    back.resize(stream.Read(back));
    EXPECT_EQ(back, content);
}

TEST_F(ResourceFileTest, EveryReadWritesItsLines) {
    WriteFile("x.bin", Bytes("xyz"));
    ResourceLoader::LoadFileAsBytes("x.bin", false);
    ResourceLoader::LoadFile<MemoryStream>(directory + "/x.bin", true);
    ResourceLoader::LoadTexture("x.bin", false);
    // LoadFileAsBytes writes its own line and then the one of LoadFile, and LoadTexture goes
    // through LoadFileAsBytes. The three calls above therefore write 2, 1 and 3 lines.
    const std::vector<std::string> expected = {
        "LoadFileAsBytes: x.bin, isAbsolutePath: False",
        "LoadFile: path=x.bin, type=std::vector<std::uint8_t>, isAbsolutePath=False",
        "LoadFile: path=" + directory + "/x.bin, type=LumekAvatar::MemoryStream, isAbsolutePath=True",
        "LoadTexture: x.bin, isAbsolutePath: False",
        "LoadFileAsBytes: x.bin, isAbsolutePath: False",
        "LoadFile: path=x.bin, type=std::vector<std::uint8_t>, isAbsolutePath=False",
    };
    EXPECT_EQ(Lines(), expected);
    // "xyz" is no picture, but falling back to the placeholder does not count as an error in the
    // log.
    EXPECT_TRUE(Lines(LogType::Error).empty());
}

TEST_F(ResourceFileTest, TextWithoutKeyDropsTheByteOrderMark) {
    // Three mark bytes and eight of text: the text read returns 8 bytes, the byte read below all
    // 11.
    WriteText("marked.json", "\xEF\xBB\xBF{\"id\":1}");
    // 0xFF 0xFE marks UTF-16 little endian; the four bytes after it are the two units of "{}".
    WriteFile("wide.json", ByteArray{0xFF, 0xFE, '{', 0, '}', 0});
    EXPECT_EQ(ResourceLoader::LoadFile<std::string>("marked.json", false), "{\"id\":1}");
    EXPECT_EQ(ResourceLoader::LoadFile<std::string>("wide.json", false), "{}");
    // The byte read keeps the mark: only text reads interpret it.
    EXPECT_EQ(ResourceLoader::LoadFileAsBytes("marked.json", false).size(), 11u);
}

// Runs in a child process that, when started as root, gives up root first:
// root may open any file for writing. Exits 0 when every kind of read works
// on a file that may only be read (resources installed read-only).
[[noreturn]] void CheckReadOnlyAccess(const std::string& path) {
    // The group must change first, because after setuid the process no longer has the right to do
    // so. Exit code 2 tells a failed switch from a failed read.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) std::_Exit(2);
    int code = 0;
    try {
        if (ResourceLoader::LoadFile<std::string>(path, true) != "read me") code = 3;
    } catch (...) {
        code = 4;
    }
    try {
        if (ResourceLoader::LoadFileAsBytes(path, true).size() != 7) code = 5;
        if (ResourceLoader::LoadFile<MemoryStream>(path, true).Length() != 7) code = 6;
        // Set in the child process only; the parent's key stays nullopt.
        ResourceLoader::decryptionKey = std::string("0123456789abcdef");
        if (ResourceLoader::LoadFile<std::string>(path, true) != "read me") code = 7;  // 7 bytes: used as stored
    } catch (...) {
        code = 8;
    }
    // _Exit ends the child without running exit handlers or static destructors inherited from the
    // test process. The code names the failed step, and a later failure replaces an earlier one.
    std::_Exit(code);
}

TEST_F(ResourceFileTest, ReadOnlyFilesLoadAsEveryKind) {
    const std::string path = WriteText("readonly.txt", "read me");
    namespace fs = std::filesystem;
    // Others need the read right too, since a child that gave up root is no longer the file's
    // owner.
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_EXIT(CheckReadOnlyAccess(path), ::testing::ExitedWithCode(0), "");
}

TEST_F(ResourceFileTest, TextureFromAPictureOrThePlaceholder) {
    // Red, green and a half transparent blue. The alpha of 128 would reveal a loader that drops
    // alpha or multiplies the colours by it.
    Lumek::Image picture{3, 1, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 128}};
    WriteFile("face.png", Lumek::PngEncoder().Encode(picture));
    WriteText("notes.png", "this is no picture");

    const auto texture = ResourceLoader::LoadTexture("face.png", false);
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->width(), 3);
    EXPECT_EQ(texture->height(), 1);
    EXPECT_EQ(texture->Pixels().rgba, picture.rgba);

    const auto placeholder = ResourceLoader::LoadTexture("notes.png", false);
    ASSERT_TRUE(placeholder);
    EXPECT_EQ(placeholder->width(), 2);
    EXPECT_EQ(placeholder->height(), 2);
    // `placeholder` is still held, so its address cannot be reused and unequal pointers mean two
    // textures.
    EXPECT_NE(placeholder, ResourceLoader::LoadTexture("notes.png", false)) << "every call makes a new texture";
}

}  // namespace
}  // namespace LumekAvatar

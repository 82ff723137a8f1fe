/*
 * Checks where built-in resources come from and how long an import is kept. A test writes small
 * models under temporary directories, points BuiltinResources at them and tells by the root
 * object's name which source served a load. The setting comes before the environment variable, and
 * with neither the compiled-in bytes serve. Setting and environment belong to the whole process,
 * so the test class puts them back after each test.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <unistd.h>

#include "ImportFixture.h"
#include "engine/assets/BuiltinResources.h"
#include "engine/core/Exceptions.h"
#include "engine/platform/Files.h"
#include "engine/scene/SceneObject.h"

namespace Lumek {
namespace {

namespace fs = std::filesystem;

// A temporary built-in directory holding prefab/bone.glb with a root of the given name.
class BuiltinDirectory {
public:
    explicit BuiltinDirectory(const std::string& rootName) {
        // Root name and process id keep two directories of one test, and test programs running
        // side by side, out of each other's files.
        path = fs::temp_directory_path() / ("lumek-builtin-" + rootName + "-" + std::to_string(::getpid()));
        fs::create_directories(path / "prefab");
        Testing::ImportFixture fixture;
        const int root = fixture.AddNode(rootName);
        fixture.AddNode("hips", root);
        Files::WriteAllBytesAtomic((path / "prefab" / "bone.glb").string(), fixture.Glb());
    }
    // A test's locals are destroyed before TearDown runs, so the setting can still name this
    // directory when it is gone; nothing may load in between.
    ~BuiltinDirectory() { fs::remove_all(path); }
    fs::path path;
};

// Restores the settings a test changes.
class BuiltinResourcesTest : public testing::Test {
protected:
    void SetUp() override {
        // The value is copied because getenv's pointer may go stale once a test sets the variable.
        // An unset variable stays nullopt, which TearDown tells apart from an empty one.
        if (const char* value = std::getenv("LUMEK_BUILTIN_DIR")) _environment = value;
    }
    void TearDown() override {
        BuiltinResources::SetDirectory("");
        if (_environment) {
            ::setenv("LUMEK_BUILTIN_DIR", _environment->c_str(), 1);
        } else {
            ::unsetenv("LUMEK_BUILTIN_DIR");
        }
    }

private:
    std::optional<std::string> _environment;
};

TEST_F(BuiltinResourcesTest, ImportsEachFileOnceAndFollowsTheDirectory) {
    BuiltinDirectory first("skeleton"), second("other");
    BuiltinResources::SetDirectory(first.path.string());
    auto bone = BuiltinResources::LoadSceneObject("prefab/bone");
    ASSERT_NE(bone, nullptr);
    EXPECT_EQ(bone->Name(), "skeleton");
    EXPECT_FALSE(bone->InScene());
    EXPECT_NE(bone->GetTransform().FindDescendant("hips"), nullptr);
    // The very same object is expected: a second load of a name does not import again.
    EXPECT_EQ(BuiltinResources::LoadSceneObject("prefab/bone"), bone);

    BuiltinResources::SetDirectory(second.path.string());
    EXPECT_EQ(BuiltinResources::LoadSceneObject("prefab/bone")->Name(), "other");
    BuiltinResources::SetDirectory(first.path.string());
    // Going back finds the first import again, so imports are kept per directory and not just per
    // resource name.
    EXPECT_EQ(BuiltinResources::LoadSceneObject("prefab/bone"), bone);
}

TEST_F(BuiltinResourcesTest, AMissingResourceNamesItsFile) {
    BuiltinDirectory directory("skeleton");
    BuiltinResources::SetDirectory(directory.path.string());
    try {
        BuiltinResources::LoadSceneObject("prefab/tail");
        FAIL() << "loaded a resource that is not there";
    } catch (const FileNotFoundException& failure) {
        // The message must hold the full path, with the .glb ending that the caller left out of
        // the resource name.
        EXPECT_NE(std::string(failure.what()).find((directory.path / "prefab" / "tail.glb").string()),
                  std::string::npos)
            << failure.what();
    }
}

TEST_F(BuiltinResourcesTest, TheDirectoryIsTheSettingThenTheEnvironment) {
    ::setenv("LUMEK_BUILTIN_DIR", "/from/environment", 1);
    BuiltinResources::SetDirectory("/from/setting");
    EXPECT_EQ(BuiltinResources::Directory(), "/from/setting");
    BuiltinResources::SetDirectory("");
    EXPECT_EQ(BuiltinResources::Directory(), "/from/environment");
    ::unsetenv("LUMEK_BUILTIN_DIR");
    EXPECT_EQ(BuiltinResources::Directory(), "");
}

// Without a directory the compiled-in bytes serve; a directory overrides them
// and clearing it brings them back.
TEST_F(BuiltinResourcesTest, CompiledInResourcesServeUnlessADirectoryOverridesThem) {
    ::unsetenv("LUMEK_BUILTIN_DIR");
    Testing::ImportFixture fixture;
    fixture.AddNode("compiled-in");
    // Static, so that the bytes live until the program ends: nothing here takes them back from
    // Embed when the test is over.
    static const std::vector<std::uint8_t> glb = fixture.Glb();
    BuiltinResources::Embed("prefab/embedded.glb", glb);
    const auto embedded = BuiltinResources::LoadSceneObject("prefab/embedded");
    EXPECT_EQ(embedded->Name(), "compiled-in");

    BuiltinDirectory directory("on-disk");
    // The copied file's root is "on-disk" and the embedded one's is "compiled-in", so the name
    // shows which of the two was read.
    fs::copy_file(directory.path / "prefab" / "bone.glb", directory.path / "prefab" / "embedded.glb");
    BuiltinResources::SetDirectory(directory.path.string());
    EXPECT_EQ(BuiltinResources::LoadSceneObject("prefab/embedded")->Name(), "on-disk");
    BuiltinResources::SetDirectory("");
    // The object imported before the override comes back, not a fresh import of the same bytes.
    EXPECT_EQ(BuiltinResources::LoadSceneObject("prefab/embedded"), embedded);
    EXPECT_THROW(BuiltinResources::LoadSceneObject("prefab/not-compiled-in"), FileNotFoundException);
}

}  // namespace
}  // namespace Lumek

/*
 * Builds one temporary directory per process, fills it with built-in and sample resources, and
 * gives fuzz inputs room to write beside them. The first Get() does the setup and makes the
 * directory the working directory, so relative paths resolve inside it from then on. ClearScratch
 * works by exclusion: it deletes every entry of the root that is not a resource directory.
 */
#include "fuzz/FuzzWorkspace.h"

#include <algorithm>
#include <fstream>
#include <random>
#include <stdexcept>

#include "content/SampleContent.h"
#include "engine/assets/BuiltinResources.h"
#include "loader/ResourceLoader.h"

namespace LumekFuzz {
namespace fs = std::filesystem;
namespace {

// ClearScratch keeps just these names. The constructor ends by calling it, so a resource directory
// written there but not listed here would vanish at once.
const char* const ResourceDirectories[] = {"builtin", "sample", "sample-encrypted"};

fs::path MakeUniqueDirectory() {
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path candidate = fs::temp_directory_path() / ("lumek-fuzz-" + std::to_string(random()));
        // The result is false when the directory already exists; another number is then tried, so
        // two processes do not share one.
        if (fs::create_directory(candidate)) return candidate;
    }
    throw std::runtime_error("no fresh directory could be made in " + fs::temp_directory_path().string());
}

}  // namespace

FuzzWorkspace& FuzzWorkspace::Get() {
    static FuzzWorkspace workspace;
    return workspace;
}

FuzzWorkspace::FuzzWorkspace() : _root(MakeUniqueDirectory()) {
    const auto samples = Lumek::Content::SampleResourceFiles();
    Lumek::Content::WriteFileSet(_root / "builtin", Lumek::Content::BuiltinFiles());
    Lumek::Content::WriteFileSet(_root / "sample", samples);
    Lumek::Content::WriteFileSet(_root / "sample-encrypted", samples, EncryptedKey);
    Lumek::BuiltinResources::SetDirectory((_root / "builtin").string());
    fs::current_path(_root);
    ClearScratch();
}

FuzzWorkspace::~FuzzWorkspace() {
    std::error_code ignored;
    // Steps out first, as some platforms refuse to remove the working directory. The error_code
    // overloads keep a failure from throwing out of a destructor.
    fs::current_path(fs::temp_directory_path(), ignored);
    fs::remove_all(_root, ignored);
}

fs::path FuzzWorkspace::WriteScratchFile(const std::string& name, std::span<const std::uint8_t> bytes) const {
    const fs::path path = Scratch() / name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed open or write leaves the stream failed, so this one check after flushing covers
    // them too.
    if (!out.flush()) throw std::runtime_error("cannot write the input to " + path.string());
    return path;
}

void FuzzWorkspace::ClearScratch() const {
    for (const auto& entry : fs::directory_iterator(_root)) {
        const std::string name = entry.path().filename().string();
        if (std::find(std::begin(ResourceDirectories), std::end(ResourceDirectories), name) ==
            std::end(ResourceDirectories))
            fs::remove_all(entry.path());
    }
    fs::create_directory(Scratch());
    fs::create_directory(_root / "out");
}

void FuzzWorkspace::ResetResourceSettings() {
    LumekAvatar::ResourceLoader::ResourceDirectory.reset();
    LumekAvatar::ResourceLoader::decryptionKey = std::nullopt;
}

}  // namespace LumekFuzz

#pragma once
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace LumekFuzz {

// The process's scratch directory, made at first use and removed at exit:
//   builtin/           the player's built-in resources (set as their directory)
//   sample/            the sample resource directory, stored plain
//   sample-encrypted/  the same files, AES-ECB encrypted under EncryptedKey
// It becomes the working directory, so documents name resources relative to
// it ("path": "sample") and files written relative to the working directory
// (exported frames) stay inside it. Inputs write their own files under
// Scratch().
class FuzzWorkspace {
public:
    static constexpr const char* EncryptedKey = "0123456789abcdef";

    static FuzzWorkspace& Get();

    const std::filesystem::path& Root() const { return _root; }
    std::filesystem::path SampleDirectory() const { return _root / "sample"; }
    // A directory for the files of one input; emptied by ClearScratch.
    std::filesystem::path Scratch() const { return _root / "scratch"; }

    // Writes `bytes` to Scratch()/`name` and returns the file's path.
    std::filesystem::path WriteScratchFile(const std::string& name, std::span<const std::uint8_t> bytes) const;
    // Removes everything an input left in the workspace outside the three
    // resource directories, and makes Scratch() and "out" again, empty.
    void ClearScratch() const;

    // Resource settings as a new process has them: no directory, no key.
    static void ResetResourceSettings();

    FuzzWorkspace(const FuzzWorkspace&) = delete;
    FuzzWorkspace& operator=(const FuzzWorkspace&) = delete;

private:
    FuzzWorkspace();
    ~FuzzWorkspace();

    std::filesystem::path _root;
};

}  // namespace LumekFuzz

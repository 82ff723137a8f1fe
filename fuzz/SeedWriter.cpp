// Writes the seed corpus of every fuzz target: <dir>/<target>/<seed>.
#include <cstdio>
#include <exception>
#include <filesystem>

#include "content/SampleContent.h"
#include "fuzz/FuzzSeeds.h"

namespace LumekFuzz {

// Each key becomes the name of a directory under DIR in main, so renaming one leaves the directory
// of the old name behind.
std::map<std::string, SeedCorpus> SeedCorpora() {
    return {
        {"bridge_documents", BridgeDocumentSeeds()}, {"descriptors", DescriptorSeeds()},
        {"archives", ArchiveSeeds()},                {"pictures", PictureSeeds()},
        {"cipher", CipherSeeds()},                   {"cli_lines", CliLineSeeds()},
    };
}

}  // namespace LumekFuzz

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    try {
        const std::filesystem::path dir = argv[1];
        // Only the directories of the targets in this map are cleared and written; anything else
        // in DIR stays.
        for (const auto& [target, seeds] : LumekFuzz::SeedCorpora()) {
            // Seeds that are no longer made must not linger.
            std::filesystem::remove_all(dir / target);
            Lumek::Content::WriteFileSet(dir / target, seeds);
        }
    } catch (const std::exception& failure) {
        // Targets written before the failure keep their new seeds. Exit code 1 means a failure
        // while making or writing seeds, 2 a wrong argument count.
        std::fprintf(stderr, "%s: %s\n", argv[0], failure.what());
        return 1;
    }
    return 0;
}

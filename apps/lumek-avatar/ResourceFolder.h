#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/ModelData.h"

namespace LumekCli {

// A resource directory read as the module reads it: files by name relative
// to it, decrypted under the key when one is given, archives opened once.
class ResourceFolder {
public:
    using Bytes = std::vector<std::uint8_t>;

    // What an asset archive holds, by asset name: scene objects (models),
    // text assets and the clips of its models.
    struct Archive {
        std::map<std::string, Lumek::ModelData> objects;
        std::map<std::string, std::string> texts;
        std::map<std::string, const Lumek::ModelData::Animation*> clips;
        // Why the archive or one of its assets cannot be read; empty when all can.
        std::vector<std::string> failures;
    };

    ResourceFolder(std::string directory, std::string key);

    const std::string& Directory() const { return _directory; }
    // The names of the files directly in the folder, sorted.
    std::vector<std::string> FileNames() const;
    bool Exists(const std::string& name) const;
    // The file's bytes as the module sees them (decrypted); throws when it
    // cannot be read or decrypted.
    Bytes Read(const std::string& name) const;
    // `<name>.assetbundle`, or null when there is no such file. Throws when
    // it is no archive.
    const Archive* OpenArchive(const std::string& name);

private:
    std::string _directory;
    std::string _key;
    std::map<std::string, std::unique_ptr<Archive>> _archives;
};

}  // namespace LumekCli

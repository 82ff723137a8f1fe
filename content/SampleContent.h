#pragma once
#include <filesystem>
#include <string>

#include "FileSet.h"

namespace Lumek::Content {

// The player's built-in resources: "prefab/bone.glb".
FileSet BuiltinFiles();

// The sample resource directory: accessory descriptors, their archives and
// pictures, animation and prop archives, and the face pictures
// "faces/smile.png" and "faces/wink.jpg".
FileSet SampleResourceFiles();

// Writes every file under `dir`, making folders as needed. With a key, every
// file is stored AES-ECB encrypted under the key's UTF-8 bytes (16, 24 or 32),
// zero-filled to whole blocks; nothing is written when the key is unusable.
void WriteFileSet(const std::filesystem::path& dir, const FileSet& files, const std::string& key = "");

}  // namespace Lumek::Content

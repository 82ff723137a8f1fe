/*
 * Gathers generated content as in-memory sets of file names and bytes, and stores such a set in a
 * directory. The functions that build sets write nothing to disk. WriteFileSet makes two passes:
 * the first checks every name and prepares every file's bytes in a second set, and the second only
 * writes that set out.
 */
#include "SampleContent.h"

#include "BuiltinSkeleton.h"
#include "SampleAccessories.h"
#include "SampleAnimations.h"
#include "SamplePictures.h"
#include "engine/core/Exceptions.h"
#include "engine/crypto/AesEcb.h"
#include "engine/image/JpegEncoder.h"
#include "engine/image/PngEncoder.h"
#include "engine/platform/Files.h"

namespace Lumek::Content {

FileSet BuiltinFiles() { return {{BuiltinSkeleton::FileName, BuiltinSkeleton::Glb()}}; }

FileSet SampleResourceFiles() {
    FileSet files = SampleAccessories::Files();
    // merge takes over only names that are not yet in the set, so on a clash the accessory file
    // stays.
    files.merge(SampleAnimations::Files());
    files["faces/smile.png"] = PngEncoder().Encode(SamplePictures::SmileFace());
    files["faces/wink.jpg"] = EncodeJpeg(SamplePictures::WinkFace(), 92);
    return files;
}

void WriteFileSet(const std::filesystem::path& dir, const FileSet& files, const std::string& key) {
    const auto* keyBytes = reinterpret_cast<const std::uint8_t*>(key.data());
    // Everything is encrypted before anything is written, so a bad key
    // leaves no half-written set behind.
    FileSet stored;
    for (const auto& [name, bytes] : files) {
        // Normalising folds inner dots before the check: "a/../b" becomes "b" and passes, while
        // "a/../../b" becomes "../b" and is refused.
        const std::filesystem::path relative = std::filesystem::path(name).lexically_normal();
        if (relative.empty() || relative.is_absolute() || *relative.begin() == "..") {
            throw ArgumentException("File set path " + name + " is not inside the directory.");
        }
        stored[name] = key.empty() ? bytes
                                   : Crypto::AesEcbEncrypt(bytes, std::span<const std::uint8_t>(keyBytes, key.size()),
                                                           Crypto::Padding::Zeros);
    }
    for (const auto& [name, bytes] : stored) {
        const std::filesystem::path path = dir / name;
        std::filesystem::create_directories(path.parent_path());
        Files::WriteAllBytesAtomic(path.string(), bytes);
    }
}

}  // namespace Lumek::Content

/*
 * Works out which archive references the sample content calls for and reads which ones the
 * resource loader really holds, both as counts keyed by archive file name. Because the two sides
 * share that key form and leave out archives with no references, a test can compare the maps
 * directly. The needs of several avatars are added up with operator+ before such a comparison.
 */
#include "hardening/ArchiveReferences.h"

#include <stdexcept>

#include "content/SampleAccessories.h"
#include "content/SampleAnimations.h"
#include "hardening/Session.h"
#include "loader/ResourceLoader.h"

namespace LumekAvatar::Testing {
namespace {

using Lumek::Content::SampleAccessories;
using Lumek::Content::SampleAnimations;

std::string ArchiveOf(const std::string& name) { return name + ".assetbundle"; }

}  // namespace

ReferenceCounts NeededReferences(const std::vector<std::string>& worn, const std::string& animation) {
    ReferenceCounts needed;
    for (const std::string& id : worn) {
        bool known = false;
        for (const auto& accessory : SampleAccessories::All()) {
            if (accessory.part.id != id) continue;
            known = true;
            // Counts add up instead of being set, so a mesh used by two worn accessories, or an id
            // listed twice, needs two references.
            ++needed[ArchiveOf(accessory.part.mesh)];
            for (const auto& object : accessory.objects) ++needed[ArchiveOf(object.mesh)];
        }
        if (!known) throw std::invalid_argument("no sample accessory " + id);
    }
    if (animation.empty()) return needed;
    for (const auto& clip : SampleAnimations::Clips()) {
        if (clip.id != animation) continue;
        ++needed[ArchiveOf(clip.id)];
        for (const std::string& prop : clip.props) ++needed[ArchiveOf(prop)];
        return needed;
    }
    // An unknown name throws, so a misspelt id cannot pass as one that needs nothing.
    throw std::invalid_argument("no sample animation " + animation);
}

ReferenceCounts HeldReferences(const std::filesystem::path& resourceDir) {
    ReferenceCounts held;
    for (const auto& [name, bytes] : SampleFiles()) {
        if (!name.ends_with(".assetbundle")) continue;
        // The loader is asked by full path, while the result is keyed by the bare name to match
        // NeededReferences.
        if (const auto count = ResourceLoader::ReferenceCount((resourceDir / name).string())) held[name] = *count;
    }
    return held;
}

ReferenceCounts operator+(ReferenceCounts a, const ReferenceCounts& b) {
    for (const auto& [name, count] : b) a[name] += count;
    return a;
}

}  // namespace LumekAvatar::Testing

#pragma once
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace LumekAvatar::Testing {

// Archive references by archive file name ("hair_short.assetbundle").
using ReferenceCounts = std::map<std::string, int>;

// The references an avatar of the sample content holds while it wears the
// accessories `worn` and plays `animation`: one for each accessory's own
// object and for each of its further objects (by mesh archive), one for the
// animation's archive and one for each of its props.
ReferenceCounts NeededReferences(const std::vector<std::string>& worn, const std::string& animation);

// The references the resource loader holds now on the sample archives in
// `resourceDir`; archives without an entry are left out.
ReferenceCounts HeldReferences(const std::filesystem::path& resourceDir);

// `a` plus `b`, name by name.
ReferenceCounts operator+(ReferenceCounts a, const ReferenceCounts& b);

}  // namespace LumekAvatar::Testing

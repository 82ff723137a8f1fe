#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "FileSet.h"
#include "engine/image/Image.h"

namespace Lumek::Content {

// The sample accessories: for each, the descriptor "<id>.json", the archive
// "<mesh>.assetbundle" holding "<mesh>.glb", and the picture "<id>.png" (or
// ".jpg" for those stored as JPEG).
class SampleAccessories {
public:
    struct Part {
        std::string id;
        std::string attach;  // a bone, or "skin"
        int type = 0;
        std::string mesh;
        std::function<Image()> picture;
        bool jpeg = false;
    };
    struct Accessory {
        Part part;
        std::vector<Part> objects;
    };

    static constexpr int TypeHead = 10;
    static constexpr int TypeHeadSpecial = 11;
    static constexpr int TypeBody = 20;
    static constexpr int TypeSuit = 21;
    static constexpr int TypeGlass = 30;

    static const std::vector<Accessory>& All();
    static std::string Descriptor(const Accessory& accessory);
    // The glb of a mesh named by a part's `mesh`.
    static std::vector<std::uint8_t> MeshGlb(const std::string& mesh);
    static FileSet Files();
};

}  // namespace Lumek::Content

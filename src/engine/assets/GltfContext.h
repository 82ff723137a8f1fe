#pragma once

#include <tiny_gltf.h>

#include <cstdint>
#include <string>

namespace Lumek::Gltf {

// What every step of the glTF reader shares: the parsed file, its name for
// error messages, and the budget of data the reader may still produce.
class GltfContext {
public:
    GltfContext(const tinygltf::Model& gltf, const std::string& file);

    const tinygltf::Model& Gltf() const { return _gltf; }

    // Throws ModelError "<file>: <what>".
    [[noreturn]] void Fail(const std::string& what) const;

    // Fails unless 0 <= index < count: `owner` (such as "node 3") refers to
    // the `kind` (such as "mesh") of that index.
    void CheckIndex(int index, std::size_t count, const std::string& kind, const std::string& owner) const;
    // The same, with -1 standing for none.
    void CheckOptionalIndex(int index, std::size_t count, const std::string& kind, const std::string& owner) const;

    // Takes `bytes` from the budget of MaxModelDataSize before they are
    // allocated for `usage`; fails when the budget would be exceeded.
    void Charge(std::uint64_t bytes, const std::string& usage);

private:
    const tinygltf::Model& _gltf;
    const std::string& _file;
    std::uint64_t _charged = 0;
};

} // namespace Lumek::Gltf

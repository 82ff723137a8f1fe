/*
 * Gives the glTF readers one place for errors prefixed with the file name, index checks and a
 * running total of the data read.
 */
#include "engine/assets/GltfContext.h"

#include "engine/assets/ModelError.h"
#include "engine/assets/ModelLimits.h"

namespace Lumek::Gltf {

GltfContext::GltfContext(const tinygltf::Model& gltf, const std::string& file) : _gltf(gltf), _file(file) {}

void GltfContext::Fail(const std::string& what) const
{
    throw ModelError(_file + ": " + what);
}

void GltfContext::CheckIndex(int index, std::size_t count, const std::string& kind, const std::string& owner) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= count)
        Fail(owner + " refers to " + kind + " " + std::to_string(index) + ", which does not exist (the file has " +
             std::to_string(count) + ")");
}

void GltfContext::CheckOptionalIndex(int index, std::size_t count, const std::string& kind,
                                     const std::string& owner) const
{
    // Only -1 means that the reference is absent; other negative values still fail in CheckIndex.
    if (index != -1)
        CheckIndex(index, count, kind, owner);
}

void GltfContext::Charge(std::uint64_t bytes, const std::string& usage)
{
    // The total never exceeds the limit, so this subtraction cannot wrap, whereas adding bytes
    // first could.
    if (bytes > MaxModelDataSize - _charged)
        Fail("reading " + usage + " would take the model past " + std::to_string(MaxModelDataSize >> 20) +
             " MiB of data");
    _charged += bytes;
}

} // namespace Lumek::Gltf

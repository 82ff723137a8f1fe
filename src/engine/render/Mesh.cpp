/*
 * Computes normals and bounds from the public vertex lists and keeps GPU copies in step with them.
 * GpuMesh stores a snapshot of the lists, and ChangedSinceUpload compares the live lists with it,
 * so callers can edit them without setting a flag. The culling queries answer from the snapshot,
 * so they describe new content only once GpuMesh has run. Changing bindposes or bounds causes no
 * upload, as neither is in the snapshot.
 */
#include "engine/render/Mesh.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "engine/core/Exceptions.h"
#include "engine/core/Log.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/gl/GlError.h"
#include "engine/render/gl/GlMesh.h"
#include "engine/render/gl/MeshData.h"

namespace Lumek {

// GpuMesh fills the first six members by position, so their order matters; the last two start at
// these defaults.
struct Mesh::Uploaded {
    std::vector<glm::vec3> vertices;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec2> uv;
    std::vector<BoneWeight> boneWeights;
    std::vector<std::vector<std::uint32_t>> submeshes;
    Bounds box;
    // Every weight at least 0 and every vertex's sum above 0; the highest joint.
    bool weightsBlend = true;
    std::size_t highestJoint = 0;
};

namespace {

// Byte comparison, so that a NaN equals itself and the check stays one memcmp.
template <class T>
bool Same(const std::vector<T>& a, const std::vector<T>& b) {
    static_assert(std::is_trivially_copyable_v<T>);
    // By bytes 0.0 and -0.0 differ, so swapping them counts as a change.
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

bool Same(const std::vector<std::vector<std::uint32_t>>& a, const std::vector<std::vector<std::uint32_t>>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!Same(a[i], b[i])) return false;
    return true;
}

Bounds BoxAround(const std::vector<glm::vec3>& vertices) {
    if (vertices.empty()) return Bounds{};
    // Starting from a real vertex keeps the origin out: a lone vertex at (5, 5, 5) gives a box of
    // just that point.
    Bounds box{vertices.front(), vertices.front()};
    for (const glm::vec3& vertex : vertices) {
        box.min = glm::min(box.min, vertex);
        box.max = glm::max(box.max, vertex);
    }
    return box;
}

Gl::MeshData ToMeshData(const Mesh& mesh) {
    Gl::MeshData data;
    data.positions = mesh.vertices;
    data.normals = mesh.normals;
    data.uvs = mesh.uv;
    data.joints.reserve(mesh.boneWeights.size());
    data.weights.reserve(mesh.boneWeights.size());
    for (const BoneWeight& weight : mesh.boneWeights) {
        data.joints.push_back(weight.joints);
        data.weights.push_back(weight.weights);
    }
    data.submeshIndices = mesh.submeshes;
    return data;
}

}  // namespace

Mesh::Mesh(std::string name) : EngineObject(std::move(name)) {}

// Defined here because deleting through unique_ptr needs the complete type of Uploaded.
Mesh::~Mesh() = default;

void Mesh::RecalculateNormals() {
    std::vector<glm::vec3> sums(vertices.size(), glm::vec3(0.0f));
    for (std::size_t s = 0; s < submeshes.size(); ++s) {
        const std::vector<std::uint32_t>& indices = submeshes[s];
        for (std::uint32_t index : indices) {
            // The sums are local and normals is written last, so a throw leaves the old normals in
            // place.
            if (index >= vertices.size()) {
                throw ArgumentException("RecalculateNormals: submesh " + std::to_string(s) + " of mesh " + Name() +
                                        " uses vertex " + std::to_string(index) + " of " +
                                        std::to_string(vertices.size()));
            }
        }
        // Leftover indices are ignored: with 7 of them t takes 0 and 3, and the last one forms no
        // triangle.
        for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
            const glm::vec3 a = vertices[indices[t]];
            const glm::vec3 b = vertices[indices[t + 1]];
            const glm::vec3 c = vertices[indices[t + 2]];
            // Counter-clockwise seen from the front in a left-handed frame:
            // (c - a) x (b - a) points out of the front, as long as twice the area.
            const glm::vec3 face = glm::cross(c - a, b - a);
            // Left unnormalised, a triangle of area 2 adds length 4 and one of area 1 adds length
            // 2.
            for (int k = 0; k < 3; ++k) sums[indices[t + k]] += face;
        }
    }
    normals.resize(vertices.size());
    for (std::size_t v = 0; v < vertices.size(); ++v) {
        const float length = glm::length(sums[v]);
        // The sum is also zero when faces cancel out or have no area, where dividing would give
        // NaN.
        normals[v] = length > 0.0f ? sums[v] / length : glm::vec3(0.0f, 0.0f, -1.0f);
    }
}

void Mesh::RecalculateBounds() { bounds = BoxAround(vertices); }

bool Mesh::UploadedBlendsStayInside(std::size_t paletteSize) const {
    if (!_uploaded) return false;
    if (paletteSize == 0) return true;
    // Joints count from 0, so a highest joint of 3 needs a palette of at least 4.
    return !_uploaded->boneWeights.empty() && _uploaded->weightsBlend && _uploaded->highestJoint < paletteSize;
}

const Bounds& Mesh::UploadedBounds() const {
    static const Bounds none;
    return _uploaded ? _uploaded->box : none;
}

bool Mesh::ChangedSinceUpload() const {
    return !_uploaded || !Same(vertices, _uploaded->vertices) || !Same(normals, _uploaded->normals) ||
           !Same(uv, _uploaded->uv) || !Same(boneWeights, _uploaded->boneWeights) ||
           !Same(submeshes, _uploaded->submeshes);
}

const Gl::GlMesh* Mesh::MadeGpuMesh(const RenderDevice& device) const {
    return ChangedSinceUpload() ? nullptr : _gpu.Get(device);
}

const Gl::GlMesh* Mesh::GpuMesh(RenderDevice& device) {
    const bool changed = ChangedSinceUpload();
    if (!changed) {
        if (const Gl::GlMesh* existing = _gpu.Get(device)) return existing;
        if (_rejected) return nullptr;
    }
    // Unchanged lists get here too, when this device has no copy yet; the snapshot and other
    // devices' copies then stay.
    if (changed) {
        // What any device holds is out of date.
        _gpu.Reset();
        // Stored before the upload is tried, so refused content counts as seen and is not retried
        // and logged at each call.
        _uploaded = std::make_unique<Uploaded>(
            Uploaded{vertices, normals, uv, boneWeights, submeshes, BoxAround(vertices)});
        for (const BoneWeight& weight : boneWeights) {
            const glm::vec4& w = weight.weights;
            // Weights (1.5, -0.5, 0, 0) fail although they sum to 1, and a NaN fails every
            // comparison.
            const bool blend = w.x >= 0.0f && w.y >= 0.0f && w.z >= 0.0f && w.w >= 0.0f && w.x + w.y + w.z + w.w > 0.0f;
            _uploaded->weightsBlend = _uploaded->weightsBlend && blend;
            for (int j = 0; j < 4; ++j)
                _uploaded->highestJoint = std::max<std::size_t>(_uploaded->highestJoint, weight.joints[j]);
        }
    }
    _rejected = false;
    try {
        return &_gpu.Make(device, ToMeshData(*this));
    } catch (const Gl::GlError& failure) {
        _rejected = true;
        Log::Error("Mesh " + Name() + " cannot be drawn: " + failure.what());
        return nullptr;
    }
}

void Mesh::OnDestroyObject() {
    // Without a snapshot the mesh counts as changed, so MadeGpuMesh returns null.
    _gpu.Reset();
    _uploaded.reset();
}

}  // namespace Lumek

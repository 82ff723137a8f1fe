/*
 * Builds the engine's objects from validated model data. An Importer lives for one import: it
 * makes a template object per node, then the animation clips, then the renderers and players that
 * refer to both. Meshes, materials and textures are made when a renderer first asks for them, kept
 * in maps for reuse and listed in the result's assets, which is how DestroyAll later reaches them.
 * Errors in the data that surface on the way are rethrown as FormatException with the asset's name
 * in front.
 */
#include "engine/assets/ModelImporter.h"

#include <algorithm>
#include <map>
#include <utility>

#include "engine/anim/Animation.h"
#include "engine/core/Exceptions.h"
#include "engine/image/ImageDecoder.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Shader.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/Texture2D.h"

namespace Lumek {

namespace {

// The return after the switch is reached only by a value outside the enumeration; InterpolationOf
// is built the same way.
AnimatedProperty PropertyOf(ModelData::Path path) {
    switch (path) {
        case ModelData::Path::Translation: return AnimatedProperty::Translation;
        case ModelData::Path::Rotation: return AnimatedProperty::Rotation;
        case ModelData::Path::Scale: return AnimatedProperty::Scale;
    }
    return AnimatedProperty::Translation;
}

CurveInterpolation InterpolationOf(ModelData::Interpolation interpolation) {
    switch (interpolation) {
        case ModelData::Interpolation::Step: return CurveInterpolation::Step;
        case ModelData::Interpolation::Linear: return CurveInterpolation::Linear;
        case ModelData::Interpolation::CubicSpline: return CurveInterpolation::CubicSpline;
    }
    return CurveInterpolation::Linear;
}

std::string NameOr(const std::string& name, const std::string& fallback) { return name.empty() ? fallback : name; }

// Copying, posing and destroying a scene walk its hierarchy; a bound on the
// depth keeps a hostile model from taking those walks arbitrarily deep.
constexpr int MaxHierarchyDepth = 512;

// Builds one import; every mesh, material and texture is made once and shared.
class Importer {
public:
    Importer(const ModelData& model, const std::string& assetName) : _model(model), _assetName(assetName) {}

    // The order matters: the depth check comes before anything is built, components look up bones
    // in the finished _objects, and animation players take their clips from _result. The result is
    // moved out at the end, so an Importer can run only once.
    ImportedModel Run() {
        CheckDepth();
        MakeObjects();
        MakeClips();
        for (std::size_t i = 0; i < _model.nodes.size(); ++i) MakeComponents(static_cast<int>(i));
        return std::move(_result);
    }

private:
    // Walks from each node up its parent links and counts the node itself, so a chain of 512 nodes
    // passes and one of 513 throws. The count also ends the walk if parent links form a loop,
    // which the walks in CommonRoot depend on.
    void CheckDepth() const {
        for (std::size_t i = 0; i < _model.nodes.size(); ++i) {
            int depth = 0;
            for (int n = static_cast<int>(i); n >= 0; n = _model.nodes[n].parent)
                if (++depth > MaxHierarchyDepth)
                    throw FormatException(_assetName + ": node " + _model.nodes[i].name + " lies more than " +
                                          std::to_string(MaxHierarchyDepth) + " levels deep");
        }
    }

    void MakeObjects() {
        for (const auto& node : _model.nodes) {
            auto object = SceneObject::CreateTemplate(node.name);
            Transform& transform = object->GetTransform();
            transform.SetLocalPosition(node.translation);
            transform.SetLocalRotation(node.rotation);
            transform.SetLocalScale(node.scale);
            _objects.push_back(std::move(object));
        }
        // Parents are set in a second pass because a child may have a higher index than its parent
        // and so not exist yet during the first.
        for (std::size_t i = 0; i < _model.nodes.size(); ++i)
            for (int child : _model.nodes[i].children)
                _objects.at(child)->GetTransform().SetParent(&_objects[i]->GetTransform(), false);
        if (_model.roots.size() == 1) {
            _result.root = _objects.at(_model.roots.front());
            return;
        }
        // Reached with no root as well as with several; a model without roots yields an empty
        // template object.
        _result.root = SceneObject::CreateTemplate(_assetName);
        for (int root : _model.roots) _objects.at(root)->GetTransform().SetParent(&_result.root->GetTransform(), false);
    }

    void MakeClips() {
        for (std::size_t a = 0; a < _model.animations.size(); ++a) {
            const auto& animation = _model.animations[a];
            auto clip = std::make_shared<AnimationClip>(NameOr(animation.name, "animation" + std::to_string(a)));
            for (const auto& channel : animation.channels) {
                try {
                    // Curves find their target by the node's name, which is also the name
                    // MakeObjects gave the object.
                    clip->AddCurve(_model.nodes.at(channel.node).name,
                                   AnimationCurve(PropertyOf(channel.path), InterpolationOf(channel.interpolation),
                                                  channel.times, channel.values));
                } catch (const ArgumentException& failure) {
                    // The engine's own complaint about the keys says nothing of where they came
                    // from, so the asset and clip are put in front of it.
                    throw FormatException(_assetName + ": animation " + clip->Name() + ": " + failure.what());
                }
            }
            // Takes the larger of the two lengths, so the clip is not cut shorter than the length
            // stored in the model.
            clip->length = std::max(clip->length, animation.length);
            _result.clips.push_back(std::move(clip));
        }
    }

    void MakeComponents(int index) {
        const auto& node = _model.nodes[index];
        SceneObject& object = *_objects[index];
        if (node.mesh >= 0) {
            if (node.skin >= 0) {
                MakeSkinnedRenderer(object, node.mesh, node.skin);
            } else {
                auto& renderer = object.AddComponent<MeshRenderer>();
                // The -1 stands for no skin and gives the unskinned mesh an entry of its own in
                // _meshes.
                renderer.sharedMesh = MeshFor(node.mesh, -1);
                renderer.sharedMaterials = MaterialsFor(node.mesh);
            }
        }
        if (node.animationPlayer) {
            auto& player = object.AddComponent<Animation>();
            for (const auto& clip : _result.clips) player.AddClip(clip, clip->Name());
            // A model may mark a player and yet hold no animations; front() on the empty list
            // would be undefined.
            if (!_result.clips.empty()) player.SetClip(_result.clips.front());
        }
    }

    void MakeSkinnedRenderer(SceneObject& object, int mesh, int skinIndex) {
        const auto& skin = _model.skins.at(skinIndex);
        auto& renderer = object.AddComponent<SkinnedMeshRenderer>();
        renderer.sharedMesh = MeshFor(mesh, skinIndex);
        renderer.sharedMaterials = MaterialsFor(mesh);
        // Bones keep the order of the skin's joints, because the joint indices of the vertices and
        // the bind poses both count in that order.
        for (int joint : skin.joints) renderer.bones.emplace_back(_objects.at(joint));
        renderer.rootBone = skin.skeleton >= 0 ? _objects.at(skin.skeleton) : CommonRoot(skin.joints);
    }

    // The deepest object at or above every joint; the template root when the
    // joints lie under different roots.
    std::shared_ptr<SceneObject> CommonRoot(const std::vector<int>& joints) const {
        // Also keeps joints.front() below from reading an empty list.
        if (joints.empty()) return nullptr;
        std::vector<int> common;  // the first joint's chain, deepest first
        for (int n = joints.front(); n >= 0; n = _model.nodes.at(n).parent) common.push_back(n);
        for (int joint : joints) {
            std::vector<int> chain;
            for (int n = joint; n >= 0; n = _model.nodes.at(n).parent) chain.push_back(n);
            // Drops nodes from the deep end until one lies on this joint's chain too; whatever is
            // above that node is then shared as well. With joint 5 under 3 under 1, and joint 7
            // also under 3, common starts as 5, 3, 1, loses 5 at joint 7 and leaves node 3. Had
            // the joints been 3 and 5, node 3 itself would be the answer.
            while (!common.empty() && std::find(chain.begin(), chain.end(), common.front()) == chain.end())
                common.erase(common.begin());
        }
        return common.empty() ? _result.root : _objects.at(common.front());
    }

    // One mesh per model mesh and skin: the skin brings the mesh's bind poses.
    std::shared_ptr<Mesh> MeshFor(int index, int skinIndex) {
        // A reference into the map, so assigning made below also fills the cache; a null entry
        // means not made yet. A mesh drawn with two skins is built twice, since its bind poses
        // differ.
        auto& made = _meshes[{index, skinIndex}];
        if (made) return made;
        const auto& data = _model.meshes.at(index);
        made = std::make_shared<Mesh>(NameOr(data.name, _assetName + "_mesh" + std::to_string(index)));
        made->vertices = data.positions;
        made->normals = data.normals;
        made->uv = data.uvs;
        // Stops at the shorter of the two arrays, so a mesh with joints but no weights gets no
        // bone weights at all.
        for (std::size_t i = 0; i < data.joints.size() && i < data.weights.size(); ++i)
            made->boneWeights.push_back({data.joints[i], data.weights[i]});
        for (const auto& submesh : data.submeshes) made->submeshes.push_back(submesh.indices);
        try {
            // Done after the submeshes are copied, because computing normals takes their
            // triangles. Normals from the file are kept as they are.
            if (made->normals.empty()) made->RecalculateNormals();
        } catch (const ArgumentException& failure) {
            throw FormatException(_assetName + ": mesh " + made->Name() + ": " + failure.what());
        }
        made->RecalculateBounds();
        if (skinIndex >= 0) {
            const auto& skin = _model.skins.at(skinIndex);
            made->bindposes = skin.inverseBindMatrices;
            // glTF leaves out inverse bind matrices that are all the identity.
            if (made->bindposes.empty()) made->bindposes.assign(skin.joints.size(), glm::mat4(1.0f));
        }
        _result.assets.push_back(made);
        return made;
    }

    // Gives one entry per submesh in the same order, so the renderer can pair them by position.
    // Submeshes of the same material repeat the same pointer.
    std::vector<std::shared_ptr<Material>> MaterialsFor(int mesh) {
        std::vector<std::shared_ptr<Material>> materials;
        for (const auto& submesh : _model.meshes.at(mesh).submeshes) materials.push_back(MaterialAt(submesh.material));
        return materials;
    }

    std::shared_ptr<Material> MaterialAt(int index) {
        auto& made = _materials[index];
        if (made) return made;
        // Submeshes without a material have index -1, which is a key in _materials like others, so
        // they share one default material.
        if (index < 0) {
            made = std::make_shared<Material>(Shader::Find("Unlit/Texture"));
            made->SetName("Default");
        } else {
            const auto& data = _model.materials.at(index);
            made = std::make_shared<Material>(Shader::Find(data.shader));
            made->SetName(NameOr(data.name, _assetName + "_material" + std::to_string(index)));
            made->SetColor("_Color", data.baseColor);
            // Applied after the base colour, so an entry named _Color has the last word.
            for (const auto& [name, colour] : data.colors) made->SetColor(name, colour);
            if (data.baseColorImage >= 0) made->mainTexture = TextureAt(data.baseColorImage, data.baseColorSampling);
        }
        _result.assets.push_back(made);
        return made;
    }

    // One texture per picture and sampling; a picture sampled two ways is
    // still decoded once.
    std::shared_ptr<Texture2D> TextureAt(int index, const Gl::TextureSettings& settings) {
        auto& made = _textures[index];
        // The settings belong to the texture, so a picture used with repeat and with clamp needs
        // two textures; the list per picture is searched for matching settings.
        for (const auto& texture : made)
            if (texture->settings == settings) return texture;
        const auto& picture = _model.pictures.at(index);
        const std::string name = NameOr(picture.name, _assetName + "_picture" + std::to_string(index));
        auto texture = std::make_shared<Texture2D>(2, 2);
        if (!made.empty()) {
            // Copies the pixels of the first texture made from this picture, which saves decoding
            // again.
            texture->SetPixels(made.front()->Pixels());
        } else {
            Image decoded;
            try {
                decoded = DecodeImage(picture.bytes);
            } catch (const std::exception& failure) {
                // Whatever the decoder throws is turned into one exception type that names the
                // picture and keeps the decoder's reason.
                throw FormatException(_assetName + ": picture " + name +
                                      " is not a PNG or JPEG picture the player can read: " + failure.what());
            }
            texture->SetPixels(std::move(decoded));
        }
        texture->SetName(name);
        texture->settings = settings;
        _result.assets.push_back(texture);
        made.push_back(texture);
        return texture;
    }

    // Both are references to the caller's objects and have to outlive the Importer; Import uses it
    // within a single expression.
    const ModelData& _model;
    const std::string& _assetName;
    // Holds the object of node i at position i, so node indices from the model can be used
    // directly.
    std::vector<std::shared_ptr<SceneObject>> _objects;
    // Keyed by mesh index and skin index, with -1 for no skin.
    std::map<std::pair<int, int>, std::shared_ptr<Mesh>> _meshes;
    std::map<int, std::shared_ptr<Material>> _materials;
    std::map<int, std::vector<std::shared_ptr<Texture2D>>> _textures;
    ImportedModel _result;
};

}  // namespace

ImportedModel ModelImporter::Import(const ModelData& model, const std::string& assetName) {
    return Importer(model, assetName).Run();
}

}  // namespace Lumek

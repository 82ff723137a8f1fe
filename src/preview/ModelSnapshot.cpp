/*
 * Draws posed, unlit pictures of a glTF model with a camera fitted to the pose. A scene holds its
 * own copy of the model, a camera and a target texture; Pose must come before either form of
 * drawing, since it places the camera and sets its clip planes. ModelSnapshot::Render runs the
 * whole path once, from the file's bytes to the finished picture.
 */
#include "preview/ModelSnapshot.h"

#include <glm/glm.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/assets/GltfReader.h"
#include "engine/assets/ModelImporter.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Player.h"
#include "engine/image/PremultipliedAlpha.h"
#include "engine/render/Bounds.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/RenderThread.h"
#include "engine/render/Shader.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/Texture2D.h"

namespace LumekAvatar {
namespace {

using Lumek::SceneObject;

// Grows `bounds` by the vertices of every drawn renderer under `root`, as
// the renderers place them: skinned ones through their bone palette, the
// others through their object's world matrix.
void AddPosedVertices(SceneObject& root, Lumek::Bounds& bounds, bool& any) {
    // The first point becomes both corners, so whatever the box held before does not count.
    auto add = [&](glm::vec3 p) {
        bounds.min = any ? glm::min(bounds.min, p) : p;
        bounds.max = any ? glm::max(bounds.max, p) : p;
        any = true;
    };
    for (Lumek::Renderer* renderer : root.GetComponentsInChildren<Lumek::Renderer>()) {
        const Lumek::Mesh* mesh = renderer->DrawnMesh();
        if (!renderer->enabled || !mesh || mesh->IsDestroyed()) continue;
        const glm::mat4 model = renderer->ModelMatrix();
        const auto palette = renderer->BonePalette();
        for (std::size_t i = 0; i < mesh->vertices.size(); ++i) {
            const glm::vec4 position(mesh->vertices[i], 1.0f);
            if (palette.empty()) {
                add(glm::vec3(model * position));
                continue;
            }
            const Lumek::BoneWeight weight = i < mesh->boneWeights.size() ? mesh->boneWeights[i] : Lumek::BoneWeight{};
            // Starts from zero because the weighted matrices are summed. A joint outside the
            // palette counts as the identity: a vertex at x = 1 with weight 0.75 on a bone that
            // moves it by 4 and 0.25 on such a joint lands at 0.75 x 5 + 0.25 x 1 = 4.
            glm::mat4 blend(0.0f);
            for (int k = 0; k < 4; ++k) {
                const std::size_t joint = weight.joints[k];
                blend += weight.weights[k] * (joint < palette.size() ? palette[joint] : glm::mat4(1.0f));
            }
            add(glm::vec3(model * blend * position));
        }
    }
}

// The shader is set on the material objects themselves, so anything else that holds them sees the
// change; empty material slots are skipped.
void DrawUnlit(SceneObject& root) {
    const auto unlit = Lumek::Shader::Find("Unlit/Texture");
    for (Lumek::Renderer* renderer : root.GetComponentsInChildren<Lumek::Renderer>()) {
        if (auto* skinned = dynamic_cast<Lumek::SkinnedMeshRenderer*>(renderer))
            skinned->forceMatrixRecalculationPerRender = true;
        for (const auto& material : renderer->sharedMaterials)
            if (material) material->shader = unlit;
    }
}

// On the engine's -Z side of the box (glTF's +Z), looking along +Z at its
// centre, as far back as the box grown by the margin needs to fit the view.
void AimAt(Lumek::Camera& camera, const Lumek::Bounds& bounds, float aspect) {
    // The floor keeps a model shrunk to a single point from giving zero extents, which would put
    // the camera right on it with a near plane of 0.
    const glm::vec3 half = glm::max(bounds.size() * 0.5f * ModelSnapshot::Margin, glm::vec3(1e-4f));
    const float tangent = std::tan(glm::radians(ModelSnapshot::FieldOfView) * 0.5f);
    // The front face is the nearest and so looks largest; height or width decides, whichever needs
    // more room. A cube of side 2 in a square picture has half = 1.1 and tangent = 0.268, so the
    // face is about 4.1 away and the centre 5.2.
    const float toFrontFace = std::max(half.y / tangent, half.x / (tangent * aspect));
    const float distance = half.z + toFrontFace;
    camera.GetTransform().SetLocalPosition(bounds.center() - glm::vec3(0.0f, 0.0f, distance));
    camera.fieldOfView = ModelSnapshot::FieldOfView;
    // Near lies halfway to the front face and far at twice the distance to the back face, so the
    // box fits between them: about 2.05 and 12.6 for that cube.
    camera.nearClipPlane = toFrontFace * 0.5f;
    camera.farClipPlane = (distance + half.z) * 2.0f;
}

}  // namespace

ModelSnapshot::Scene::Scene(const SceneObject& model, int width, int height) : _posed(SceneObject::Instantiate(model)) {
    DrawUnlit(*_posed);
    _cameraObject = SceneObject::Create("Snapshot Camera");
    _camera = &_cameraObject->AddComponent<Lumek::Camera>();
    _camera->enabled = false;
    _target = std::make_shared<Lumek::RenderTexture>(width, height, 24, Lumek::RenderTextureFormat::ARGB32, 4);
    _camera->targetTexture = _target;
}

ModelSnapshot::Scene::~Scene() {
    Lumek::EngineObject::Destroy(_posed);
    Lumek::EngineObject::Destroy(_cameraObject);
    Lumek::EngineObject::Destroy(_target);
}

// The order matters: the box is measured from the sampled pose, and the camera is aimed at that
// box. Each call aims afresh, so the framing follows the movement within a sequence.
void ModelSnapshot::Scene::Pose(const Lumek::AnimationClip* clip, float time, const std::string& name) {
    if (clip) clip->SampleAnimation(*_posed, time);
    Lumek::Bounds bounds;
    bool any = false;
    AddPosedVertices(*_posed, bounds, any);
    if (!any) throw Lumek::ArgumentException(name + " has nothing to draw");
    // The casts come before the division; in whole numbers a 300 x 400 picture would give 0
    // instead of 0.75.
    AimAt(*_camera, bounds, static_cast<float>(_target->width()) / static_cast<float>(_target->height()));
}

Lumek::Image ModelSnapshot::Scene::Render() {
    _camera->Render();
    Lumek::RenderTexture::SetActive(_target.get());
    Lumek::Texture2D picture(_target->width(), _target->height());
    picture.ReadPixels(0, 0, _target->width(), _target->height(), 0, 0);
    Lumek::RenderTexture::SetActive(nullptr);
    Lumek::Image result = picture.Pixels();
    Lumek::Unpremultiply(result);
    return result;
}

void ModelSnapshot::Scene::Render(Lumek::RenderThread::Drawing& drawing) { drawing.Render(*_camera, *_posed); }

void ModelSnapshot::Scene::PrepareDraw(std::span<const std::unique_ptr<Lumek::RenderThread>> threads) {
    Lumek::RenderThread::PrepareDraw(threads, *_camera, *_posed);
}

std::shared_ptr<Lumek::AnimationClip> ModelSnapshot::ChosenClip(const Lumek::ImportedModel& model,
                                                                const std::string& name,
                                                                const std::optional<std::string>& wanted) {
    // With no name given, a model without clips is no error: the null clip makes Pose leave the
    // copy as imported.
    if (!wanted) return model.clips.empty() ? nullptr : model.clips.front();
    if (auto clip = model.FindClip(*wanted)) return clip;
    std::string known;
    for (const auto& clip : model.clips) known += (known.empty() ? "" : ", ") + clip->Name();
    throw Lumek::ArgumentException(name + " has no animation named '" + *wanted + "' (it has: " +
                                   (known.empty() ? "none" : known) + ")");
}

Lumek::Image ModelSnapshot::Render(std::span<const std::uint8_t> bytes, const std::string& name,
                                   const ModelSnapshotOptions& options) {
    // Declared first so that it is destroyed last, after the scene and the model.
    Lumek::Player player;
    const Lumek::ImportedModel model = Lumek::ModelImporter::Import(Lumek::ReadGltf(bytes, name), name);
    const auto clip = ChosenClip(model, name, options.clip);
    Scene scene(*model.root, options.width, options.height);
    scene.Pose(clip.get(), options.time, name);
    return scene.Render();
}

}  // namespace LumekAvatar

#include "engine/render/CameraPass.h"

#include <algorithm>

#include "engine/render/Camera.h"
#include "engine/render/FrustumCulling.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/gl/GlDevice.h"
#include "engine/render/gl/GlMesh.h"
#include "engine/render/gl/GlRenderTarget.h"
#include "engine/render/gl/GlShaderLibrary.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"

namespace Lumek {

CameraPass::CameraPass(RenderDevice& device, Scene& scene, Camera& camera)
    : _device(device),
      _scene(scene),
      _camera(camera),
      _view(camera.ViewMatrix()),
      _projection(camera.ProjectionMatrix()),
      _eye(camera.GetTransform().position()) {}

void CameraPass::Draw() {
    for (const auto& root : _scene.Roots())
        for (Renderer* renderer : root->GetComponentsInChildren<Renderer>())
            if (renderer->enabled) Gather(*renderer);
    std::stable_sort(_items.begin(), _items.end(), [](const Item& a, const Item& b) {
        if (a.transparent != b.transparent) return !a.transparent;
        return a.transparent && a.distance > b.distance;
    });

    Gl::GlRenderTarget& target = _camera.Target().GpuTarget(_device);
    target.Bind();
    Gl::GlDevice& device = _device.Device();
    switch (_camera.clearFlags) {
        case CameraClearFlags::SolidColor: device.Clear(_camera.backgroundColor, true, true); break;
        case CameraClearFlags::Depth: device.Clear(glm::vec4(0.0f), false, true); break;
        case CameraClearFlags::Nothing: break;
    }
    for (const Item& item : _items) device.Draw(item.call);
    // Materials may show this target as a texture.
    target.Resolve();
}

void CameraPass::Gather(Renderer& renderer) {
    Mesh* mesh = renderer.DrawnMesh();
    if (!mesh || mesh->IsDestroyed()) return;
    const Gl::GlMesh* gpuMesh = mesh->GpuMesh(_device);
    if (!gpuMesh) return;
    const std::span<const glm::mat4> bones = renderer.BonePalette();
    const glm::mat4 model = renderer.ModelMatrix();
    // Renderers outside the view cost nothing: an export camera sees only its
    // own avatar among the scenes that stand side by side.
    const std::span<const glm::mat4> placements = bones.empty() ? std::span<const glm::mat4>(&model, 1) : bones;
    if (!BoxMayBeVisible(mesh->UploadedBounds(), placements, _projection * _view)) return;
    const float distance = glm::distance(_eye, renderer.GetTransform().position());
    const int submeshes = std::min(gpuMesh->SubmeshCount(), static_cast<int>(renderer.sharedMaterials.size()));
    for (int s = 0; s < submeshes; ++s) {
        const Material* material = renderer.sharedMaterials[static_cast<std::size_t>(s)].get();
        if (!material || material->IsDestroyed()) continue;
        Item& item = _items.emplace_back();
        item.call.mesh = gpuMesh;
        item.call.submesh = s;
        item.call.model = model;
        item.call.view = _view;
        item.call.projection = _projection;
        item.call.bones = bones;
        SetMaterial(item.call, *material);
        item.transparent = material->MayBeTransparent();
        item.distance = distance;
    }
}

void CameraPass::SetMaterial(Gl::DrawCall& call, const Material& material) {
    const Gl::GlShaderLibrary& shaders = _device.Shaders();
    call.program = material.shader ? &shaders.Get(material.shader->Name()) : &shaders.Fallback();
    Texture* texture = material.LiveMainTexture();
    call.texture = texture ? texture->GpuTexture(_device) : 0;
    call.color = material.GetColor("_Color");
    call.skinColor = material.GetColor("_SkinColor");
    call.shadowColor = material.GetColor("_ShadowColor");
    call.lightColor = material.GetColor("_LightColor");
}

}  // namespace Lumek

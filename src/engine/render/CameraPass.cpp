/*
 * Turns what one camera sees into a sorted list of draw calls and issues them. Gathering can be
 * repeated: it appends items and widens _covered, the pixel area that saves work later. Submit
 * sorts, clears and draws, and leaves in _clearedTo and _limitedTo how it did so. Resolve relies
 * on those two, so it must follow the Submit for the same target.
 */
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

// The matrices and the eye are fixed here, so moving the camera between Gather calls does not
// change them; the clear settings are read only in Submit.
CameraPass::CameraPass(RenderDevice& device, Camera& camera, Uploads uploads)
    : _device(device),
      _camera(camera),
      _uploads(uploads),
      _view(camera.ViewMatrix()),
      _projection(camera.ProjectionMatrix()),
      _eye(camera.GetTransform().position()) {}

void CameraPass::Gather(Scene& scene) {
    for (const auto& root : scene.Roots()) Gather(*root);
}

void CameraPass::Gather(SceneObject& root) {
    for (Renderer* renderer : root.GetComponentsInChildren<Renderer>())
        if (renderer->enabled) Gather(*renderer);
}

void CameraPass::Draw() {
    Gl::GlRenderTarget& target = _camera.Target().GpuTarget(_device);
    Draw(_device.Device(), _device.Shaders(), target);
}

void CameraPass::Draw(Gl::GlDevice& device, const Gl::GlShaderLibrary& shaders, Gl::GlRenderTarget& target) {
    Submit(device, shaders, target);
    Resolve(target);
}

void CameraPass::Submit(Gl::GlDevice& device, const Gl::GlShaderLibrary& shaders, Gl::GlRenderTarget& target,
                        Readers readers) {
    // Two opaque items compare as equal, so the stable sort keeps their gathering order. Opaque A,
    // transparent at 2, opaque B, transparent at 5 become A, B, 5, 2: blending needs what lies
    // behind drawn first.
    std::stable_sort(_items.begin(), _items.end(), [](const Item& a, const Item& b) {
        if (a.transparent != b.transparent) return !a.transparent;
        return a.transparent && a.distance > b.distance;
    });
    target.Bind();
    _clearedTo.reset();
    if (_camera.clearFlags == CameraClearFlags::SolidColor) _clearedTo = _camera.backgroundColor;
    // The limit holds for this pass only, however it ends.
    struct AreaLimit {
        Gl::GlDevice& device;
        ~AreaLimit() { device.LimitTo(std::nullopt); }
    } limit{device};
    _limitedTo.reset();
    // Pixels may be left unwritten only if their value can be supplied later, which takes a colour
    // clear, a bounded area and a colour that ExactRgba8 accepts. If nothing was gathered,
    // _covered is still the empty rectangle, not null, so the limit applies then too.
    if (readers == Readers::None && _clearedTo && _covered)
        if (const auto rgba = Gl::ExactRgba8(*_clearedTo)) _limitedTo = Gl::OutsideFill{*_covered, *rgba};
    device.LimitTo(_limitedTo ? std::optional(_limitedTo->inside) : std::nullopt);
    switch (_camera.clearFlags) {
        case CameraClearFlags::SolidColor: device.Clear(_camera.backgroundColor, true, true); break;
        case CameraClearFlags::Depth: device.Clear(glm::vec4(0.0f), false, true); break;
        case CameraClearFlags::Nothing: break;
    }
    for (Item& item : _items) {
        item.call.program = item.shader.empty() ? &shaders.Fallback() : &shaders.Get(item.shader);
        device.Draw(item.call);
    }
}

// Outside the covered area the target is unwritten in the first case and holds the clear colour in
// the second. In the last it may hold earlier drawing or meshes of unknown reach, so all of it is
// resolved.
void CameraPass::Resolve(Gl::GlRenderTarget& target) const {
    // Materials may show this target as a texture.
    if (_limitedTo)
        target.ResolveOnlyInside(*_limitedTo);
    else if (_clearedTo && _covered)
        target.ResolveInside(*_covered, *_clearedTo);
    else
        target.Resolve();
}

void CameraPass::Gather(Renderer& renderer) {
    Mesh* mesh = renderer.DrawnMesh();
    if (!mesh || mesh->IsDestroyed()) return;
    const Gl::GlMesh* gpuMesh = _uploads == Uploads::Make ? mesh->GpuMesh(_device) : mesh->MadeGpuMesh(_device);
    if (!gpuMesh) return;
    const std::span<const glm::mat4> bones = renderer.BonePalette();
    const glm::mat4 model = renderer.ModelMatrix();
    // Renderers outside the view cost nothing: an export camera sees only its
    // own avatar among the scenes that stand side by side.
    const std::span<const glm::mat4> placements = bones.empty() ? std::span<const glm::mat4>(&model, 1) : bones;
    const ProjectedBox seen(mesh->UploadedBounds(), placements, _projection * _view);
    if (!seen.MayBeVisible()) return;
    if (_covered) {
        const RenderTexture& target = _camera.Target();
        const auto covered = mesh->UploadedBlendsStayInside(bones.size())
                                 ? seen.CoveredPixels(target.width(), target.height())
                                 : std::nullopt;
        // Null is final: after one mesh of unknown reach the area stays unbounded, as later meshes
        // skip this block.
        _covered = covered ? std::optional(Union(*_covered, *covered)) : std::nullopt;
    }
    const float distance = glm::distance(_eye, renderer.GetTransform().position());
    // Submeshes beyond the material list are not drawn and surplus materials are ignored: 3
    // submeshes with 2 materials draw 0 and 1.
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
        SetMaterial(item, *material);
        item.transparent = material->MayBeTransparent();
        item.distance = distance;
    }
}

void CameraPass::SetMaterial(Item& item, const Material& material) {
    Gl::DrawCall& call = item.call;
    // Only a view of the name is kept, so the name must stay valid until Submit looks it up.
    // Without a shader it stays empty and Submit takes the fallback.
    if (material.shader) item.shader = material.shader->Name();
    Texture* texture = material.LiveMainTexture();
    if (texture)
        call.texture = _uploads == Uploads::Make ? texture->GpuTexture(_device) : texture->MadeGpuTexture(_device);
    call.color = material.GetColor("_Color");
    call.skinColor = material.GetColor("_SkinColor");
    call.shadowColor = material.GetColor("_ShadowColor");
    call.lightColor = material.GetColor("_LightColor");
}

}  // namespace Lumek

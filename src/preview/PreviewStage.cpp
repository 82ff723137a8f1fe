#include "preview/PreviewStage.h"

#include <glm/glm.hpp>

#include <algorithm>
#include <cmath>

#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/SceneObject.h"
#include "preview/AvatarPreview.h"
#include "preview/StretchScreen.h"

namespace LumekAvatar {
namespace {

using Lumek::SceneObject;

// The card behind the avatar inside the square, and the backdrop's top and
// bottom colours around it.
constexpr glm::vec4 CardColor{0.80f, 0.84f, 0.90f, 1.0f};
constexpr glm::vec3 BackdropTop{0.22f, 0.25f, 0.31f};
constexpr glm::vec3 BackdropBottom{0.08f, 0.09f, 0.12f};

std::shared_ptr<SceneObject> Child(SceneObject& parent, const char* name, glm::vec3 localPosition) {
    auto child = SceneObject::Create(name);
    child->GetTransform().SetParent(&parent.GetTransform(), false);
    child->GetTransform().SetLocalPosition(localPosition);
    return child;
}

// A unit quad facing -Z (towards a camera looking along +Z), vertices in the
// order the panel fit writes them: bottom-left, top-right, bottom-right,
// top-left. UVs put the top row of a picture at the top.
std::shared_ptr<Lumek::Mesh> QuadMesh(const char* name) {
    auto mesh = std::make_shared<Lumek::Mesh>(name);
    mesh->vertices = {{-0.5f, -0.5f, 0.0f}, {0.5f, 0.5f, 0.0f}, {0.5f, -0.5f, 0.0f}, {-0.5f, 0.5f, 0.0f}};
    mesh->uv = {{0.0f, 1.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 0.0f}};
    mesh->submeshes = {{0, 2, 1, 0, 1, 3}};
    mesh->RecalculateNormals();
    mesh->RecalculateBounds();
    return mesh;
}

void ShowOnQuad(SceneObject& object, std::shared_ptr<Lumek::Texture> picture) {
    auto& renderer = object.AddComponent<Lumek::MeshRenderer>();
    renderer.sharedMesh = QuadMesh(object.Name().c_str());
    auto material = std::make_shared<Lumek::Material>(Lumek::Shader::Find("Unlit/Texture"));
    material->mainTexture = std::move(picture);
    renderer.SetSharedMaterial(std::move(material));
}

std::shared_ptr<Lumek::Texture2D> BackdropPicture() {
    constexpr int rows = 64;
    Lumek::Image picture{1, rows, {}};
    for (int y = 0; y < rows; ++y) {
        const glm::vec3 colour = glm::mix(BackdropTop, BackdropBottom, static_cast<float>(y) / (rows - 1));
        for (int c = 0; c < 3; ++c)
            picture.rgba.push_back(static_cast<std::uint8_t>(std::lround(std::clamp(colour[c], 0.0f, 1.0f) * 255)));
        picture.rgba.push_back(255);
    }
    auto texture = std::make_shared<Lumek::Texture2D>(1, rows);
    texture->SetPixels(std::move(picture));
    return texture;
}

Lumek::Camera& AddCamera(SceneObject& object, float fieldOfView, float nearPlane, float farPlane, float depth) {
    auto& camera = object.AddComponent<Lumek::Camera>();
    camera.fieldOfView = fieldOfView;
    camera.nearClipPlane = nearPlane;
    camera.farClipPlane = farPlane;
    camera.depth = depth;
    camera.enabled = false;
    return camera;
}

}  // namespace

AvatarPreview& PreviewStage::Build() {
    auto stage = SceneObject::Create("AvatarPreview");
    auto& preview = stage->AddComponent<AvatarPreview>();

    // The main camera stands at the container's origin, where the avatar's
    // skeleton puts the body about 10 units ahead, framed like an export.
    auto mainObject = Child(*stage, "Main Camera", glm::vec3(0.0f));
    auto& mainCamera = AddCamera(*mainObject, 19.0f, 0.3f, 100.0f, -1.0f);
    mainCamera.backgroundColor = CardColor;
    auto target = std::make_shared<Lumek::RenderTexture>(TextureSize, TextureSize, 24,
                                                         Lumek::RenderTextureFormat::ARGB32, 4);
    mainCamera.targetTexture = target;

    // A narrow field of view keeps the screen camera's rays almost parallel,
    // so the fitted panels stay flat and square.
    auto screenObject = Child(*stage, "Screen Camera", glm::vec3(RigOffsetX, 0.0f, 0.0f));
    auto& screenCamera = AddCamera(*screenObject, 5.0f, 1.0f, BackdropDistance + 50.0f, 0.0f);
    screenCamera.backgroundColor = glm::vec4(BackdropBottom, 1.0f);

    auto panel = Child(*screenObject, "Panel", glm::vec3(0.0f, 0.0f, PanelDistance));
    ShowOnQuad(*panel, target);
    auto backdrop = Child(*screenObject, "Backdrop", glm::vec3(0.0f, 0.0f, BackdropDistance));
    ShowOnQuad(*backdrop, BackdropPicture());

    auto& stretch = screenObject->AddComponent<StretchScreen>();
    stretch.screenCamera = Lumek::Ref<Lumek::Camera>(&screenCamera);
    stretch.panel = backdrop;
    stretch.planeDistance = BackdropDistance;

    preview.mainCamera = Lumek::Ref<Lumek::Camera>(&mainCamera);
    preview.screenCamera = Lumek::Ref<Lumek::Camera>(&screenCamera);
    preview.panel = panel;
    preview.planeDistance = PanelDistance;
    return preview;
}

}  // namespace LumekAvatar

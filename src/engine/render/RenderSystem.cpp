/*
 * Draws a player's frame: the screen takes the attached window's size, the enabled cameras draw in
 * depth order, and the screen is presented into the window. The GL device is made on demand and
 * shared by these steps. A window surface is bound to that device's context, so attaching a window
 * may replace the device, and the old surface has to go first. Without a window the sizing and
 * presenting steps do nothing and the frame stays in the off-screen target.
 */
#include "engine/render/RenderSystem.h"

#include <algorithm>
#include <vector>

#include "engine/core/EngineObject.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Log.h"
#include "engine/core/Player.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraPass.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/gl/GlContext.h"
#include "engine/render/gl/GlError.h"
#include "engine/render/gl/GlWindowSurface.h"
#include "engine/scene/SceneObject.h"

namespace Lumek {

namespace {

constexpr int DefaultScreenWidth = 720;
constexpr int DefaultScreenHeight = 1280;

}  // namespace

RenderSystem::RenderSystem(Player& player)
    : _player(player), _screen(std::make_shared<RenderTexture>(DefaultScreenWidth, DefaultScreenHeight, 24)) {}

// Defined here because the header only forward-declares the types its unique_ptr members delete.
RenderSystem::~RenderSystem() = default;

RenderSystem& RenderSystem::Of(Player& player) {
    if (auto* existing = player.GetSystem<RenderSystem>()) return *existing;
    auto made = std::make_shared<RenderSystem>(player);
    player.AddSystem(made);
    return *made;
}

RenderSystem& RenderSystem::Current() { return Of(Player::Current()); }

void RenderSystem::Render(Player& player) {
    FollowWindow();
    DrawCameras(player);
    Present();
}

void RenderSystem::DrawCameras(Player& player) {
    std::vector<Camera*> cameras;
    for (const auto& root : player.GetScene().Roots())
        for (Camera* camera : root->GetComponentsInChildren<Camera>())
            if (camera->enabled) cameras.push_back(camera);
    // Leaving before Device() is called keeps a player with no camera and no window free of GL.
    if (cameras.empty()) return;
    // The stable sort keeps scene order among equal depths: A, B, C with depths 1, 0, 0 draw as B,
    // C, A.
    std::stable_sort(cameras.begin(), cameras.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    // A camera's renderers could destroy another camera; hold each by reference.
    std::vector<Ref<Camera>> ordered;
    for (Camera* camera : cameras) ordered.emplace_back(camera);
    for (const Ref<Camera>& camera : ordered)
        if (camera) RenderCamera(*camera);
}

void RenderSystem::RenderCamera(Camera& camera) {
    CameraPass pass(Device(), camera);
    pass.Gather(_player.GetScene());
    pass.Draw();
}

RenderDevice& RenderSystem::Device() {
    if (!_device) _device = std::make_unique<RenderDevice>();
    return *_device;
}

RenderDevice* RenderSystem::DeviceBeside() {
    if (_deviceBesideTried) return _deviceBeside.get();
    // Set before the attempt, so a refusal or a failure is remembered too and later calls return
    // null without trying again.
    _deviceBesideTried = true;
    RenderDevice& own = Device();
    if (!own.Context().Renderer().starts_with("llvmpipe")) return nullptr;
    try {
        _deviceBeside = std::make_unique<RenderDevice>(Gl::GlContext::CreateOnDevice());
    } catch (const Gl::GlError& failure) {
        Log::Info(std::string("Render threads draw on one display: ") + failure.what());
    }
    // Runs after success and failure alike, because making the other device may leave its context
    // current on this thread.
    own.MakeCurrent();
    return _deviceBeside.get();
}

// The raw pointer does not keep the texture alive; an expired or destroyed target reads as null.
RenderTexture* RenderSystem::ActiveTarget() const {
    auto active = _active.lock();
    return active && !active->IsDestroyed() ? active.get() : nullptr;
}

void RenderSystem::SetActiveTarget(RenderTexture* target) {
    if (!target) {
        _active.reset();
        return;
    }
    // The lock yields null for a texture no shared_ptr owns, such as one on the stack. The throw
    // then leaves the earlier active target in place.
    auto owned = std::static_pointer_cast<RenderTexture>(target->weak_from_this().lock());
    if (!owned) throw ArgumentException("Only a render texture owned by a shared_ptr can be made active");
    _active = owned;
}

// Replacing the device ends every reference taken from Device(), including the one a RenderThread
// holds, so such threads must be gone before this call.
void RenderSystem::AttachWindow(void* nativeWindow) {
    _window.reset();
    if (!_device || !_device->Context().CanPresent()) {
        // Made before the old device is dropped, so a failure here leaves that device usable,
        // though the earlier window is already detached.
        auto context = Gl::GlContext::CreatePresenting();  // leaves itself current
        if (_device) {
            // The old device deletes its GL objects in its own context.
            _device->Context().MakeCurrent();
            _device.reset();
        }
        // Deleting the old device made its context current, so the new one must be made current
        // again before a device is built on it.
        context->MakeCurrent();
        _device = std::make_unique<RenderDevice>(std::move(context));
    }
    _window = std::make_unique<Gl::GlWindowSurface>(_device->Context(), nativeWindow);
}

void RenderSystem::DetachWindow() { _window.reset(); }

bool RenderSystem::FollowWindow() {
    if (!_window) return false;
    const auto size = _window->CurrentSize();
    // A window without area keeps the last screen size, since no render texture can be made that
    // small.
    if (size.width < 1 || size.height < 1) return false;
    if (size.width == _screen->width() && size.height == _screen->height()) return false;
    SetScreenSize(size.width, size.height);
    return true;
}

void RenderSystem::Present() {
    if (!_window) return;
    RenderDevice& device = Device();
    device.MakeCurrent();
    // A false result is taken to mean the window is gone. Dropping the surface makes later frames
    // skip presenting while the cameras go on drawing.
    if (_window->Present(_screen->GpuTarget(device))) return;
    Log::Warning("Screen: the window is gone; the screen is drawn off screen from now on");
    _window.reset();
}

void RenderSystem::SetScreenSize(int width, int height) {
    if (width == _screen->width() && height == _screen->height()) return;
    // Made before the old screen is destroyed, so a size the constructor rejects throws with the
    // screen unchanged. After a change, references from ScreenTarget() must be fetched again.
    auto resized = std::make_shared<RenderTexture>(width, height, 24);
    EngineObject::DestroyImmediate(_screen);
    _screen = std::move(resized);
}

}  // namespace Lumek

#pragma once
#include <glm/glm.hpp>

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "engine/render/gl/DrawCall.h"
#include "engine/render/gl/OutsideFill.h"
#include "engine/render/gl/PixelRect.h"

namespace Lumek {

namespace Gl {
class GlDevice;
class GlRenderTarget;
class GlShaderLibrary;
}  // namespace Gl

class Camera;
class Material;
class Renderer;
class RenderDevice;
class Scene;
class SceneObject;

// One camera's drawing into a target: gathers what the enabled renderers on
// active objects draw, making their GPU objects on the device (before the
// target is bound, since making a render texture binds it), then clears the
// target and draws: opaque submeshes in scene order, then see-through ones
// from far to near. A target cleared to a colour is then resolved only where
// the gathered meshes can reach (on llvmpipe the resolve of a whole
// multisampled target costs about as much as drawing it).
//
// A pass may also draw on another thread's context that shares the device's
// objects: it then only looks up GPU objects made before (UseMade), and
// draws with that context's own device, shaders and target.
class CameraPass {
public:
    enum class Uploads {
        Make,     // make or update GPU objects on the device as needed
        UseMade,  // draw only what already has an up-to-date GPU object
    };

    CameraPass(RenderDevice& device, Camera& camera, Uploads uploads = Uploads::Make);
    // Gathers the renderers of the whole scene.
    void Gather(Scene& scene);
    // Gathers the renderers on `root` and its descendants only.
    void Gather(SceneObject& root);
    // Clears the camera's own target on the device and draws what was gathered.
    void Draw();
    // Clears `target` as the camera says and draws what was gathered with
    // `device` and `shaders`, whose context must be current.
    void Draw(Gl::GlDevice& device, const Gl::GlShaderLibrary& shaders, Gl::GlRenderTarget& target);
    // What reads a target's multisampled drawing besides this pass's resolve.
    enum class Readers {
        Any,   // other passes may draw over it and resolve all of it
        None,  // a render thread's own target: only what the resolve takes matters
    };
    // Draw in two halves. Submit clears and issues the draws; once it returns
    // the pass no longer reads the scene, its camera or its renderers, so they
    // may change while Resolve (on the same context) makes the drawing
    // readable, which on llvmpipe waits for the rasterizer. With no other
    // readers, a pass that clears to transparent black (or another colour
    // of 0 and 1 channels) clears, draws, resolves and reads back only the
    // pixels its meshes can reach; reading gives the clear colour for the
    // rest (clearing it costs the rasterizer as much as drawing).
    void Submit(Gl::GlDevice& device, const Gl::GlShaderLibrary& shaders, Gl::GlRenderTarget& target,
                Readers readers = Readers::Any);
    void Resolve(Gl::GlRenderTarget& target) const;

private:
    struct Item {
        Gl::DrawCall call;
        std::string_view shader;  // empty: the fallback
        bool transparent = false;
        float distance = 0.0f;  // from the camera to the renderer's object
    };

    void Gather(Renderer& renderer);
    void SetMaterial(Item& item, const Material& material);

    RenderDevice& _device;
    Camera& _camera;
    const Uploads _uploads;
    glm::mat4 _view;
    glm::mat4 _projection;
    glm::vec3 _eye;
    std::vector<Item> _items;
    // The target's pixels what was gathered can cover; null when unbounded.
    std::optional<Gl::PixelRect> _covered = Gl::PixelRect{};
    // The camera's clear, as Submit found it, for Resolve.
    std::optional<glm::vec4> _clearedTo;
    // What Submit left unwritten, for a target with no other readers.
    std::optional<Gl::OutsideFill> _limitedTo;
};

}  // namespace Lumek

#pragma once
#include <glm/glm.hpp>

#include <span>
#include <vector>

#include "engine/render/gl/DrawCall.h"

namespace Lumek {

class Camera;
class Material;
class Renderer;
class RenderDevice;
class Scene;

// One camera's drawing into its target: gathers what the scene's enabled
// renderers on active objects draw, makes their GPU objects (before the
// target is bound, since making a render texture binds it), then clears the
// target and draws: opaque submeshes in scene order, then see-through ones
// from far to near.
class CameraPass {
public:
    CameraPass(RenderDevice& device, Scene& scene, Camera& camera);
    void Draw();

private:
    struct Item {
        Gl::DrawCall call;
        bool transparent = false;
        float distance = 0.0f;  // from the camera to the renderer's object
    };

    void Gather(Renderer& renderer);
    void SetMaterial(Gl::DrawCall& call, const Material& material);

    RenderDevice& _device;
    Scene& _scene;
    Camera& _camera;
    glm::mat4 _view;
    glm::mat4 _projection;
    glm::vec3 _eye;
    std::vector<Item> _items;
};

}  // namespace Lumek

#pragma once
#include <string>

#include "engine/core/EngineObject.h"
#include "engine/render/gl/GlTypes.h"

namespace Lumek {

class RenderDevice;

// A picture that materials can show: a 2D picture or a render texture.
class Texture : public EngineObject {
public:
    int width() const { return _width; }
    int height() const { return _height; }

    // The GL texture that shows this picture on `device`, made or brought up
    // to date first.
    virtual Gl::GlId GpuTexture(RenderDevice& device) = 0;
    // The GL texture on `device` when it exists and is up to date, else 0.
    // Makes nothing, so a thread drawing on a context that shares the
    // device's objects can call it.
    virtual Gl::GlId MadeGpuTexture(const RenderDevice& device) const = 0;
    // Whether some pixel may be less than opaque; materials showing such a
    // texture draw after the opaque ones.
    virtual bool MayBeTransparent() const = 0;

protected:
    Texture(std::string name, int width, int height);
    void SetSize(int width, int height);

private:
    int _width;
    int _height;
};

}  // namespace Lumek

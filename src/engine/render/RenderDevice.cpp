#include "engine/render/RenderDevice.h"

#include "engine/render/GpuSlot.h"
#include "engine/render/gl/GlContext.h"
#include "engine/render/gl/GlDevice.h"
#include "engine/render/gl/GlShaderLibrary.h"

namespace Lumek {

RenderDevice::RenderDevice() : _context(Gl::GlContext::Create()) {
    _device = std::make_unique<Gl::GlDevice>(_context);
    _shaders = std::make_unique<Gl::GlShaderLibrary>();
}

RenderDevice::~RenderDevice() {
    MakeCurrent();
    for (GpuSlotBase* slot : _slots) {
        slot->ReleaseForDevice();
        slot->_owner = nullptr;
    }
    _slots.clear();
    _shaders.reset();
    _device.reset();
    _context.reset();
}

// EGL is asked every time rather than trusting a note of our own: a host
// application may make its context current between any two of our calls.
void RenderDevice::MakeCurrent() {
    if (!_context->IsCurrent()) _context->MakeCurrent();
}

}  // namespace Lumek

#include "engine/render/RenderDevice.h"

#include "engine/render/GpuSlot.h"
#include "engine/render/gl/GlContext.h"
#include "engine/render/gl/GlDevice.h"
#include "engine/render/gl/GlShaderLibrary.h"

namespace Lumek {

namespace {
// The device whose context is current on this thread, so that switching is
// only asked of EGL when it changes.
thread_local RenderDevice* current = nullptr;
}  // namespace

RenderDevice::RenderDevice() : RenderDevice(Gl::GlContext::Create()) {}

RenderDevice::RenderDevice(std::shared_ptr<Gl::GlContext> context) : _context(std::move(context)) {
    current = this;  // the context's Create functions leave it current
    try {
        _device = std::make_unique<Gl::GlDevice>(_context);
        _shaders = std::make_unique<Gl::GlShaderLibrary>();
    } catch (...) {
        current = nullptr;
        throw;
    }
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
    current = nullptr;
}

void RenderDevice::MakeCurrent() {
    if (current == this) return;
    _context->MakeCurrent();
    current = this;
}

}  // namespace Lumek

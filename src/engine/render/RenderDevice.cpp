#include "engine/render/RenderDevice.h"

#include <atomic>

#include "engine/render/GpuSlot.h"
#include "engine/render/gl/GlContext.h"
#include "engine/render/gl/GlDevice.h"
#include "engine/render/gl/GlShaderLibrary.h"

namespace Lumek {

RenderDevice::RenderDevice() : RenderDevice(Gl::GlContext::Create()) {}

namespace {
std::atomic<std::uint64_t> devicesMade{0};
}  // namespace

RenderDevice::RenderDevice(std::shared_ptr<Gl::GlContext> context)
    : _id(++devicesMade), _context(std::move(context)) {
    _device = std::make_unique<Gl::GlDevice>(_context);
    _shaders = std::make_unique<Gl::GlShaderLibrary>();
}

RenderDevice::~RenderDevice() {
    MakeCurrentForRelease();
    for (GpuSlotBase* slot : _slots) slot->ReleaseForDevice(*this);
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

void RenderDevice::MakeCurrentForRelease() noexcept {
    try {
        MakeCurrent();
    } catch (const std::exception&) {
        // The context's objects went with its display.
        Gl::GlContext::MakeNoneCurrent();
    }
}

}  // namespace Lumek

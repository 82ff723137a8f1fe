#include "engine/render/GpuSlot.h"

#include <cassert>

#include "engine/render/RenderDevice.h"

namespace Lumek {

GpuSlotBase::~GpuSlotBase() {
    // GpuSlot<T> resets itself before this runs, so no device still lists it.
    assert(_owner == nullptr);
}

void GpuSlotBase::MakeCurrent(RenderDevice& device) { device.MakeCurrent(); }

void GpuSlotBase::Adopt(RenderDevice& device) {
    _owner = &device;
    device._slots.insert(this);
}

void GpuSlotBase::MakeOwnerCurrentAndLeave() {
    if (!_owner) return;
    _owner->MakeCurrentForRelease();
    _owner->_slots.erase(this);
    _owner = nullptr;
}

}  // namespace Lumek

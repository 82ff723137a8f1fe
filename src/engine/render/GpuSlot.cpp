/*
 * Forwards context switches to the device and enters or removes slots in the set its destructor
 * walks to release objects.
 */
#include "engine/render/GpuSlot.h"

#include "engine/render/RenderDevice.h"

namespace Lumek {

void GpuSlotBase::MakeCurrent(RenderDevice& device) { device.MakeCurrent(); }

void GpuSlotBase::Adopt(RenderDevice& device) { device._slots.insert(this); }

void GpuSlotBase::MakeCurrentAndLeave(RenderDevice& device) {
    device.MakeCurrentForRelease();
    device._slots.erase(this);
}

}  // namespace Lumek

#pragma once
#include <memory>
#include <utility>

namespace Lumek {

class RenderDevice;

// The GPU side of a texture or mesh: at most one GL object, made on one
// player's device. The device knows its slots, so whichever of the two goes
// first, the GL object is deleted exactly once with its own context current,
// and never through another player's context.
class GpuSlotBase {
public:
    GpuSlotBase(const GpuSlotBase&) = delete;
    GpuSlotBase& operator=(const GpuSlotBase&) = delete;

    RenderDevice* Owner() const { return _owner; }

protected:
    GpuSlotBase() = default;
    ~GpuSlotBase();

    static void MakeCurrent(RenderDevice& device);
    void Adopt(RenderDevice& device);
    // Makes the owner's context current for deleting, and forgets the owner.
    void MakeOwnerCurrentAndLeave();

private:
    friend class RenderDevice;
    // The device is going away with its context current: drop the object.
    virtual void ReleaseForDevice() = 0;

    RenderDevice* _owner = nullptr;
};

template <class T>
class GpuSlot final : public GpuSlotBase {
public:
    GpuSlot() = default;
    ~GpuSlot() { Reset(); }

    // The object made on `device`, or null when there is none on it.
    T* Get(const RenderDevice& device) const { return Owner() == &device ? _object.get() : nullptr; }

    // Replaces whatever the slot holds by a new object made on `device`.
    template <class... Args>
    T& Make(RenderDevice& device, Args&&... args) {
        Reset();
        MakeCurrent(device);
        _object = std::make_unique<T>(std::forward<Args>(args)...);
        Adopt(device);
        return *_object;
    }

    // Deletes the object (with its own context current); the slot is empty.
    void Reset() {
        if (!_object) return;
        MakeOwnerCurrentAndLeave();
        _object.reset();
    }

private:
    void ReleaseForDevice() override { _object.reset(); }

    std::unique_ptr<T> _object;
};

}  // namespace Lumek

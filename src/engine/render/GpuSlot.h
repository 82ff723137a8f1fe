#pragma once
#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace Lumek {

class RenderDevice;

// The GPU side of a texture or mesh: at most one GL object per device (a
// player's device, and the devices its render threads draw on). Each device
// knows the slots holding an object of its, so whichever of the two goes
// first, that object is deleted exactly once with its own context current,
// and never through another device's context.
class GpuSlotBase {
public:
    GpuSlotBase(const GpuSlotBase&) = delete;
    GpuSlotBase& operator=(const GpuSlotBase&) = delete;

protected:
    GpuSlotBase() = default;
    ~GpuSlotBase() = default;

    static void MakeCurrent(RenderDevice& device);
    void Adopt(RenderDevice& device);
    // Makes the device's context current for deleting its object here, and
    // takes this slot off its list.
    void MakeCurrentAndLeave(RenderDevice& device);

private:
    friend class RenderDevice;
    // The device is going away with its context current: drop its object.
    virtual void ReleaseForDevice(const RenderDevice& device) = 0;
};

template <class T>
class GpuSlot final : public GpuSlotBase {
public:
    GpuSlot() = default;
    ~GpuSlot() { Reset(); }

    // The object made on `device`, or null when there is none on it.
    T* Get(const RenderDevice& device) const {
        const auto found = Find(device);
        return found != _objects.end() ? found->object.get() : nullptr;
    }
    bool Empty() const { return _objects.empty(); }

    // Replaces the object on `device` by a new one made there; the objects
    // on other devices stay.
    template <class... Args>
    T& Make(RenderDevice& device, Args&&... args) {
        Drop(device);
        MakeCurrent(device);
        auto object = std::make_unique<T>(std::forward<Args>(args)...);
        Adopt(device);
        return *_objects.emplace_back(Made{&device, std::move(object)}).object;
    }

    // Deletes the objects on every device but `device` (what they hold is
    // out of date), each with its own context current.
    void KeepOnly(const RenderDevice& device) {
        for (std::size_t index = _objects.size(); index-- > 0;) {
            if (_objects[index].device != &device) Drop(*_objects[index].device);
        }
    }

    // Deletes every object (each with its own context current); the slot is empty.
    void Reset() {
        while (!_objects.empty()) Drop(*_objects.back().device);
    }

private:
    struct Made {
        RenderDevice* device;
        std::unique_ptr<T> object;
    };

    typename std::vector<Made>::const_iterator Find(const RenderDevice& device) const {
        return std::find_if(_objects.begin(), _objects.end(), [&](const Made& made) { return made.device == &device; });
    }

    void Drop(RenderDevice& device) {
        const auto found = Find(device);
        if (found == _objects.end()) return;
        MakeCurrentAndLeave(device);
        _objects.erase(found);
    }

    void ReleaseForDevice(const RenderDevice& device) override {
        const auto found = Find(device);
        if (found != _objects.end()) _objects.erase(found);
    }

    std::vector<Made> _objects;  // one per device, few devices
};

}  // namespace Lumek

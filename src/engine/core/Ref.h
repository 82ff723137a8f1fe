#pragma once
#include <memory>

#include "engine/core/Exceptions.h"

namespace Lumek {

// A reference to an engine object that the holder does not own. It reads as
// absent when it was never set and when its target has been destroyed: both
// cases test the same way, through operator bool.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(const std::shared_ptr<T>& target) : _target(target) {}
    template <class U>
    Ref(const Ref<U>& other) : _target(other.Lock()) {}
    // From a raw pointer to a live engine object (all are owned by shared_ptr).
    explicit Ref(T* target) {
        if (target) _target = std::static_pointer_cast<T>(target->shared_from_this());
    }

    explicit operator bool() const { return Get() != nullptr; }

    // The target, or null when absent.
    T* Get() const {
        T* target = _target.lock().get();
        return target && !target->IsDestroyed() ? target : nullptr;
    }
    std::shared_ptr<T> Lock() const {
        auto target = _target.lock();
        return target && !target->IsDestroyed() ? target : nullptr;
    }
    // Dereferencing an absent reference is a null-reference failure.
    T* operator->() const { return Required(); }
    T& operator*() const { return *Required(); }

    bool operator==(const Ref& other) const { return Get() == other.Get(); }

private:
    T* Required() const {
        T* target = Get();
        if (!target) throw NullReferenceException();
        return target;
    }

    std::weak_ptr<T> _target;
};

}  // namespace Lumek

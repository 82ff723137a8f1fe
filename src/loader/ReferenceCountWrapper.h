#pragma once
#include <cstdint>
#include <utility>

namespace LumekAvatar {

// Holds one shared object together with the number of references handed out
// for it. Reading Data() counts as taking a reference; Release() gives one
// back and says whether that was the last.
template <class T>
class ReferenceCountWrapper {
public:
    explicit ReferenceCountWrapper(T data) : _data(std::move(data)) {}

    std::int32_t Count() const { return _count; }

    // Takes a reference.
    const T& Data() {
        ++_count;
        return _data;
    }

    // Gives a reference back; true when none is left.
    bool Release() { return --_count <= 0; }

private:
    std::int32_t _count = 0;
    const T _data;
};

}  // namespace LumekAvatar

#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>

#include "engine/core/EngineObject.h"
#include "engine/core/Format.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace LumekAvatar {

// How the utilities treat the keys and elements they hold: whether one is
// absent, its hash, its equality and its text form in dumps and log lines.
// Numbers and texts use their own operators and print as themselves; records
// and engine objects held by pointer compare with their own Equals and
// GetHashCode and print their ToString. A destroyed engine object reads as
// absent, as it does everywhere in the player.
//
// Equals(stored, probe) asks the element already held whether it accepts the
// probe, so a record's own (possibly one-sided) equality decides.
template <class T>
struct ElementTraits {
    static bool IsAbsent(const T&) { return false; }
    static std::size_t Hash(const T& value) { return std::hash<T>{}(value); }
    static bool Equals(const T& stored, const T& probe) { return stored == probe; }
    static std::string Text(const T& value) { return Lumek::Format("{0}", value); }
};

template <>
struct ElementTraits<std::optional<std::string>> {
    using T = std::optional<std::string>;
    static bool IsAbsent(const T& value) { return !value; }
    static std::size_t Hash(const T& value) { return std::hash<T>{}(value); }
    static bool Equals(const T& stored, const T& probe) { return stored == probe; }
    static std::string Text(const T& value) { return value.value_or(""); }
};

// Records and engine objects through shared or raw pointers.
template <class P>
struct ObjectPointerTraits {
    static const Lumek::Object* Present(const P& pointer) {
        if (!pointer) return nullptr;
        using Target = std::remove_cv_t<std::remove_reference_t<decltype(*pointer)>>;
        if constexpr (std::is_base_of_v<Lumek::EngineObject, Target>) {
            if (pointer->IsDestroyed()) return nullptr;
        }
        return &*pointer;
    }
    static bool IsAbsent(const P& pointer) { return Present(pointer) == nullptr; }
    static std::size_t Hash(const P& pointer) { return Lumek::ObjectHash{}(pointer); }
    static bool Equals(const P& stored, const P& probe) { return Lumek::ObjectEquals{}(stored, probe); }
    static std::string Text(const P& pointer) {
        const Lumek::Object* object = Present(pointer);
        return object ? object->ToString() : "";
    }
};

template <class T>
struct ElementTraits<std::shared_ptr<T>> : ObjectPointerTraits<std::shared_ptr<T>> {
    static_assert(std::is_base_of_v<Lumek::Object, T>, "pointer elements must be records or engine objects");
};

template <class T>
struct ElementTraits<T*> : ObjectPointerTraits<T*> {
    static_assert(std::is_base_of_v<Lumek::Object, T>, "pointer elements must be records or engine objects");
};

// Engine objects held without ownership: equal when they name the same live
// object (all absent references are equal).
template <class T>
struct ElementTraits<Lumek::Ref<T>> {
    static bool IsAbsent(const Lumek::Ref<T>& ref) { return !ref; }
    static std::size_t Hash(const Lumek::Ref<T>& ref) { return std::hash<const T*>{}(ref.Get()); }
    static bool Equals(const Lumek::Ref<T>& stored, const Lumek::Ref<T>& probe) { return stored == probe; }
    static std::string Text(const Lumek::Ref<T>& ref) { return ref ? ref->ToString() : ""; }
};

// Functors for standard hash containers keyed by elements.
template <class T>
struct ElementHash {
    std::size_t operator()(const T& value) const { return ElementTraits<T>::Hash(value); }
};
template <class T>
struct ElementEquals {
    bool operator()(const T& a, const T& b) const { return ElementTraits<T>::Equals(a, b); }
};

}  // namespace LumekAvatar

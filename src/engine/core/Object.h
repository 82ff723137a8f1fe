#pragma once
#include <cstddef>
#include <functional>
#include <string>

namespace Lumek {

// The common base of records and engine objects: value equality, hash and text
// form are virtual so that records can compare by value where they choose to.
// The default is identity, like a plain object.
class Object {
public:
    virtual ~Object() = default;

    // `other` may be null (an absent reference): never equal then.
    virtual bool Equals(const Object* other) const { return this == other; }
    virtual std::size_t GetHashCode() const { return std::hash<const void*>{}(this); }
    virtual std::string ToString() const;
};

// Hash and equality functors for containers keyed by pointers to objects that
// compare with their own Equals and GetHashCode.
struct ObjectHash {
    template <class P>
    std::size_t operator()(const P& p) const { return p ? p->GetHashCode() : 0; }
};
struct ObjectEquals {
    template <class P>
    bool operator()(const P& a, const P& b) const { return a ? a->Equals(b ? &*b : nullptr) : !b; }
};

}  // namespace Lumek

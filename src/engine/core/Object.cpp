/*
 * Falls back to the dynamic type's name, whose spelling depends on the compiler.
 */
#include "engine/core/Object.h"

#include <typeinfo>

namespace Lumek {

std::string Object::ToString() const { return typeid(*this).name(); }

}  // namespace Lumek

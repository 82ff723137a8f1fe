/*
 * Passes static calls, by class and method name, to one shared handler, and drops them when none
 * is installed.
 */
#include "engine/host/HostClass.h"

namespace Lumek {
namespace {
// Built on first use, so a static initialiser elsewhere can install a handler early.
HostClass::CallHandler& Handler() {
    static HostClass::CallHandler handler;
    return handler;
}
}  // namespace

std::shared_ptr<HostClass> HostClass::Bind(const std::string& className) {
    return std::make_shared<HostClass>(className);
}

void HostClass::SetCallHandler(CallHandler handler) { Handler() = std::move(handler); }

void HostClass::CallStatic(const std::string& method) const {
    if (Handler()) Handler()(_className, method, std::nullopt);
}

void HostClass::CallStatic(const std::string& method, const std::string& argument) const {
    if (Handler()) Handler()(_className, method, argument);
}

}  // namespace Lumek

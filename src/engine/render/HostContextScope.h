#pragma once
#include "engine/render/gl/CurrentContext.h"

namespace Lumek {

// Keeps a host application's GL state across a call into the player: the
// context the host had current on this thread when the scope began is
// current again when it ends, whatever the player made current meanwhile.
// With no host context current, the player's own stays current.
class HostContextScope {
public:
    HostContextScope() : _host(Gl::CurrentContext::Take()) {}
    ~HostContextScope();
    HostContextScope(const HostContextScope&) = delete;
    HostContextScope& operator=(const HostContextScope&) = delete;

private:
    Gl::CurrentContext _host;
};

}  // namespace Lumek

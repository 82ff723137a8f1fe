/*
 * Gives the host its GL context back when the scope ends.
 */
#include "engine/render/HostContextScope.h"

#include "engine/core/Log.h"

namespace Lumek {

HostContextScope::~HostContextScope() {
    if (!_host.Restore()) Log::Error("The host's GL context could not be made current again");
}

}  // namespace Lumek

/*
 * Copies through the private constructor, which make_shared could not reach.
 */
#include "engine/render/MeshRenderer.h"

namespace Lumek {

std::shared_ptr<Component> MeshRenderer::Clone() const {
    return std::shared_ptr<MeshRenderer>(new MeshRenderer(*this));
}

}  // namespace Lumek

/*
 * Marks engine objects as destroyed and runs their clean-up once, either at once or through the
 * current player's end-of-frame queue.
 */
#include "engine/core/EngineObject.h"

#include "engine/core/Player.h"

namespace Lumek {

void EngineObject::Destroy(const std::shared_ptr<EngineObject>& target) {
    if (!target || target->_destroyed) return;
    if (Player::HasCurrent()) {
        Player::Current().DestroyAtEndOfFrame(target);
    } else {
        target->RunDestroy();
    }
}

void EngineObject::DestroyImmediate(const std::shared_ptr<EngineObject>& target) {
    if (target) target->RunDestroy();
}

void EngineObject::RunDestroy() {
    if (_destroyed) return;
    auto self = shared_from_this();  // keeps the object alive while it lets go of itself
    // Set before the clean-up, so a clean-up that destroys this object again returns at once.
    _destroyed = true;
    OnDestroyObject();
}

}  // namespace Lumek

/*
 * Ties a component to its owner and the current player: name and transform come from the owning
 * object, routines run in the player on the component's behalf, and messages go to receivers kept
 * by name. The owner is set only after construction, so a component's constructor must not ask for
 * its name or transform.
 */
#include "engine/scene/Component.h"

#include <typeinfo>

#include "engine/core/Exceptions.h"
#include "engine/core/Log.h"
#include "engine/core/Player.h"
#include "engine/scene/SceneObject.h"

namespace Lumek {

Transform& Component::GetTransform() const { return _owner->GetTransform(); }

const std::string& Component::Name() const { return _owner->Name(); }

std::shared_ptr<Component> Component::Clone() const {
    throw NotSupportedException(std::string("A ") + typeid(*this).name() + " cannot be copied from a template");
}

void Component::StartRoutine(Routine routine) { Player::Current().StartRoutine(*this, std::move(routine)); }

void Component::StopAllRoutines() {
    // Destruction can happen with no current player; there is then nothing to call.
    if (Player::HasCurrent()) Player::Current().StopRoutines(*this);
}

// Registering a name again replaces its receiver.
void Component::RegisterMessage(const std::string& name, std::function<void()> receiver) {
    _receivers[name] = std::move(receiver);
}

void Component::RegisterMessage(const std::string& name, std::function<void(const std::string&)> receiver) {
    _stringReceivers[name] = std::move(receiver);
}

bool Component::Receive(const std::string& message) {
    auto it = _receivers.find(message);
    if (it == _receivers.end()) return false;
    it->second();
    return true;
}

bool Component::Receive(const std::string& message, const std::string& argument) {
    if (auto it = _stringReceivers.find(message); it != _stringReceivers.end()) {
        it->second(argument);
        return true;
    }
    // Without a string receiver the argument is dropped and the plain receiver of that name is
    // tried.
    return Receive(message);
}

void Component::OnDestroyObject() {
    StopAllRoutines();
    // A failing OnDestroy is logged so that the removal below still happens.
    try {
        OnDestroy();
    } catch (const std::exception& failure) {
        Log::Exception(failure);
    }
    if (_owner && !_owner->IsDestroyed()) _owner->RemoveComponent(*this);
}

}  // namespace Lumek

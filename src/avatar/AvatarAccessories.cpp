/*
 * Decides which accessories the avatar wears and when defaults fill the gaps. Setting or unsetting
 * one goes through ExclusivePolicy, then through AttachAccessory and DetachComponent, which change
 * only the component list. The map of worn accessories by type is rebuilt from that list, so
 * RefreshCurrentAccessories has to run after a change before the map is consulted again. Skin
 * colours are applied last, once the new objects are in place.
 */
#include "avatar/Avatar.h"
#include "avatar/ExclusivePolicy.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Log.h"
#include "util/Utils.h"

namespace LumekAvatar {

using Lumek::Log;

namespace {

// An own copy of the keys, which later changes to the map do not touch.
template <class Map>
std::vector<std::int32_t> TypesOf(const Map& accessories) {
    const auto keys = accessories.Keys();
    return {keys.begin(), keys.end()};
}

}  // namespace

void Avatar::SetAccessory(const std::string& id) { SetAccessory(AvatarAccessory::Load(id)); }

void Avatar::SetAccessory(std::shared_ptr<AvatarAccessory> accessory) {
    Log::InfoFormat("SetAccessory: {0}", accessory);
    if (!accessory) return;
    // Without this check the accessory would be taken off and loaded again, because the exclusion
    // row of its type also names the type itself.
    if (_currentAccessories.ContainsValue(accessory)) {
        Log::InfoFormat("SetAccessory: skip attaching existent object {0}", accessory);
        return;
    }
    const ExclusivePolicy& policy = ExclusivePolicy::Instance();
    // A conflict frees the types the new accessory excludes; every type free
    // at this moment gets its defaults, and those the new accessory excludes
    // come off again below. That is how a freed type is covered again.
    if (policy.IsExclusive(accessory->type, _currentAccessories.Keys())) {
        // With a suit worn and defaults for head and body, putting on another body attaches both
        // defaults here. The loop below then takes off the suit and the default body, and the
        // default head stays on.
        for (const std::int32_t type : TypesOf(_defaultAccessories)) {
            if (_currentAccessories.ContainsKey(type)) continue;
            std::shared_ptr<Accessories::List> defaults;
            _defaultAccessories.TryGetValue(type, defaults);
            Log::InfoFormat("SetAccessory: attaching default objects for {0} > {1}", type, Utils::Dump(*defaults));
            for (const auto& fallback : Accessories::List(*defaults)) AttachAccessory(fallback);
        }
        // The exclusion loop below reads the worn map, so the defaults just attached must be in it
        // or they would stay on beside the new accessory.
        RefreshCurrentAccessories();
    }

    std::shared_ptr<const std::vector<std::int32_t>> exclusive;
    const bool known = policy.GetExclusiveTypes(accessory->type, exclusive);
    Log::InfoFormat("SetAccessory: exclusive types for {0} > {1}", accessory->type, Utils::Dump(exclusive.get()));
    if (!known)
        throw Lumek::ArgumentException(
            Lumek::Format("SetAccessory: {0} has the accessory type {1}, which has no exclusivity rule", accessory->id,
                          accessory->type));

    // The row includes the accessory's own type, so a worn one of the same type is replaced. The
    // worn map keeps its old content until the refresh after the loop.
    for (const std::int32_t type : *exclusive) {
        std::shared_ptr<Accessories::List> worn;
        if (!_currentAccessories.TryGetValue(type, worn)) continue;
        Log::InfoFormat("SetAccessory: detaching exclusive objects for {0} > {1}", type, Utils::Dump(*worn));
        for (const auto& off : Accessories::List(*worn)) DetachComponent(off);
    }
    AttachAccessory(accessory);
    RefreshCurrentAccessories();
    // Newly attached objects bring materials that do not have the chosen colours yet. Nothing
    // happens while no colours have been chosen.
    SetSkinAttributes(_skinAttributes);
    Log::InfoFormat("SetAccessory: complete > {0}", _currentAccessories);
}

void Avatar::UnsetAccessory(const std::string& id) { UnsetAccessory(AvatarAccessory::Load(id)); }

void Avatar::UnsetAccessory(std::shared_ptr<AvatarAccessory> accessory) {
    Log::InfoFormat("UnsetAccessory: {0}", accessory);
    if (!accessory) return;
    if (!_currentAccessories.ContainsValue(accessory)) {
        Log::InfoFormat("UnsetAccessory: skip detaching nonexistent object {0}", accessory);
        return;
    }
    DetachComponent(accessory);
    RefreshCurrentAccessories();
    Log::InfoFormat("UnsetAccessory: current types {0}", Utils::Dump(TypesOf(_currentAccessories)));

    // Defaults go back on the freed types unless they conflict with what is
    // still worn; those put on here are not compared with each other.
    const ExclusivePolicy& policy = ExclusivePolicy::Instance();
    // Taken once, before any default goes on. If a suit comes off while glasses stay, this holds
    // only glasses: a default head or body returns, a default special head does not.
    const std::vector<std::int32_t> wornTypes = TypesOf(_currentAccessories);
    for (const std::int32_t type : TypesOf(_defaultAccessories)) {
        // A type that still has another accessory on is not free and gets no default.
        if (_currentAccessories.ContainsKey(type)) continue;
        std::shared_ptr<Accessories::List> defaults;
        _defaultAccessories.TryGetValue(type, defaults);
        for (const auto& fallback : Accessories::List(*defaults)) {
            if (policy.IsExclusive(fallback->type, wornTypes)) continue;
            Log::InfoFormat("UnsetAccessory: attaching default object {0}", fallback);
            AttachAccessory(fallback);
        }
    }
    RefreshCurrentAccessories();
    SetSkinAttributes(_skinAttributes);
    Log::InfoFormat("UnsetAccessory: complete > {0}", _currentAccessories);
}

void Avatar::SetDefaultAccessory(const std::vector<std::shared_ptr<AvatarAccessory>>& list) {
    // The whole list is checked before the old defaults are cleared, so a rejected list leaves
    // them as they were.
    for (const auto& accessory : list)
        if (!accessory) throw Lumek::ArgumentException("SetDefaultAccessory: the list holds an absent accessory");
    _defaultAccessories.Clear();
    _defaultAccessories.ConvertAll(list,
                                   [](const std::shared_ptr<AvatarAccessory>& accessory) { return accessory->type; });
    Log::InfoFormat("SetDefaultAccessory: {0}", _defaultAccessories);
}

void Avatar::ResetAccessories() {
    // Detaches directly instead of through UnsetAccessory, which would put defaults back on.
    for (const auto& accessory : _currentAccessories.Values()) DetachComponent(accessory);
    _currentAccessories.Clear();
}

// The component list decides what is worn: an accessory whose own object found no attach point was
// never recorded there and does not show up here.
void Avatar::RefreshCurrentAccessories() {
    _currentAccessories.Clear();
    // Mesh resources of an accessory's objects and animation props are keys
    // too, but only accessories count as worn.
    for (const auto& resource : _componentsByRes.Keys())
        if (auto accessory = std::dynamic_pointer_cast<AvatarAccessory>(resource))
            _currentAccessories.Add(accessory->type, accessory);
    Log::InfoFormat("RefreshCurrentAccessories: {0}", _currentAccessories);
}

std::vector<std::string> Avatar::CurrentAccessoryIds() const {
    std::vector<std::string> ids;
    // An accessory without an id adds an empty text, so the result has one entry per worn
    // accessory.
    for (const auto& accessory : _currentAccessories.Values()) ids.push_back(accessory->id.value_or(""));
    return ids;
}

}  // namespace LumekAvatar

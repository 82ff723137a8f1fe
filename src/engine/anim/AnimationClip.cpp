/*
 * Stores curves grouped by target name and poses a hierarchy with them. AddCurve keeps _targets in
 * first-added order and maps each name to its index there. SampleAnimation pairs objects with
 * curves through that map, so the two containers must change together.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Exceptions.h"
#include "engine/scene/SceneObject.h"

namespace Lumek {

void AnimationClip::AddCurve(const std::string& target, AnimationCurve curve) {
    auto [found, added] = _targetByName.try_emplace(target, _targets.size());
    if (added) _targets.push_back({target, {}});
    // The end time has to be read before the curve is moved into its target below.
    length = std::max(length, curve.EndTime());
    _targets[found->second].curves.push_back(std::move(curve));
}

std::vector<std::string> AnimationClip::TargetNames() const {
    std::vector<std::string> names;
    for (const auto& target : _targets) names.push_back(target.name);
    return names;
}

std::size_t AnimationClip::CurveCount() const {
    std::size_t count = 0;
    for (const auto& target : _targets) count += target.curves.size();
    return count;
}

void AnimationClip::SampleAnimation(SceneObject& root, float time) const {
    if (IsDestroyed()) throw NullReferenceException("The animation clip " + Name() + " has been destroyed");
    // NaN would pass through clamp, whose comparisons are false for it, so it is sent to 0 first.
    const float at = std::isnan(time) ? 0.0f : std::clamp(time, 0.0f, length);

    // One walk over the hierarchy, depth first with parents first: every
    // object looks its name up once, and the first of a name takes the curves.
    std::vector<bool> bound(_targets.size(), false);
    std::size_t left = _targets.size();
    std::vector<SceneObject*> pending{&root};
    while (!pending.empty() && left > 0) {
        SceneObject& object = *pending.back();
        pending.pop_back();
        if (auto found = _targetByName.find(object.Name()); found != _targetByName.end() && !bound[found->second]) {
            bound[found->second] = true;
            --left;
            for (const auto& curve : _targets[found->second].curves) curve.Apply(object.GetTransform(), at);
        }
        const auto& children = object.GetTransform().Children();
        // Pushed in reverse so that the first child is popped first: with children A and B, A and
        // its descendants come before B, which decides who gets a shared name.
        for (auto child = children.rbegin(); child != children.rend(); ++child)
            if (!(*child)->IsDestroyed()) pending.push_back(child->get());
    }
}

void AnimationClip::OnDestroyObject() {
    _targets.clear();
    _targetByName.clear();
}

}  // namespace Lumek

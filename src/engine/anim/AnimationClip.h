#pragma once
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/anim/AnimationCurve.h"
#include "engine/anim/WrapMode.h"
#include "engine/core/EngineObject.h"

namespace Lumek {

class SceneObject;

// Curves that pose objects by name. A clip is bound to no particular
// hierarchy: sampling looks each target name up under the object it is given,
// so a clip made for one copy of a skeleton plays on every copy of it.
class AnimationClip final : public EngineObject {
public:
    explicit AnimationClip(std::string name) : EngineObject(std::move(name)) {}

    // Seconds. AddCurve extends it to the end of every curve added.
    float length = 0;
    WrapMode wrapMode = WrapMode::Loop;

    // Adds a curve for the object named `target`.
    void AddCurve(const std::string& target, AnimationCurve curve);
    // The object names the clip animates, in the order first added.
    std::vector<std::string> TargetNames() const;
    std::size_t CurveCount() const;

    // Poses every animated object found under `root` at `time`, clamped to
    // [0, length]. Each target name binds to the first object of that name,
    // `root` included, depth first with each object before its children
    // (inactive objects too). Names found nowhere are skipped. Throws
    // NullReferenceException for a destroyed clip.
    void SampleAnimation(SceneObject& root, float time) const;

protected:
    void OnDestroyObject() override;

private:
    struct Target {
        std::string name;
        std::vector<AnimationCurve> curves;
    };
    std::vector<Target> _targets;
    std::unordered_map<std::string, std::size_t> _targetByName;
};

}  // namespace Lumek

#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/WrapMode.h"
#include "engine/scene/Component.h"

namespace Lumek {

// Whether an animation player keeps animating while none of its renderers is
// seen. The player always animates; the setting is kept for content that asks.
enum class AnimationCullingType { AlwaysAnimate, BasedOnRenderers };

// The animation player: named clips, a current clip and its playing time.
// The player's AnimationSystem advances it every frame by scaled time and
// poses the clip onto this component's object and its descendants.
class Animation final : public Behaviour {
public:
    Animation() = default;

    // Whether a copy made into the scene starts playing its current clip.
    bool playAutomatically = true;
    WrapMode wrapMode = WrapMode::Default;  // Default: the clip's own mode
    AnimationCullingType cullingType = AnimationCullingType::AlwaysAnimate;
    // Seconds into the current clip.
    float time = 0;

    // The current clip; null when none is set or it has been destroyed.
    std::shared_ptr<AnimationClip> clip() const;
    // Makes `clip` current (null: none). Another clip starts from time 0.
    void SetClip(std::shared_ptr<AnimationClip> clip);

    // Adds `clip` under `name`, replacing a clip of that name. Throws
    // ArgumentException for an absent (null or destroyed) clip.
    void AddClip(std::shared_ptr<AnimationClip> clip, const std::string& name);
    // Removal leaves the current clip as it is.
    void RemoveClip(const std::string& name);
    void RemoveClip(const std::shared_ptr<AnimationClip>& clip);
    // The clip added under `name`; null when there is none or it was destroyed.
    std::shared_ptr<AnimationClip> GetClip(const std::string& name) const;
    int GetClipCount() const;

    // Plays the current clip, from time 0 unless it is playing already.
    // False (and nothing plays) without a current clip.
    bool Play();
    // Makes the clip added under `name` current and plays it; false, with a
    // warning, when there is no such clip.
    bool Play(const std::string& name);
    // Stops and rewinds to time 0; the pose stays as last sampled.
    void Stop();
    bool isPlaying() const;

    // Moves the playing time on by `seconds` (looping or stopping at the end
    // as the wrap mode says) and poses the clip. Does nothing unless playing.
    void Advance(float seconds);
    // Poses the current clip at the current time.
    void Sample();

    void Awake() override;
    // A copy shares the clips.
    std::shared_ptr<Component> Clone() const override;

private:
    Animation(const Animation&) = default;
    WrapMode EffectiveWrapMode(const AnimationClip& clip) const;

    struct NamedClip {
        std::string name;
        std::shared_ptr<AnimationClip> clip;
    };
    std::vector<NamedClip> _clips;
    std::shared_ptr<AnimationClip> _clip;
    bool _playing = false;
};

}  // namespace Lumek

/*
 * Runs one current clip against a clock. AnimationSystem calls Advance with the frame's scaled
 * delta time; that moves time on, wraps or stops it, and has the clip pose this object's
 * hierarchy. The clip, the time and the playing flag work together, and a destroyed clip reads as
 * null through clip(), so playing stops having an effect without the flag being cleared.
 */
#include "engine/anim/Animation.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/AnimationSystem.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Log.h"
#include "engine/core/Player.h"
#include "engine/scene/SceneObject.h"

namespace Lumek {

namespace {

std::shared_ptr<AnimationClip> Live(const std::shared_ptr<AnimationClip>& clip) {
    return clip && !clip->IsDestroyed() ? clip : nullptr;
}

// A playing animation needs the system that advances it in its player.
void EnsureSystem() {
    if (Player::HasCurrent()) AnimationSystem::Of(Player::Current());
}

}  // namespace

std::shared_ptr<AnimationClip> Animation::clip() const { return Live(_clip); }

// The playing flag is left alone, so a swap during play carries on with the new clip from 0.
// Setting the same clip again keeps its time.
void Animation::SetClip(std::shared_ptr<AnimationClip> clip) {
    if (clip != _clip) time = 0;
    _clip = std::move(clip);
}

void Animation::AddClip(std::shared_ptr<AnimationClip> clip, const std::string& name) {
    if (!Live(clip)) throw ArgumentException("There is no animation clip to add under the name " + name);
    RemoveClip(name);
    _clips.push_back({name, std::move(clip)});
}

void Animation::RemoveClip(const std::string& name) {
    std::erase_if(_clips, [&](const NamedClip& entry) { return entry.name == name; });
}

void Animation::RemoveClip(const std::shared_ptr<AnimationClip>& clip) {
    std::erase_if(_clips, [&](const NamedClip& entry) { return entry.clip == clip; });
}

std::shared_ptr<AnimationClip> Animation::GetClip(const std::string& name) const {
    for (const auto& entry : _clips)
        if (entry.name == name) return Live(entry.clip);
    return nullptr;
}

int Animation::GetClipCount() const {
    return static_cast<int>(std::count_if(_clips.begin(), _clips.end(), [](const NamedClip& entry) {
        return Live(entry.clip) != nullptr;
    }));
}

bool Animation::Play() {
    if (!clip()) {
        _playing = false;
        return false;
    }
    // A clip that was stopped or ran out in Once mode starts over, while one still playing keeps
    // its place.
    if (!_playing) time = 0;
    _playing = true;
    EnsureSystem();
    return true;
}

bool Animation::Play(const std::string& name) {
    auto named = GetClip(name);
    if (!named) {
        Log::Warning("The animation clip " + name + " cannot be played: " + Name() +
                     " has no clip of that name");
        return false;
    }
    if (named != _clip) _playing = false;
    SetClip(std::move(named));
    return Play();
}

void Animation::Stop() {
    _playing = false;
    time = 0;
}

bool Animation::isPlaying() const { return _playing && clip(); }

WrapMode Animation::EffectiveWrapMode(const AnimationClip& clip) const {
    return wrapMode == WrapMode::Default ? clip.wrapMode : wrapMode;
}

// With a length of 2, time 1.9 and a step of 0.3 reach 2.2: Once stops at 2 and still poses that
// last moment below, while looping goes on at 0.2.
void Animation::Advance(float seconds) {
    auto current = clip();
    if (!_playing || !current) return;
    const float length = current->length;
    time += seconds;
    if (EffectiveWrapMode(*current) == WrapMode::Once) {
        if (time >= length) {
            time = length;
            _playing = false;
        }
    } else if (length > 0) {
        time = std::fmod(time, length);
        // fmod keeps the sign, so stepping back by 0.3 from 0.1 gives -0.2, which becomes 1.8 for
        // a length of 2.
        if (time < 0) time += length;
    } else {
        time = 0;
    }
    current->SampleAnimation(GetSceneObject(), time);
}

void Animation::Sample() {
    if (auto current = clip()) current->SampleAnimation(GetSceneObject(), time);
}

void Animation::Awake() {
    EnsureSystem();
    // A copy takes over the playing flag and time, so the copy of a playing animation goes on from
    // that time.
    if (playAutomatically && !_playing) Play();
}

std::shared_ptr<Component> Animation::Clone() const { return std::shared_ptr<Animation>(new Animation(*this)); }

}  // namespace Lumek

// A long session of mixed host commands. Afterwards, and at checkpoints on
// the way, every archive holds exactly the references the worn state needs,
// the scene and the GPU hold as many objects as the last time the avatar was
// in the same state, and the heap in use and resident memory stay flat after
// warm-up.
//
// LUMEK_SOAK_COMMANDS sets the number of commands (default 1,500, short
// enough for CI under AddressSanitizer); docs/hardening.md reports a run of
// 10,000.
#include <unistd.h>
#if defined(__SANITIZE_ADDRESS__)
#include <cstddef>
// The sanitizer runtime's count of bytes in use (gcc ships the function but
// not clang's header that declares it).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "avatar/Avatar.h"
#include "content/SampleAccessories.h"
#include "content/SampleAnimations.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderSystem.h"
#include "hardening/ArchiveReferences.h"
#include "hardening/SessionTest.h"

namespace LumekAvatar::Testing {
namespace {

constexpr double MiB = 1024.0 * 1024.0;

#if defined(__SANITIZE_ADDRESS__)
// Freed memory waits in the sanitizer's quarantine, so resident memory says
// nothing about leaks there; the bytes allocated and not freed do.
constexpr bool ResidentMemoryCounts = false;
double HeapInUseMiB() { return static_cast<double>(__sanitizer_get_current_allocated_bytes()) / MiB; }
#else
constexpr bool ResidentMemoryCounts = true;
double HeapInUseMiB() {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd) / MiB;
}
#endif

int SoakCommands() {
    const char* text = std::getenv("LUMEK_SOAK_COMMANDS");
    const int commands = text ? std::atoi(text) : 0;
    return commands > 0 ? commands : 1500;
}

double ResidentMiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / MiB;
}

int Threads() {
    return static_cast<int>(std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                                          std::filesystem::directory_iterator{}));
}

struct MemorySample {
    int commands;  // sent so far
    double residentMiB;
    double heapMiB;
    int threads;
};

std::vector<std::string> AccessoryIds() {
    std::vector<std::string> ids;
    for (const auto& accessory : Lumek::Content::SampleAccessories::All()) ids.push_back(accessory.part.id);
    return ids;
}

std::vector<std::string> AnimationIds() {
    std::vector<std::string> ids;
    for (const auto& clip : Lumek::Content::SampleAnimations::Clips()) ids.push_back(clip.id);
    return ids;
}

bool HasProps(const std::string& animation) {
    for (const auto& clip : Lumek::Content::SampleAnimations::Clips())
        if (clip.id == animation) return !clip.props.empty();
    return false;
}

constexpr int CommandsPerFrame = 8;

// One host command and the answer it must get at once, or for an export at
// the end of its frame (onInitiated, which comes frames later, is counted
// apart).
struct Step {
    std::string method;
    std::string argument;
    std::vector<std::string> answer;
};

class Soak {
public:
    explicit Soak(Session& session) : _session(session) {}

    void Run(int commands) {
        Send({"Initiate", _session.InitiateDocument().dump(), {}}, 0);
        const int checkEvery = std::max(50, commands / 40);
        for (int sent = 1; sent <= commands; ++sent) {
            Send(NextStep(), sent);
            if (::testing::Test::HasFatalFailure()) return;
            if (sent % checkEvery == 0 || sent == commands) Check(sent);
            if (::testing::Test::HasFailure()) return;
        }
    }

    std::vector<MemorySample> memory;  // at each checkpoint
    std::map<std::string, int> sentByMethod;

private:
    Step NextStep() {
        const int roll = std::uniform_int_distribution<int>(0, 99)(_random);
        const std::string accessory = Pick(_accessories);
        if (roll < 30) return {"SetAvatarAccessory", accessory, {"onSetAvatarAccessory"}};
        if (roll < 45) return {"UnsetAvatarAccessory", accessory, {"onSetAvatarAccessory"}};
        if (roll < 55) return {"SetSkinColor", std::to_string(Pick(21)), {}};  // the palette: 0 to 20
        if (roll < 65) {
            const std::string face = Pick(2) == 0 ? "faces/smile.png" : "faces/wink.jpg";
            return {"SetFaceTexture", _session.Resource(face), {"onSetFaceTexture"}};
        }
        if (roll < 82) return {"SetAvatarAnimation", Pick(_animations), {"onSetAvatarAnimation"}};
        if (roll < 86) {
            const std::vector<ExportEntry> entries = {{Pick(_animations), "soak_", 16, 16}};
            return {"ExportAvatar", _session.ExportDocument(entries, 250).dump(), {"onAvatarExported"}};
        }
        if (roll < 88) return {"Initiate", _session.InitiateDocument().dump(), {}};
        // Commands that fail under their handler change nothing.
        const Step failing[] = {
            {"SetAvatarAccessory", "missing_hat", {"onErrorMessage"}},
            {"UnsetAvatarAccessory", "missing_hat", {"onErrorMessage"}},
            {"SetSkinColor", "21", {"onErrorMessage"}},
            {"SetFaceTexture", _session.Resource("faces/missing.png"), {"onErrorMessage"}},
            {"SetAvatarAnimation", "missing_dance", {"onErrorMessage"}},
        };
        return failing[Pick(std::size(failing))];
    }

    // Sends the command. A host sends several commands in one frame; an
    // export renders, and an initiation makes its avatar, at the end of the
    // frame it arrives in, so that frame follows at once.
    void Send(const Step& step, int sent) {
        ++sentByMethod[step.method];
        const std::string playing = _session.CurrentAnimation();
        _session.Command(step.method, step.argument);
        if (step.method == "ExportAvatar" || step.method == "Initiate" || sent % CommandsPerFrame == 0)
            _session.Frames(1);
        ASSERT_EQ(TakeAnswers(), step.answer) << step.method << " " << step.argument;

        // Setting the animation that already plays keeps the reference its
        // load took (the initiation sets its animation too).
        if (step.method == "Initiate") ++_initiates;
        const bool setsAnimation = step.method == "Initiate" || (step.method == "SetAvatarAnimation" &&
                                                                  step.answer.front() == "onSetAvatarAnimation");
        const std::string animation = step.method == "Initiate" ? "idle" : step.argument;
        if (setsAnimation && playing == animation) ++_kept[animation + ".assetbundle"];
    }

    // The host calls since the last look, but onInitiated, which is counted.
    // The records are dropped, so that the test's own memory stays flat.
    std::vector<std::string> TakeAnswers() {
        std::vector<std::string> answers;
        for (const HostCall& call : _session.Calls()) {
            if (call.method == "onInitiated") {
                ++_initiated;
                continue;
            }
            answers.push_back(call.method);
            if (call.method == "onAvatarExported") {
                // An export that failed answers an empty result.
                EXPECT_NE(call.argument->find("\"fileName\":\"soak_\""), std::string::npos) << *call.argument;
            }
        }
        _session.ClearRecords();
        return answers;
    }

    void Check(int sent) {
        // Initiations still waiting finish, and the last export's scenes go.
        for (int frame = 0; frame < 120 && _initiated < _initiates; ++frame) {
            _session.Frames(1);
            ASSERT_EQ(TakeAnswers(), std::vector<std::string>{});
        }
        ASSERT_EQ(_initiated, _initiates) << "after " << sent << " commands";
        _session.Frames(1);

        Avatar* avatar = _session.PreviewAvatar();
        ASSERT_NE(avatar, nullptr);
        std::vector<std::string> worn = avatar->CurrentAccessoryIds();
        const std::string animation = _session.CurrentAnimation();
        EXPECT_EQ(HeldReferences(_session.ResourceDir()), NeededReferences(worn, animation) + _kept)
            << "after " << sent << " commands, wearing " << ::testing::PrintToString(worn) << ", playing "
            << animation;

        auto& scene = _session.Player().GetScene();
        // The bridge, the preview stage, the exporter and the avatar's container.
        EXPECT_EQ(scene.Roots().size(), 4u) << "after " << sent << " commands";
        std::sort(worn.begin(), worn.end());
        const std::string state = ::testing::PrintToString(worn) + (HasProps(animation) ? " with props" : "");
        const std::pair<std::size_t, std::size_t> objects{
            scene.ObjectCount(), Lumek::RenderSystem::Of(_session.Player()).Device().GpuObjectCount()};
        const auto first = _objectsByState.emplace(state, objects).first;
        EXPECT_EQ(objects, first->second) << "scene and GPU objects after " << sent << " commands, " << state;

        memory.push_back({sent, ResidentMiB(), HeapInUseMiB(), Threads()});
    }

    template <class T>
    const T& Pick(const std::vector<T>& from) {
        return from[Pick(from.size())];
    }
    std::size_t Pick(std::size_t count) {
        return std::uniform_int_distribution<std::size_t>(0, count - 1)(_random);
    }

    Session& _session;
    std::mt19937 _random{20240611u};
    const std::vector<std::string> _accessories = AccessoryIds();
    const std::vector<std::string> _animations = AnimationIds();
    ReferenceCounts _kept;  // references kept by setting the playing animation again
    int _initiates = 0;     // Initiate commands sent
    int _initiated = 0;     // onInitiated answers
    std::map<std::string, std::pair<std::size_t, std::size_t>> _objectsByState;
};

using SoakTest = SessionTest;

// The median of `field` over the samples [from, to).
template <class Field>
double Median(std::vector<MemorySample>::const_iterator from, std::vector<MemorySample>::const_iterator to,
              Field field) {
    std::vector<double> values;
    for (auto sample = from; sample != to; ++sample) values.push_back((*sample).*field);
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

TEST_F(SoakTest, MixedCommandsLeaveNoReferenceObjectOrMemoryBehind) {
    const int commands = SoakCommands();
    Soak soak(*session);
    soak.Run(commands);
    ASSERT_FALSE(HasFailure());

    // Warm-up is the first fifth of the run (caches, pools, the first copy of
    // every archive). What is in use at a checkpoint depends on what the
    // avatar wears and on the GL driver's scratch memory, within about 2 MiB,
    // so the first and last quarters after warm-up are compared by median.
    // The frame writer starts another worker (with its encoder, about 1.5 MiB)
    // whenever all of its workers are busy, which may happen late in a run;
    // the bounds leave room for a few.
    const auto& samples = soak.memory;
    const auto warm = std::find_if(samples.begin(), samples.end(),
                                   [&](const MemorySample& sample) { return sample.commands >= commands / 5; });
    const auto quarter = (samples.end() - warm) / 4;
    ASSERT_GE(quarter, 1);
    const auto early = [&](auto field) { return Median(warm, warm + quarter, field); };
    const auto late = [&](auto field) { return Median(samples.end() - quarter, samples.end(), field); };
    const double heapGrowth = late(&MemorySample::heapMiB) - early(&MemorySample::heapMiB);
    const double residentGrowth = late(&MemorySample::residentMiB) - early(&MemorySample::residentMiB);

    std::cout << "soak: " << commands << " commands;";
    for (const auto& [method, count] : soak.sentByMethod) std::cout << " " << method << " " << count;
    std::cout << "\nsoak: MiB resident / heap in use (threads): " << samples.front().residentMiB << " / "
              << samples.front().heapMiB << " (" << samples.front().threads << ") after "
              << samples.front().commands << " commands, " << early(&MemorySample::residentMiB) << " / "
              << early(&MemorySample::heapMiB) << " (" << warm->threads << ") after warm-up (median), "
              << late(&MemorySample::residentMiB) << " / " << late(&MemorySample::heapMiB) << " ("
              << samples.back().threads << ") at the end (median); growth " << residentGrowth << " / " << heapGrowth
              << "\n";
    EXPECT_LT(heapGrowth, 8.0) << "the heap in use grows";
    if (ResidentMemoryCounts) {
        EXPECT_LT(residentGrowth, 12.0) << "resident memory grows";
    }
}

}  // namespace
}  // namespace LumekAvatar::Testing

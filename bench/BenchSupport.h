#pragma once
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

#include "Model/Export/ExportConfig.h"

// What the export benchmarks share: the sample request and the memory figure.
namespace BenchSupport {

// The three scenes of the sample avatar's export.
inline const char* const Animations[] = {"idle", "wave", "jump"};

// The sample avatar (face, skin, three accessories) in idle, wave and jump,
// `size` pixels square, `duration` ms apart, into `out`.
inline std::shared_ptr<LumekAvatar::Model::Export::ExportConfig> SampleRequest(const std::string& resources,
                                                                               const std::string& out, int size,
                                                                               std::int32_t duration) {
    auto config = std::make_shared<LumekAvatar::Model::Export::ExportConfig>();
    config->exportPath = out;
    config->duration = duration;
    config->face = resources + "/faces/smile.png";
    config->skin = "2";
    config->accessory = {"shirt_tee", "hair_short", "glasses_round"};
    for (const char* animation : Animations) config->AddProperty(animation, size, size, std::string(animation) + "_");
    return config;
}

// The peak resident memory of this process so far, in MiB (0 where unknown;
// Linux: VmHWM).
inline double PeakResidentMiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

}  // namespace BenchSupport

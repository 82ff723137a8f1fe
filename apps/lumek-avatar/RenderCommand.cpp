// lumek-avatar render: draw any glTF model as common glTF viewers frame it.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

#include "CliArguments.h"
#include "CliCommand.h"
#include "engine/image/PngEncoder.h"
#include "engine/platform/Files.h"
#include "preview/ModelSnapshot.h"

namespace LumekCli {
namespace {

float ParseSeconds(const std::string& text) {
    float seconds = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, error] = std::from_chars(text.data(), end, seconds);
    if (error != std::errc() || ptr != end || !std::isfinite(seconds) || seconds < 0)
        throw UsageError{"--time must be a number of seconds, 0 or more, not '" + text + "'"};
    return seconds;
}

int Render(const std::vector<std::string>& args) {
    CliArguments arguments(args, {"out", "clip", "time", "size"});
    const std::string& modelPath = arguments.Required(0, "glTF model");
    const auto out = arguments.Option("out");
    if (!out) throw UsageError{"missing --out FILE.png"};
    if (arguments.Positionals().size() > 1) throw UsageError{"render takes one model"};

    LumekAvatar::ModelSnapshotOptions options;
    options.clip = arguments.Option("clip");
    if (auto time = arguments.Option("time")) options.time = ParseSeconds(*time);
    if (auto size = arguments.Option("size")) std::tie(options.width, options.height) = CliArguments::ParseSize(*size);

    const auto bytes = Lumek::Files::ReadAllBytes(modelPath);
    const Lumek::Image picture = LumekAvatar::ModelSnapshot::Render(bytes, modelPath, options);
    Lumek::Files::WriteAllBytesAtomic(*out, Lumek::PngEncoder().Encode(picture));
    std::printf("%s: %dx%d\n", out->c_str(), picture.width, picture.height);
    return 0;
}

const CliCommandRegistration registration(
    {"render", "MODEL.glb --out FILE.png [--clip NAME] [--time SECONDS] [--size WxH]",
     "draw a glTF model unlit, framed by its posed bounds, on a transparent background", Render});

}  // namespace
}  // namespace LumekCli

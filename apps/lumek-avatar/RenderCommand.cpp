// lumek-avatar render: draw any glTF model as common glTF viewers frame it.
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "CliArguments.h"
#include "CliCommand.h"
#include "engine/core/Format.h"
#include "engine/image/PngEncoder.h"
#include "engine/platform/Files.h"
#include "export/FrameWriter.h"
#include "preview/ModelSequence.h"
#include "preview/ModelSnapshot.h"

namespace LumekCli {
namespace {

// from_chars stops at the first character it cannot use, so the text counts as a number just when
// ptr reaches the end: "1.5" passes, "1.5s" does not, and an empty text fails through error.
float ParseSeconds(const std::string& option, const std::string& text) {
    float seconds = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, error] = std::from_chars(text.data(), end, seconds);
    // from_chars also reads "inf" and "nan" into a float, hence the isfinite test; a NaN would
    // slip past the comparison with 0.
    if (error != std::errc() || ptr != end || !std::isfinite(seconds) || seconds < 0)
        throw UsageError{"--" + option + " must be a number of seconds, 0 or more, not '" + text + "'"};
    return seconds;
}

std::int32_t ParseMilliseconds(const std::string& text) {
    std::int32_t ms = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, error] = std::from_chars(text.data(), end, ms);
    // "2.5" is refused because parsing stops at the dot, and a value beyond 32 bits through error.
    if (error != std::errc() || ptr != end || ms < 1)
        throw UsageError{"--every must be a whole number of milliseconds, 1 or more, not '" + text + "'"};
    return ms;
}

// One line, redrawn in place on the terminal:  [##########..........]  13/25
void DrawProgress(std::int32_t done, std::int32_t count) {
    constexpr int Width = 30;
    // Widened to 64 bits before multiplying, so that a large done cannot overflow. 13 of 25 gives
    // 390 / 25 = 15 filled cells; a count of 0 gives a full bar instead of a division by zero.
    const int filled = count > 0 ? static_cast<int>(std::int64_t{Width} * done / count) : Width;
    // The carriage return goes back to the start of the line, and the closing escape clears what a
    // longer earlier line left to the right.
    std::fprintf(stderr, "\r[%s%s] %d/%d\033[K", std::string(static_cast<std::size_t>(filled), '#').c_str(),
                 std::string(static_cast<std::size_t>(Width - filled), '.').c_str(), done, count);
    if (done == count) std::fprintf(stderr, "\n");
    std::fflush(stderr);
}

// Frames at every MS milliseconds into DIR/<clip>_001.png, ...
int RenderSequence(const CliArguments& arguments, const std::string& modelPath, const std::string& out) {
    if (arguments.Option("time")) throw UsageError{"--time and --every do not go together"};
    LumekAvatar::ModelSequenceOptions options;
    options.clip = arguments.Option("clip");
    // Render comes here just when --every was given, so the option holds a value to dereference.
    options.everyMs = ParseMilliseconds(*arguments.Option("every"));
    if (auto seconds = arguments.Option("seconds")) options.seconds = ParseSeconds("seconds", *seconds);
    if (auto size = arguments.Option("size")) std::tie(options.width, options.height) = CliArguments::ParseSize(*size);

    // The model is read before the folder is made, so an unreadable path leaves no new directory
    // behind.
    const auto bytes = Lumek::Files::ReadAllBytes(modelPath);
    std::filesystem::create_directories(out);
    LumekAvatar::FrameWriter writer;
    // The bar relies on carriage returns and escapes, which would clutter a redirected log, so it
    // is drawn on a terminal alone.
    const bool terminal = isatty(STDERR_FILENO) != 0;
    const std::int32_t count = LumekAvatar::ModelSequence::Render(
        bytes, modelPath, options, [&](LumekAvatar::ModelSequence::Frame&& frame) {
            // An unnamed clip falls back to "frame". The index counts from 0 and the file names
            // from 1, so index 0 becomes frame_001.png.
            const std::string prefix = frame.clip.empty() ? std::string("frame") : frame.clip;
            writer.Write(out + "/" + Lumek::Format("{0}_{1:03}.png", prefix, frame.index + 1), frame.picture);
            if (terminal) DrawProgress(frame.index + 1, frame.count);
        });
    // Waits before the summary is printed, so that the line does not announce files still being
    // written.
    writer.WaitAll();
    std::printf("%s: %d frames of %dx%d\n", out.c_str(), count, options.width, options.height);
    return 0;
}

int Render(const std::vector<std::string>& args) {
    CliArguments arguments(args, {"out", "clip", "time", "size", "every", "seconds"});
    const std::string& modelPath = arguments.Required(0, "glTF model");
    const auto out = arguments.Option("out");
    if (!out) throw UsageError{"missing --out FILE.png (or --out DIR with --every)"};
    if (arguments.Positionals().size() > 1) throw UsageError{"render takes one model"};
    // --every turns --out from a file into a directory, so the paths part here, before either is
    // touched.
    if (arguments.Option("every")) return RenderSequence(arguments, modelPath, *out);
    if (arguments.Option("seconds")) throw UsageError{"--seconds needs --every"};

    LumekAvatar::ModelSnapshotOptions options;
    options.clip = arguments.Option("clip");
    if (auto time = arguments.Option("time")) options.time = ParseSeconds("time", *time);
    if (auto size = arguments.Option("size")) std::tie(options.width, options.height) = CliArguments::ParseSize(*size);

    const auto bytes = Lumek::Files::ReadAllBytes(modelPath);
    const Lumek::Image picture = LumekAvatar::ModelSnapshot::Render(bytes, modelPath, options);
    Lumek::Files::WriteAllBytesAtomic(*out, Lumek::PngEncoder().Encode(picture));
    std::printf("%s: %dx%d\n", out->c_str(), picture.width, picture.height);
    return 0;
}

// Constructing this object during static initialisation puts the command in the list that main
// searches; nothing calls Render by name.
const CliCommandRegistration registration(
    {"render",
     "MODEL.glb --out FILE.png [--clip NAME] [--time SECONDS] [--size WxH]\n"
     "      lumek-avatar render MODEL.glb --out DIR --clip NAME --every MS [--seconds S] [--size WxH]",
     "draw a glTF model unlit, framed by its posed bounds, on a transparent background; with --every, a frame "
     "every MS milliseconds of the clip as DIR/<clip>_001.png, ...",
     Render});

}  // namespace
}  // namespace LumekCli

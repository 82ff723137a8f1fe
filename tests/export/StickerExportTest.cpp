// Export entries written as animated stickers, cropped, on a background or
// on a canvas, read back with decoders that share nothing with the export,
// against the frames the same entry gives as numbered PNG files.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "Model/Export/ExportResult.h"
#include "engine/core/Exceptions.h"
#include "engine/image/PixelBox.h"
#include "engine/json/JsonRecord.h"
#include "engine/platform/Files.h"
#include "engine/scene/SceneObject.h"
#include "export/AvatarExport.h"
#include "export/ExportFixture.h"
#include "support/AnimationDecoders.h"
#include "support/LibpngReader.h"

namespace LumekAvatar::Testing {
namespace {

using Lumek::Image;
using Lumek::PixelBox;
using Model::Export::ExportConfig;
using Property = ExportConfig::Property;
// The independent decoders.
using namespace Lumek::Testing;

constexpr int Size = 96;
// At 40 ms a second divides into exactly 25 frames with no remainder, and a GIF, which stores
// delays in hundredths of a second, can hold the interval exactly as 4.
constexpr int FrameMs = 40;
constexpr int WaveFiles = 25;  // a 1 s clip alone at 40 ms

class StickerExportTest : public ExportFixture {
protected:
    // A skip raised in the base SetUp only leaves that function, so without the IsSkipped check
    // this one would go on to build an exporter for a test that is not going to run.
    void SetUp() override {
        ExportFixture::SetUp();
        if (IsSkipped()) return;
        exporter = &Lumek::SceneObject::Create("AvatarExport")->AddComponent<AvatarExport>();
    }

    // One run of the wave at Size x Size, the entry shaped by `shape`; the
    // answer's document. The error text of a failed run goes to `error`.
    std::string Export(const std::function<void(Property&)>& shape, std::optional<std::string> exportPath = {}) {
        // The request holds a single entry, so properties[0] is the one that `shape` edits, and it
        // is edited last, after the path is settled.
        auto config = Request(FrameMs, {{"wave", "wave_", Size, Size}});
        // Without an argument the path that Request chose stays in place; the tests find their
        // output in `frames`.
        if (exportPath) config->exportPath = exportPath;
        shape(*config->properties[0]);
        // Both callbacks write through references, this one to a local, so the run has to be over
        // before the function returns.
        std::string answer;
        exporter->Export(
            config, [&](const Model::Export::ExportResult& result) { answer = Lumek::Json::ToJson(result); },
            [&](const std::string& text) { error = text; });
        // Callers look at the answer and the files as soon as this returns, so this one player
        // frame has to carry the run to its end.
        player->Frame(1.0f / 60.0f);
        return answer;
    }
    // The frames of the same entry written as PNG files, read with libpng.
    std::vector<Image> PngRun() {
        // The entry is left just as Request makes it, which gives the plain numbered PNG frames
        // that the other outputs are measured against.
        Export([](Property&) {});
        std::vector<Image> run;
        // FileNames returns a sorted copy, so the zero-padded numbers come out in frame order and
        // deleting files inside the loop does not disturb it.
        for (const std::string& name : frames->FileNames()) {
            run.push_back(ReadPngWithLibpng(Lumek::Files::ReadAllBytes(frames->File(name))));
            // The folder has to be empty again afterwards, because Written expects to find one
            // file and other tests count the files of their own run.
            std::filesystem::remove(frames->File(name));
        }
        return run;
    }
    std::vector<std::uint8_t> Written(const std::string& name) const {
        // A mismatch is recorded but does not stop the helper, which still tries to read `name`; a
        // function that returns a value cannot use the ASSERT forms.
        EXPECT_EQ(frames->FileNames(), std::vector<std::string>{name}) << "the entry should write one file";
        return Lumek::Files::ReadAllBytes(frames->File(name));
    }

    AvatarExport* exporter = nullptr;
    // Export only ever sets this and does not clear it, so a test that makes a second run after a
    // failure must empty it first.
    std::string error;
};

// The union runs over the whole clip, so an arm raised in one frame only still widens the box. An
// empty run leaves the box as it was constructed, which is why callers assert that it is not
// empty.
PixelBox CoveredByAll(const std::vector<Image>& run) {
    PixelBox box;
    for (const Image& frame : run) box = box.Union(Lumek::NonTransparentBounds(frame));
    return box;
}

struct FormatCase {
    std::string name;
    std::string format;
    // Left empty for the lossless WebP case and set to 75 for the lossy one; the same format name
    // serves both.
    std::optional<int> quality;
    std::string file;
    // When this is true the comparison ends at equality, and the two fields below are not read.
    bool exact;         // pixel for pixel the PNG run's frames
    bool oneBitAlpha;   // GIF
    // Highest accepted mean difference per colour channel, on the 0 to 255 scale, over pixels that
    // are at least half opaque.
    double meanColourError;
};

class StickerFormat : public StickerExportTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(StickerFormat, HoldsThePngRunsFramesEachForTheIntervalLoopingForEver) {
    const FormatCase& c = GetParam();
    const std::vector<Image> run = PngRun();
    ASSERT_EQ(run.size(), static_cast<std::size_t>(WaveFiles));

    const std::string answer = Export([&](Property& entry) {
        entry.format = c.format;
        entry.quality = c.quality;
    });
    // Although a single file is written, the answer still gives the entry's name prefix and the
    // number of rendered frames, not the file name or a count of files.
    EXPECT_EQ(answer, "{\"exportPath\":\"" + frames->Path().string() +
                          "\",\"properties\":[{\"fileName\":\"wave_\",\"frames\":25}]}")
        << "the answer is the PNG run's";
    const std::vector<std::uint8_t> file = Written(c.file);
    const DecodedAnimation animation = c.format == "webp"   ? DecodeWebPAnimation(file)
                                       : c.format == "apng" ? DecodeApng(file)
                                                            : DecodeGifAnimation(file);
    EXPECT_EQ(animation.width, Size);
    EXPECT_EQ(animation.height, Size);
    // Zero is how these formats say that the animation repeats without end.
    EXPECT_EQ(animation.loopCount, 0);
    // Only GIF has its stored delays and frames compared one to one; WebP and APNG are compared by
    // what ShownEvery gives for each 40 ms step.
    if (c.format == "gif") {
        EXPECT_EQ(animation.delaysMs, std::vector<int>(run.size(), FrameMs));
    }
    const std::vector<Image> shown = c.format == "gif" ? animation.frames : ShownEvery(animation, FrameMs);
    // This has to stop the test on a mismatch, since the loop below indexes both lists with the
    // same i.
    ASSERT_EQ(shown.size(), run.size());
    for (std::size_t i = 0; i < run.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i + 1));
        if (c.exact) {
            // The whole RGBA buffer takes part, so even the colour stored under fully transparent
            // pixels has to match.
            EXPECT_TRUE(shown[i].rgba == run[i].rgba) << "pixels differ from the PNG run's";
            continue;
        }
        long long colourError = 0, colourSamples = 0;
        int worstAlpha = 0;
        for (std::size_t p = 0; p < run[i].rgba.size(); p += 4) {
            // GIF pixels are either there or not, so the expected alpha is the PNG's cut at half:
            // 127 becomes 0 and 128 becomes 255.
            const int alpha = c.oneBitAlpha ? (run[i].rgba[p + 3] >= 128 ? 255 : 0) : run[i].rgba[p + 3];
            worstAlpha = std::max(worstAlpha, std::abs(shown[i].rgba[p + 3] - alpha));
            // Faint pixels are judged on alpha alone. For GIF these are the ones expected to be
            // fully transparent, where no colour remains to compare.
            if (alpha < 128) continue;
            // Samples are counted per channel, not per pixel: a pixel off by 3, 0 and 6 adds 9 to
            // the error and 3 to the samples, a mean of 3.
            for (int ch = 0; ch < 3; ++ch, ++colourSamples)
                colourError += std::abs(shown[i].rgba[p + ch] - run[i].rgba[p + ch]);
        }
        EXPECT_LE(worstAlpha, c.oneBitAlpha ? 0 : 3);
        // Keeps the division below from dividing by zero, and fails a frame in which the avatar is
        // not visible at all.
        ASSERT_GT(colourSamples, 0);
        EXPECT_LE(static_cast<double>(colourError) / colourSamples, c.meanColourError);
    }
}

// The name of each case becomes part of the test's name, so it must be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Formats, StickerFormat,
                         ::testing::Values(FormatCase{"LosslessWebP", "webp", {}, "wave_.webp", true, false, 0},
                                           FormatCase{"LossyWebP", "webp", 75, "wave_.webp", false, false, 12},
                                           FormatCase{"Apng", "apng", {}, "wave_.png", true, false, 0},
                                           FormatCase{"Gif", "gif", {}, "wave_.gif", false, true, 3}),
                         [](const auto& info) { return info.param.name; });

// One box for every frame: what all of them cover, with a few pixels to spare.
TEST_F(StickerExportTest, CropCutsEveryFrameToTheBoxAllFramesCover) {
    const std::vector<Image> run = PngRun();
    const PixelBox covered = CoveredByAll(run);
    ASSERT_FALSE(covered.Empty());
    // The exporter has to leave the same 4 spare pixels, so a change to its border must be matched
    // here.
    const PixelBox box = covered.Grown(4, Size, Size);
    // If the box took up most of the render, cropping would change little and the comparisons
    // below would prove little; the limit is 4608 of 9216 pixels.
    ASSERT_LT(box.width * box.height, Size * Size / 2) << "the avatar should cover little of the render";

    Export([](Property& entry) {
        entry.format = "apng";
        entry.crop = true;
    });
    const DecodedAnimation animation = DecodeApng(Written("wave_.png"));
    EXPECT_EQ(animation.width, box.width);
    EXPECT_EQ(animation.height, box.height);
    ASSERT_EQ(animation.frames.size(), run.size());
    for (std::size_t i = 0; i < run.size(); ++i)
        EXPECT_TRUE(animation.frames[i].rgba == Lumek::Crop(run[i], box).rgba) << "frame " << i + 1;
    // Left in place, this file would make the count after the next run 26 instead of 25.
    std::filesystem::remove(frames->File("wave_.png"));

    // Cropped PNG frames keep their names.
    Export([](Property& entry) { entry.crop = true; });
    ASSERT_EQ(frames->FileNames().size(), run.size());
    // File numbers start at 1, so wave_001.png is the counterpart of run[0].
    const Image first = ReadPngWithLibpng(Lumek::Files::ReadAllBytes(frames->File("wave_001.png")));
    EXPECT_TRUE(first.rgba == Lumek::Crop(run[0], box).rgba);
}

// The colour shows wherever the avatar does not cover; the avatar itself is unchanged.
TEST_F(StickerExportTest, BackgroundShowsThroughEverythingTheAvatarLeavesUncovered) {
    const std::vector<Image> run = PngRun();
    Export([](Property& entry) { entry.background = "#FFE4B5"; });
    ASSERT_EQ(frames->FileNames().size(), run.size());
    const Image first = ReadPngWithLibpng(Lumek::Files::ReadAllBytes(frames->File("wave_001.png")));
    // Counts the soft edge pixels, the only ones that exercise blending; the check after the loop
    // makes sure there were some.
    int partial = 0;
    for (std::size_t p = 0; p < first.rgba.size(); p += 4) {
        const std::uint8_t* was = &run[0].rgba[p];
        const std::uint8_t* now = &first.rgba[p];
        ASSERT_EQ(now[3], 255) << "an opaque background leaves no transparency";
        if (was[3] == 0) EXPECT_TRUE(now[0] == 0xFF && now[1] == 0xE4 && now[2] == 0xB5) << "pixel " << p / 4;
        if (was[3] == 255) EXPECT_TRUE(std::equal(was, was + 3, now)) << "pixel " << p / 4;
        // A blend cannot be brighter than the brighter of its two sources, give or take 1 for
        // rounding: a blue of 64 over the background's 181 may reach 182 at most.
        if (was[3] > 0 && was[3] < 255) {
            ++partial;
            // Between the avatar's colour and the background's.
            for (int ch = 0; ch < 3; ++ch)
                EXPECT_LE(now[ch], std::max<int>(was[ch], std::array<int, 3>{0xFF, 0xE4, 0xB5}[ch]) + 1);
        }
    }
    EXPECT_GT(partial, 0);
}

// The cropped avatar scaled to fit inside the margin, centred, with the
// sticker's exact size.
TEST_F(StickerExportTest, CanvasCentresTheScaledAvatarInsideItsMargin) {
    // The margin applies on both sides, which leaves 160 - 2 * 16 = 128 pixels for the avatar in
    // each direction.
    constexpr int CanvasSize = 160, Margin = 16;
    Export([](Property& entry) {
        entry.format = "webp";
        entry.canvas = std::make_shared<Property::Canvas>();
        entry.canvas->width = CanvasSize;
        entry.canvas->height = CanvasSize;
        entry.canvas->margin = Margin;
    });
    const DecodedAnimation animation = DecodeWebPAnimation(Written("wave_.webp"));
    EXPECT_EQ(animation.width, CanvasSize);
    EXPECT_EQ(animation.height, CanvasSize);
    // Measured over all frames together, because the avatar is placed once for the whole clip and
    // a single frame may reach less far.
    const PixelBox avatar = CoveredByAll(animation.frames);
    ASSERT_FALSE(avatar.Empty());
    EXPECT_GE(avatar.x, Margin);
    EXPECT_GE(avatar.y, Margin);
    EXPECT_LE(avatar.x + avatar.width, CanvasSize - Margin);
    EXPECT_LE(avatar.y + avatar.height, CanvasSize - Margin);
    // Enlarged until its taller side nearly fills the room inside the
    // margin (the crop's spare pixels, scaled, stay transparent).
    EXPECT_GE(avatar.height, CanvasSize - 2 * Margin - 24);
    // Compares the gap on the left with the gap on the right. With x = 40 and a width of 81 the
    // right gap is 39, a difference of 1, which an odd remainder makes unavoidable.
    EXPECT_LE(std::abs(avatar.x - (CanvasSize - avatar.x - avatar.width)), 2) << "not centred across";
    EXPECT_LE(std::abs(avatar.y - (CanvasSize - avatar.y - avatar.height)), 2) << "not centred down";
}

// The animated file is written once the run's last frame is in; a file that
// cannot be written fails the run as a frame file would, and the exporter
// takes the next request.
TEST_F(StickerExportTest, AnAnimationThatCannotBeWrittenFailsTheRun) {
    const std::string missing = (frames->Path() / "no-such-folder").string();
    const std::string answer = Export([](Property& entry) { entry.format = "gif"; }, missing);
    // rfind with position 0 tests for a prefix, so whatever follows the path in the message is
    // left open.
    EXPECT_EQ(error.rfind("ExportAvatar: Cannot create " + missing + "/wave_.gif", 0), 0u) << error;
    // A failed run still delivers an answer after its error, and it equals a default-constructed
    // result.
    EXPECT_EQ(answer, Lumek::Json::ToJson(Model::Export::ExportResult()));
    EXPECT_FALSE(exporter->Processing());

    error.clear();
    Export([](Property& entry) { entry.format = "gif"; });
    EXPECT_TRUE(error.empty()) << error;
    EXPECT_EQ(frames->FileNames(), std::vector<std::string>{"wave_.gif"});
}

// A crop keeps every frame until the last: a long clip at a large size is
// refused at the start rather than holding gigabytes.
TEST_F(StickerExportTest, CropOfTooManyPixelsIsRefusedAtTheStart) {
    // 304 frames of 1,000,000 pixels make 304,000,000, above the limit of 268,435,456; at four
    // bytes a pixel that limit is already 1 GiB.
    auto config = Request(33, {{"long", "long_", 1000, 1000}});
    config->properties[0]->crop = true;
    try {
        // The refusal arrives as an exception from the call itself, not through the error
        // callback, so both callbacks can be empty.
        exporter->Export(config, [](const auto&) {}, [](const auto&) {});
        FAIL() << "the export started";
    } catch (const Lumek::ArgumentException& failure) {
        EXPECT_EQ(std::string(failure.what()), "Export: entry 0 (long_) would keep 304 frames of 1000x1000 until its "
                                               "last one to crop them; at most 268435456 pixels are kept");
    }
    EXPECT_FALSE(exporter->Processing());
    player->Frame(0.0f);
    EXPECT_EQ(RootsNamed("container:"), 0);
    // Without the crop the same entry streams its frames and starts.
    config->properties[0]->crop = false;
    config->properties[0]->format = "webp";
    // Only the start matters here; no player frame follows to carry the long run further.
    EXPECT_NO_THROW(exporter->Export(config, [](const auto&) {}, [](const auto&) {}));
}

struct RejectedCase {
    std::string name;
    // Spoils one setting of a request that is otherwise the one the passing tests use, so the
    // refusal can only come from that setting.
    std::function<void(Property&)> shape;
    std::string message;
};

class StickerRejects : public StickerExportTest, public ::testing::WithParamInterface<RejectedCase> {};

TEST_P(StickerRejects, BadOutputSettingsFailTheStartBeforeAnythingIsBuilt) {
    const RejectedCase& c = GetParam();
    auto config = Request(FrameMs, {{"wave", "wave_", Size, Size}});
    c.shape(*config->properties[0]);
    try {
        exporter->Export(config, [](const auto&) {}, [](const auto&) {});
        FAIL() << "the export started";
    } catch (const Lumek::ArgumentException& failure) {
        EXPECT_EQ(std::string(failure.what()), c.message);
    }
    EXPECT_FALSE(exporter->Processing());
    EXPECT_EQ(RootsNamed("container:"), 0);
}

// Takes the numbers as they are, without checks, so that impossible canvases can reach the
// exporter.
std::shared_ptr<Property::Canvas> CanvasOf(int width, int height, int margin) {
    auto canvas = std::make_shared<Property::Canvas>();
    canvas->width = width, canvas->height = height, canvas->margin = margin;
    return canvas;
}

// The values sit next to the rules they break: 101 and -1 lie just outside the quality range, 50
// is in range and fails for its format alone, and a height of 64 with a margin of 32 leaves 64 - 2
// * 32 = 0 rows although the width still has room.
INSTANTIATE_TEST_SUITE_P(
    Values, StickerRejects,
    ::testing::Values(
        RejectedCase{"UnknownFormat", [](Property& e) { e.format = "tiff"; },
                     "Export: entry 0 (wave_) asks for format \"tiff\"; the formats are png, webp, apng and gif"},
        RejectedCase{"FormatInCapitals", [](Property& e) { e.format = "WEBP"; },
                     "Export: entry 0 (wave_) asks for format \"WEBP\"; the formats are png, webp, apng and gif"},
        RejectedCase{"QualityAbove100", [](Property& e) { e.format = "webp", e.quality = 101; },
                     "Export: entry 0 (wave_) asks for quality 101; quality must be 0 to 100"},
        RejectedCase{"NegativeQuality", [](Property& e) { e.format = "webp", e.quality = -1; },
                     "Export: entry 0 (wave_) asks for quality -1; quality must be 0 to 100"},
        RejectedCase{"QualityForGif", [](Property& e) { e.format = "gif", e.quality = 50; },
                     "Export: entry 0 (wave_) asks for quality 50; a quality applies to format webp only"},
        RejectedCase{"ColourName", [](Property& e) { e.background = "white"; },
                     "Export: entry 0 (wave_) asks for background \"white\"; a colour is #RRGGBB or #RRGGBBAA"},
        RejectedCase{"ShortColour", [](Property& e) { e.background = "#FFF"; },
                     "Export: entry 0 (wave_) asks for background \"#FFF\"; a colour is #RRGGBB or #RRGGBBAA"},
        RejectedCase{"MarginFillsTheCanvas", [](Property& e) { e.canvas = CanvasOf(512, 64, 32); },
                     "Export: entry 0 (wave_) asks for a 512x64 canvas with margin 32; width and height must each "
                     "be 1 to 8192 and leave room inside the margin"},
        RejectedCase{"EmptyCanvas", [](Property& e) { e.canvas = CanvasOf(0, 512, 0); },
                     "Export: entry 0 (wave_) asks for a 0x512 canvas with margin 0; width and height must each "
                     "be 1 to 8192 and leave room inside the margin"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace LumekAvatar::Testing

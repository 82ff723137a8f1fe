// Initiation through the host: what the screen shows, the skin and face, the
// cameras, failures and pauses. Pixels are read from the screen, where the
// preview square of the 1000x1000 screen spans (70, 30) to (930, 890).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>

#include "ModuleFixture.h"
#include "PreviewFixture.h"
#include "avatar/Avatar.h"
#include "engine/assets/BuiltinResources.h"
#include "engine/image/PngEncoder.h"
#include "engine/platform/Files.h"

namespace LumekAvatar::Testing {
namespace {

// Right and top are exclusive: the last column of the square is 929 and the last row 889.
constexpr int SquareLeft = 70, SquareBottom = 30, SquareRight = 930, SquareTop = 890;

// A margin narrows this test and widens the one for outside, so points near an edge belong to
// neither. With margin 2, x = 69 is not inside, which starts at 72, and not outside, which ends at
// 67.
bool InSquare(int x, int y, int margin) {
    return x >= SquareLeft + margin && x < SquareRight - margin && y >= SquareBottom + margin &&
           y < SquareTop - margin;
}
bool OutsideSquare(int x, int y, int margin) {
    return x < SquareLeft - margin || x >= SquareRight + margin || y < SquareBottom - margin ||
           y >= SquareTop + margin;
}

// Hue in degrees, 0 to 360.
float Hue(const Rgba& p) {
    const float r = p.r / 255.0f, g = p.g / 255.0f, b = p.b / 255.0f;
    const float high = std::max({r, g, b}), low = std::min({r, g, b});
    // A grey has no hue and would divide by zero below, so it counts as 0.
    if (high - low < 1e-6f) return 0;
    // The strongest channel picks the sector. For #E0D0C7 (224, 208, 199) red is highest: (208 -
    // 199) / (224 - 199) = 0.36, times 60 gives 21.6 degrees.
    float h = high == r ? (g - b) / (high - low) : high == g ? 2 + (b - r) / (high - low) : 4 + (r - g) / (high - low);
    h *= 60;
    // Red highest with more blue than green gives a negative angle: (255, 0, 128) comes to about
    // -30 and becomes 330.
    return h < 0 ? h + 360 : h;
}
Rgba Hex(const char* text) {
    // Skips the leading '#', so #6C5848 gives 108, 88, 72. Alpha is set to opaque.
    const unsigned value = std::stoul(text + 1, nullptr, 16);
    return {int(value >> 16 & 255), int(value >> 8 & 255), int(value & 255), 255};
}

struct Box {
    // The limits start inside out, so the first point sets all four. Right and top are the last
    // pixels found, inclusive. An empty box keeps these start values, so look at `count` before
    // using the limits.
    int left = 1 << 30, bottom = 1 << 30, right = -1, top = -1, count = 0;
    void Add(int x, int y) {
        left = std::min(left, x), right = std::max(right, x), bottom = std::min(bottom, y), top = std::max(top, y);
        ++count;
    }
};

// The pixels of the square that differ from the card behind the avatar (the
// colour at the square's lower left corner).
Box AvatarPixels(const Lumek::Image& screen) {
    const Rgba card = AtScreenPoint(screen, SquareLeft + 3, SquareBottom + 3);
    Box box;
    // Leaves out a rim of 2 pixels, where the square's edge may blend with the backdrop.
    for (int y = SquareBottom + 2; y < SquareTop - 2; ++y)
        for (int x = SquareLeft + 2; x < SquareRight - 2; ++x)
            if (!Near(AtScreenPoint(screen, x, y), card, 6)) box.Add(x, y);
    return box;
}

// Screen points where two pictures differ.
std::vector<std::pair<int, int>> Differences(const Lumek::Image& a, const Lumek::Image& b, int tolerance) {
    std::vector<std::pair<int, int>> found;
    // Walks the size of `a`, so `b` must be at least as large. With tolerance 0 a change of one
    // level in a single channel counts, alpha included.
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (!Near(AtScreenPoint(a, x, y), AtScreenPoint(b, x, y), tolerance)) found.emplace_back(x, y);
    return found;
}

// The most frequent colour among `points` of a picture.
Rgba ModalColour(const Lumek::Image& picture, const std::vector<std::pair<int, int>>& points) {
    std::map<std::tuple<int, int, int>, int> counts;
    for (auto [x, y] : points) {
        const Rgba p = AtScreenPoint(picture, x, y);
        ++counts[{p.r, p.g, p.b}];
    }
    // `points` must not be empty, or there is no entry to read; callers assert the number of
    // points first. On a tie the lowest colour in map order wins.
    auto best = std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; });
    return {std::get<0>(best->first), std::get<1>(best->first), std::get<2>(best->first), 255};
}

class PreviewInitiationTest : public ModuleTest {};

TEST_F(PreviewInitiationTest, AvatarStandsInTheCentredSquareOverTheBackdrop) {
    Initiate(SampleDocument());
    ASSERT_TRUE(FramesUntil("onInitiated"));
    const Lumek::Image screen = Screen();
    SaveForInspection(screen, "initiated-1000x1000");

    const Box avatar = AvatarPixels(screen);
    // One fiftieth of the square is 14,792 pixels.
    ASSERT_GT(avatar.count, 860 * 860 / 50) << "the avatar covers a good part of the square";
    EXPECT_TRUE(InSquare(avatar.left, avatar.bottom, 2) && InSquare(avatar.right, avatar.top, 2));
    // The middle of the figure may be up to 86 pixels from x = 500.
    EXPECT_NEAR((avatar.left + avatar.right) / 2.0, (SquareLeft + SquareRight) / 2.0, 860 * 0.1)
        << "standing in the middle";
    EXPECT_GT(avatar.top - avatar.bottom, 860 / 2) << "the whole body, framed";

    // Outside the square only the dark backdrop shows, opaque.
    int outside = 0;
    for (int y = 0; y < 1000; y += 3)
        for (int x = 0; x < 1000; x += 3) {
            if (!OutsideSquare(x, y, 2)) continue;
            const Rgba p = AtScreenPoint(screen, x, y);
            // Stops at the first bad point; an EXPECT here could report thousands.
            ASSERT_TRUE(std::max({p.r, p.g, p.b}) <= 90 && p.a == 255) << x << ", " << y << ": " << p;
            ++outside;
        }
    // Shows that the loop really looked: a step of 3 leaves 28,612 points outside the square and
    // its margin.
    EXPECT_GT(outside, 10000);
}

// Takes three pictures that each differ from the one before by a single command. The first pair
// shows where the skin is, the second where the shirt is, and the shirt's area is then looked up
// in the first pair.
TEST_F(PreviewInitiationTest, SkinColourChangesTheSkinAndLeavesOtherShadersAlone) {
    auto document = SampleDocument();
    document["defaultAccessories"] = nlohmann::json::array();  // so that taking the shirt off leaves none
    Initiate(document);
    ASSERT_TRUE(FramesUntil("onInitiated"));
    Command("Pause");  // the idle animation holds still between the pictures
    Frames(1);
    const Lumek::Image skin3 = Screen();
    Command("SetSkinColor", "18");
    // Each command needs a frame before the capture, since the screen keeps the old picture until
    // something draws.
    Frames(1);
    const Lumek::Image skin18 = Screen();
    SaveForInspection(skin18, "skin-18");
    Command("UnsetAvatarAccessory", "shirt_tee");
    Frames(1);
    const Lumek::Image noShirt = Screen();

    const auto skin = Differences(skin3, skin18, 3);
    ASSERT_GT(skin.size(), 2000u);
    // The expected hues are about 21.6 and 26.7 degrees. They lie close together, so for skin 18
    // the colour itself is compared as well.
    EXPECT_NEAR(Hue(ModalColour(skin3, skin)), Hue(Hex("#E0D0C7")), 4);
    EXPECT_NEAR(Hue(ModalColour(skin18, skin)), Hue(Hex("#6C5848")), 4);
    EXPECT_TRUE(Near(ModalColour(skin18, skin), Hex("#6C5848"), 3)) << ModalColour(skin18, skin);

    // The shirt (drawn with another shader) is where taking it off changes the
    // picture; two pixels away from its edges the skin change left it as it was.
    const auto shirt = Differences(skin18, noShirt, 3);
    ASSERT_GT(shirt.size(), 2000u);
    int inner = 0;
    for (auto [x, y] : shirt) {
        bool surrounded = true;
        // A pixel counts as inner only if the whole 5x5 block around it changed with the shirt. At
        // the shirt's edge a pixel can mix in the skin beside it and would change with the skin
        // colour too.
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                surrounded &= !Near(AtScreenPoint(skin18, x + dx, y + dy), AtScreenPoint(noShirt, x + dx, y + dy), 3);
        if (!surrounded) continue;
        ++inner;
        EXPECT_TRUE(Near(AtScreenPoint(skin3, x, y), AtScreenPoint(skin18, x, y), 3)) << x << ", " << y;
    }
    // Without inner pixels the loop above would have compared nothing and still passed.
    EXPECT_GT(inner, 1000);
}

TEST_F(PreviewInitiationTest, FacePictureShowsOnTheFace) {
    // A face picture of one colour that nothing else in the scene has.
    Lumek::Image magenta{16, 16, {}};
    for (int i = 0; i < 16 * 16; ++i) magenta.rgba.insert(magenta.rgba.end(), {255, 0, 255, 255});
    // The sample folder is shared by the tests of this program, so the picture gets a name of its
    // own and leaves the sample faces as they are.
    const std::string face = SampleDir() + "/magenta-face.png";
    Lumek::Files::WriteAllBytesAtomic(face, Lumek::PngEncoder().Encode(magenta));

    auto document = SampleDocument();
    document["face"] = face;
    Initiate(document);
    ASSERT_TRUE(FramesUntil("onInitiated"));
    const Lumek::Image screen = Screen();
    SaveForInspection(screen, "magenta-face");

    Box faceBox;
    for (int y = 0; y < 1000; ++y)
        for (int x = 0; x < 1000; ++x)
            if (Near(AtScreenPoint(screen, x, y), {255, 0, 255, 255}, 8)) faceBox.Add(x, y);
    const Box avatar = AvatarPixels(screen);
    // Must stop the test when no magenta was found: an empty box has its bottom at 1 << 30 and
    // would pass the height check that follows.
    ASSERT_GT(faceBox.count, 300);
    // In the top part of the figure, across its middle.
    EXPECT_GT(faceBox.bottom, avatar.bottom + (avatar.top - avatar.bottom) * 3 / 4);
    // Compares the two horizontal centres, so the figure need not stand exactly in the middle of
    // the screen.
    EXPECT_NEAR((faceBox.left + faceBox.right) / 2.0, (avatar.left + avatar.right) / 2.0, 40);
}

TEST_F(PreviewInitiationTest, DisableRenderingStopsBothCamerasUntilTheNextCompletedInitiation) {
    Initiate(SampleDocument());
    ASSERT_TRUE(FramesUntil("onInitiated"));
    const Lumek::Image before = Screen();

    Command("DisableRendering");
    EXPECT_FALSE(Preview().mainCamera->enabled);
    EXPECT_FALSE(Preview().screenCamera->enabled);
    // This would change the picture if a camera still drew, so the unchanged screen below proves
    // more than that the avatar held still.
    Command("SetSkinColor", "18");
    Frames(3);
    EXPECT_TRUE(Differences(before, Screen(), 0).empty()) << "nothing drew";

    auto failing = SampleDocument();
    failing["animation"] = "no_such_animation";
    Initiate(failing);
    // The count is a total: the first initiation gave 1, so 2 would mean that the failing one
    // answered.
    EXPECT_FALSE(FramesUntil("onInitiated", 2, 60));
    EXPECT_FALSE(Preview().mainCamera->enabled || Preview().screenCamera->enabled) << "a failed one does not count";

    Initiate(SampleDocument());
    // Still 2, because the failed initiation added no call.
    ASSERT_TRUE(FramesUntil("onInitiated", 2));
    EXPECT_TRUE(Preview().mainCamera->enabled && Preview().screenCamera->enabled);
    EXPECT_GT(Differences(before, Screen(), 3).size(), 1000u) << "drawing again";
}

// One member of the sample document to change or drop, and the text by which the log must show
// that this change caused the failure.
struct FailingDocument {
    const char* name;
    const char* member;
    nlohmann::json value;  // null: the member is left out
    const char* logged;    // part of the exception report
};
void PrintTo(const FailingDocument& c, std::ostream* out) { *out << c.name; }

class FailingInitiationTest : public ModuleTest, public ::testing::WithParamInterface<FailingDocument> {};

TEST_P(FailingInitiationTest, SendsNoAnswer) {
    auto document = SampleDocument();
    // A null value stands for leaving the member out, so these cases cannot test a member that is
    // present but null.
    if (GetParam().value.is_null()) {
        document.erase(GetParam().member);
    } else {
        document[GetParam().member] = GetParam().value;
    }
    Initiate(document);
    // A fixed number of frames, since there is no answer to wait for.
    Frames(60);
    EXPECT_EQ(Calls("onInitiated"), 0);
    EXPECT_EQ(Calls("onErrorMessage"), 0);
    EXPECT_TRUE(log->Contains(Lumek::LogType::Exception, GetParam().logged));
    EXPECT_TRUE(Preview().avatar) << "the steps before the failure keep their effect";
    // The stage starts with both cameras off, and an initiation that does not finish must not
    // switch them on.
    EXPECT_FALSE(Preview().mainCamera->enabled || Preview().screenCamera->enabled);
}

// Each case spoils one member of a document that otherwise works, at different steps of the
// initiation. UnloadableDefault puts a good accessory before the bad one, so the failure comes
// from the second entry.
INSTANTIATE_TEST_SUITE_P(
    Documents, FailingInitiationTest,
    ::testing::Values(FailingDocument{"MissingAnimation", "animation", "no_such_animation", "no_such_animation"},
                      FailingDocument{"NoAnimation", "animation", nullptr, ".assetbundle"},
                      FailingDocument{"MissingFace", "face", "/nonexistent/face.png", "/nonexistent/face.png"},
                      FailingDocument{"UnloadableDefault", "defaultAccessories", {"hair_short", "no_such_hat"},
                                      "no_such_hat"},
                      FailingDocument{"SkinOutsideThePalette", "skin", "21", "outside the palette"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PreviewInitiationTest, PauseRightAfterInitiateHoldsTheAnswerUntilResume) {
    Initiate(SampleDocument());
    Command("Pause");
    // As many frames as FramesUntil allows by default, so a missing answer is due to the pause and
    // not to too little time.
    Frames(120);
    EXPECT_EQ(Calls("onInitiated"), 0);
    EXPECT_TRUE(Preview().avatar) << "composing ran at the end of the first frame";
    Command("Resume");
    EXPECT_TRUE(FramesUntil("onInitiated", 1, 10));
}

TEST_F(PreviewInitiationTest, RepeatedInitiationsReuseTheContainerAndTheAvatar) {
    Initiate(SampleDocument());
    ASSERT_TRUE(FramesUntil("onInitiated"));
    AvatarPreview& preview = Preview();
    // Kept only to compare identity later: the same address means that the avatar was reused and
    // not made again.
    Avatar* first = preview.avatar.Get();
    EXPECT_EQ(preview.avatar->CurrentAccessoryIds(),
              (std::vector<std::string>{"hair_short", "shirt_tee", "glasses_round"}));

    auto second = SampleDocument();
    second["currentAccessories"] = {"hair_bun"};
    Initiate(second);
    // Sent before any frame runs, so both initiations are under way together.
    Initiate(second);  // a second routine runs beside the first
    // One answer from the first initiation and one from each of the two that overlap.
    ASSERT_TRUE(FramesUntil("onInitiated", 3));

    EXPECT_EQ(preview.avatar.Get(), first);
    int containers = 0;
    // The comparison adds 1 for each root of that name, so a second container would show as 2.
    for (const auto& root : host->GetPlayer().GetScene().Roots()) containers += root->Name() == "Preview Avatar";
    EXPECT_EQ(containers, 1);
    EXPECT_EQ(preview.container->GetTransform().childCount(), 1) << "one skeleton";
    // Both routines ask for the same hair, yet it must be listed once.
    EXPECT_EQ(preview.avatar->CurrentAccessoryIds(), std::vector<std::string>{"hair_bun"})
        << "the first one's accessories came off";
}

// The container is stored before its skeleton is attached: an initiation
// whose skeleton cannot be loaded leaves that container, and the next ones
// use it (without a skeleton they end at the animation) instead of making
// one more each.
TEST_F(PreviewInitiationTest, AMissingSkeletonLeavesOneContainerHoweverOftenInitiateComes) {
    // Replaces the directory that SetUp chose, after the host was made but before the first
    // initiation looks for the skeleton. The next test's SetUp sets it again.
    Lumek::BuiltinResources::SetDirectory(SampleDir() + "/no-builtin-here");
    for (int i = 0; i < 3; ++i) {
        Initiate(SampleDocument());
        // Lets each attempt run into its failure before the next one starts, so this covers
        // initiations in sequence and not overlapping ones.
        Frames(10);
    }
    EXPECT_EQ(Calls("onInitiated"), 0);
    // The two messages come from different attempts: the first fails on loading the skeleton, a
    // later one finds the stored container and gets as far as the animation.
    EXPECT_TRUE(log->Contains(Lumek::LogType::Exception, "The built-in resource prefab/bone is missing"));
    EXPECT_TRUE(log->Contains(Lumek::LogType::Exception, "has no animation player"));
    int containers = 0;
    for (const auto& root : host->GetPlayer().GetScene().Roots()) containers += root->Name() == "Preview Avatar";
    EXPECT_EQ(containers, 1);
    // Stops here if the container is gone, as the next line reads its name through the reference.
    ASSERT_TRUE(Preview().container);
    EXPECT_EQ(Preview().container->Name(), "Preview Avatar");
}

}  // namespace
}  // namespace LumekAvatar::Testing

/*
 * Checks Texture2D first as plain pixels in memory, then as something a camera draws and reads
 * back. The rendering tests follow one path: a camera draws a quad into its targetTexture,
 * SetActive makes that target the source, and ReadPixels copies a rectangle of it into a
 * Texture2D. ReadPixels counts rows from the bottom, while Pixels() lists them from the top, so
 * the expected positions are flipped between the two. The later tests count samples and GPU
 * objects on the player's device, and the last one brings its own players instead of using the
 * fixture.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "RenderFixture.h"
#include "engine/core/Log.h"
#include "engine/core/LogSink.h"
#include "engine/image/ImageDecoder.h"
#include "engine/image/PngEncoder.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/gl/GlContext.h"
#include "engine/render/gl/GlError.h"

namespace Lumek::Testing {
namespace {

using TextureTest = RenderTest;

std::vector<std::uint8_t> Png(const Image& picture) { return PngEncoder().Encode(picture); }

TEST(Texture2DLoadImage, BytesThatAreNoPictureKeepThePlaceholder) {
    // 3 x 3 texels of 4 bytes make the 36 bytes. The picture is encoded whole and then cut in
    // half, so it still begins like a real PNG and the failure comes only after the signature has
    // matched.
    std::vector<std::uint8_t> truncatedPng = Png(Image{3, 3, std::vector<std::uint8_t>(36, 7)});
    truncatedPng.resize(truncatedPng.size() / 2);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    const Case cases[] = {
        {"empty", {}},
        {"text", {'n', 'o', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'}},
        {"png signature only", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'}},
        {"truncated png", truncatedPng},
        {"jpeg start only", {0xff, 0xd8, 0xff, 0xe0, 0x00, 0x10, 'J', 'F', 'I', 'F'}},
    };
    for (const Case& c : cases) {
        Texture2D texture(2, 2);
        EXPECT_FALSE(texture.LoadImage(c.bytes)) << c.name;
        EXPECT_EQ(texture.width(), 2) << c.name;
        EXPECT_EQ(texture.height(), 2) << c.name;
        // A new texture is opaque white, 2 x 2 x 4 = 16 bytes of 255, and a failed load must leave
        // both size and pixels that way. Each case gets its own texture, so none can pass on what
        // another left behind.
        EXPECT_EQ(texture.Pixels().rgba, std::vector<std::uint8_t>(16, 255)) << c.name;
    }
}

TEST(Texture2DLoadImage, APictureReplacesSizeAndPixels) {
    Image picture{3, 2, {}};
    // Red runs 0, 40, 80 up to 200, so all six texels differ and a swapped row or column would
    // show. Alpha 200 would show a loader that drops alpha or multiplies it into the colour.
    for (int i = 0; i < 6; ++i) picture.rgba.insert(picture.rgba.end(), {std::uint8_t(i * 40), 1, 2, 200});
    Texture2D texture(2, 2);
    ASSERT_TRUE(texture.LoadImage(Png(picture)));
    EXPECT_EQ(texture.width(), 3);
    EXPECT_EQ(texture.height(), 2);
    EXPECT_EQ(texture.Pixels().rgba, picture.rgba);
}

TEST(Texture2DPixels, SizesOutsideThePictureLimitsAreRefused) {
    EXPECT_THROW(Texture2D(0, 4), ArgumentException);
    EXPECT_THROW(Texture2D(4, -1), ArgumentException);
    // 20000 x 1 has fewer texels than a 256 x 256 picture, so it is the length of the side that is
    // refused and not the area.
    EXPECT_THROW(Texture2D(20000, 1), ArgumentException);
    Texture2D texture(2, 2);
    // 2 x 2 texels need 16 bytes and this picture has 15. The refusal must come before anything is
    // stored, which the size check after it confirms.
    EXPECT_THROW(texture.SetPixels(Image{2, 2, std::vector<std::uint8_t>(15)}), ArgumentException);
    EXPECT_EQ(texture.Pixels().rgba.size(), 16u);
}

TEST_F(TextureTest, ReadPixelsThenEncodeToPngRoundTrips) {
    Camera& camera = MakeCamera("Camera", {0, 0, 0}, 48, 32);
    // These fractions land on whole bytes: 0.2, 0.4, 0.6 and 0.8 times 255 are 51, 102, 153 and
    // 204. The corner pixel can therefore be compared exactly, alpha included.
    camera.backgroundColor = glm::vec4(0.2f, 0.4f, 0.6f, 0.8f);
    auto material = ColourMaterial(glm::vec4(1));
    material->mainTexture = TwoBandTexture(4, 4, Red, Green);
    MakeQuad("Quad", {-1, -1}, {1, 1}, 4, material);
    camera.Render();

    RenderTexture::SetActive(camera.targetTexture.get());
    Texture2D texture(48, 32);
    texture.ReadPixels(0, 0, 48, 32, 0, 0);
    texture.Apply();
    EXPECT_EQ(At(texture.Pixels(), 0, 0), (Rgba{51, 102, 153, 204}));
    // The view is 32 rows high with its middle at 16, so row 11 falls in the upper, red band and
    // row 20 in the lower, green one. A copy left upside down would swap them.
    EXPECT_EQ(At(texture.Pixels(), 24, 11), ToRgba(Red));
    EXPECT_EQ(At(texture.Pixels(), 24, 20), ToRgba(Green));

    // PNG is lossless, so both ways back, DecodeImage and LoadImage, must give the same bytes,
    // including the background's alpha of 204.
    const std::vector<std::uint8_t> png = texture.EncodeToPNG();
    const Image decoded = DecodeImage(png);
    EXPECT_EQ(decoded.width, 48);
    EXPECT_EQ(decoded.height, 32);
    EXPECT_EQ(decoded.rgba, texture.Pixels().rgba);

    Texture2D loaded(2, 2);
    ASSERT_TRUE(loaded.LoadImage(png));
    EXPECT_EQ(loaded.Pixels().rgba, texture.Pixels().rgba);
}

// Rectangles count from the bottom-left corner of both pictures.
TEST_F(TextureTest, ReadPixelsCopiesARectangleFromTheBottomLeft) {
    Camera& camera = MakeCamera("Camera", {0, 0, 0}, 8, 8);
    auto material = ColourMaterial(glm::vec4(1));
    material->mainTexture = TwoBandTexture(64, 64, Red, Blue);
    MakeQuad("Quad", {-0.6f, -0.6f}, {0.6f, 0.6f}, 1, material);  // just fills the view: red top, blue bottom
    camera.Render();
    RenderTexture::SetActive(camera.targetTexture.get());

    Texture2D texture(4, 4);
    // The bottom two rows of the target's left half land in the top rows.
    texture.ReadPixels(0, 0, 4, 2, 0, 2);
    // Destination row 2 from the bottom of a texture 4 high means rows 0 and 1 in Pixels(). Row 2
    // there was not written and keeps the white of a new texture.
    EXPECT_EQ(At(texture.Pixels(), 1, 0), ToRgba(Blue));
    EXPECT_EQ(At(texture.Pixels(), 1, 1), ToRgba(Blue));
    EXPECT_EQ(At(texture.Pixels(), 1, 2), (Rgba{255, 255, 255, 255}));
    texture.ReadPixels(4, 6, 2, 2, 2, 0);  // top rows of the target, bottom right here
    // Destination 2, 0 with size 2 x 2 covers columns 2 and 3 of the last two rows in Pixels().
    // Column 1 beside it must stay white.
    EXPECT_EQ(At(texture.Pixels(), 3, 3), ToRgba(Red));
    EXPECT_EQ(At(texture.Pixels(), 1, 3), (Rgba{255, 255, 255, 255}));

    struct Case {
        int x, y, width, height, destX, destY;
    };
    // Each rectangle leaves one of the two pictures or has a negative side. For example 7 + 2 = 9
    // passes the target's 8 columns, and 3 + 2 = 5 passes the texture's 4.
    for (const Case& c : {Case{0, 0, 9, 1, 0, 0}, Case{7, 0, 2, 1, 0, 0}, Case{0, 0, 2, 2, 3, 0}, Case{-1, 0, 1, 1, 0, 0},
                          Case{0, 0, 1, 1, 0, -1}, Case{0, 0, -1, 1, 0, 0}}) {
        EXPECT_THROW(texture.ReadPixels(c.x, c.y, c.width, c.height, c.destX, c.destY), ArgumentException)
            << c.x << "," << c.y << " " << c.width << "x" << c.height << " to " << c.destX << "," << c.destY;
    }

    RenderTexture::SetActive(nullptr);
    // With no active target the arguments are fine but the state is not, hence a different
    // exception type.
    EXPECT_THROW(texture.ReadPixels(0, 0, 1, 1, 0, 0), InvalidOperationException);
}

TEST_F(TextureTest, ActiveRenderTextureReadsAbsentOnceDestroyed) {
    auto target = std::make_shared<RenderTexture>(4, 4, 24);
    RenderTexture::SetActive(target.get());
    EXPECT_EQ(RenderTexture::active(), target.get());
    // `target` still holds the object here, so active() has to notice the destruction itself and
    // not the end of the last reference.
    EngineObject::DestroyImmediate(target);
    EXPECT_EQ(RenderTexture::active(), nullptr);
    // No shared_ptr owns a target on the stack, and SetActive refuses such a one.
    RenderTexture onStack(4, 4, 24);
    EXPECT_THROW(RenderTexture::SetActive(&onStack), ArgumentException);
}

TEST_F(TextureTest, SamplesClampToTheDeviceAndTheClampIsLoggedOnce) {
    auto sink = std::make_shared<CaptureLogSink>();
    Log::AddSink(sink);
    const int offered = RenderSystem::Of(player).Device().Context().MaxSamples();
    Camera& camera = MakeCamera("Camera", {0, 0, 0}, 32, 32);
    // Asks for twice what the device has. antiAliasing() goes on reporting the request, while
    // Samples() reports what is really used.
    camera.targetTexture->SetAntiAliasing(offered * 2);
    MakeQuad("Quad", {-1, -1}, {1, 1}, 3, ColourMaterial(Green));
    const Image picture = RenderAndRead(camera);
    // A second target over the limit, by another factor, is clamped as well but must not add a
    // second log line.
    auto other = std::make_shared<RenderTexture>(8, 8, 24, RenderTextureFormat::ARGB32, offered * 4);
    const int samples = other->Samples();
    // Sinks are registered with Log as a whole and not with this test, so it is taken out again
    // once the last clamp has happened.
    Log::RemoveSink(sink);

    EXPECT_EQ(camera.targetTexture->antiAliasing(), offered * 2);
    EXPECT_LE(camera.targetTexture->Samples(), offered);
    EXPECT_LE(samples, offered);
    EXPECT_EQ(At(picture, 16, 16), ToRgba(Green));
    int clampLines = 0;
    for (const auto& entry : sink->Entries())
        clampLines += entry.type == LogType::Log && entry.message.find("anti-aliasing") != std::string::npos;
    EXPECT_EQ(clampLines, 1);
    EXPECT_THROW(camera.targetTexture->SetAntiAliasing(0), ArgumentException);
}

TEST_F(TextureTest, MultisampledEdgesAreBlended) {
    // A quad edge across pixel centres: with 4 samples some pixels are part covered.
    struct Case {
        int samples;
        bool blended;
    };
    const int offered = RenderSystem::Of(player).Device().Context().MaxSamples();
    if (offered < 4) GTEST_SKIP() << "the device offers " << offered << " samples";
    for (const Case& c : {Case{1, false}, Case{4, true}}) {
        Camera& camera = MakeCamera("Camera", {0, 0, 0}, 32, 32);
        camera.targetTexture->SetAntiAliasing(c.samples);
        camera.backgroundColor = Black;
        auto quad = SceneObject::Create("Quad");
        MeshRenderer& renderer = quad->AddComponent<MeshRenderer>();
        renderer.sharedMesh = QuadMesh({-1, -1}, {1, 1}, 3);
        renderer.SetSharedMaterial(ColourMaterial(glm::vec4(1)));
        // Turned by 20 degrees, the edges cut through pixels at a slant instead of running along
        // their borders.
        quad->GetTransform().SetLocalEulerAngles({0, 0, 20});
        const Image picture = RenderAndRead(camera);
        const int partial = [&] {
            int count = 0;
            for (int y = 0; y < 32; ++y)
                for (int x = 0; x < 32; ++x) count += At(picture, x, y).r > 10 && At(picture, x, y).r < 245;
            return count;
        }();
        EXPECT_EQ(partial > 0, c.blended) << c.samples << " samples, " << partial << " part-covered pixels";
        // Both go before the next case, or its camera would also see this quad.
        EngineObject::DestroyImmediate(camera.GetSceneObject().SharedFromThis());
        EngineObject::DestroyImmediate(quad);
    }
}

TEST_F(TextureTest, DestroyingFreesTheGpuObject) {
    RenderDevice& device = RenderSystem::Of(player).Device();
    Camera& camera = MakeCamera("Camera", {0, 0, 0}, 8, 8);
    auto material = ColourMaterial(glm::vec4(1));
    material->mainTexture = std::make_shared<Texture2D>(2, 2);
    MeshRenderer& quad = MakeQuad("Quad", {-1, -1}, {1, 1}, 3, material);
    camera.Render();
    // Counted after a draw, because only then do the texture, mesh and target all have their GPU
    // objects.
    const std::size_t drawn = device.GpuObjectCount();

    // The array keeps a reference to each object, so a falling count is due to DestroyImmediate
    // and not to a last owner letting go. Each of the three accounts for exactly one GPU object.
    const std::shared_ptr<EngineObject> objects[] = {material->mainTexture, quad.sharedMesh, camera.targetTexture};
    std::size_t expected = drawn;
    for (const auto& object : objects) {
        EngineObject::DestroyImmediate(object);
        EXPECT_EQ(device.GpuObjectCount(), --expected) << typeid(*object).name();
    }
    // Destroyed ones are not drawn and do not come back; the camera falls back to the screen.
    camera.Render();
    EXPECT_EQ(device.GpuObjectCount(), expected + 1);  // the screen's target
}

// A picture may be drawn by several players in turn and outlive them all.
TEST(TextureLifetime, PlayersTakeTurnsWithOnePicture) {
    auto texture = TwoBandTexture(2, 2, Red, Red);
    // The scene is built without naming a player. The object count of the one passed in is what
    // ties the drawing to its device.
    auto drawsRed = [&texture](Player& player) {
        auto object = SceneObject::Create("Camera");
        Camera& camera = object->AddComponent<Camera>();
        camera.targetTexture = std::make_shared<RenderTexture>(8, 8, 24);
        auto quad = SceneObject::Create("Quad");
        MeshRenderer& renderer = quad->AddComponent<MeshRenderer>();
        renderer.sharedMesh = QuadMesh({-1, -1}, {1, 1}, 1);
        renderer.SetSharedMaterial(ColourMaterial(glm::vec4(1)));
        renderer.sharedMaterial()->mainTexture = texture;
        camera.Render();
        RenderTexture::SetActive(camera.targetTexture.get());
        Texture2D read(8, 8);
        read.ReadPixels(0, 0, 8, 8, 0, 0);
        // `read` holds its own copy of the pixels, so the scene can go before the comparison. Left
        // in place, it would still be there at this player's next turn.
        EngineObject::DestroyImmediate(object);
        EngineObject::DestroyImmediate(quad);
        return At(read.Pixels(), 4, 4) == ToRgba(Red) && RenderSystem::Of(player).Device().GpuObjectCount() > 0;
    };
    Player outer;
    // Without the fixture the test has to find out for itself whether there is a display. Only
    // that one error skips; any other fails the test.
    try {
        RenderSystem::Of(outer).Device();
    } catch (const Gl::GlNoDisplayError& failure) {
        GTEST_SKIP() << failure.what();
    }
    EXPECT_TRUE(drawsRed(outer));
    {
        Player inner;
        EXPECT_TRUE(drawsRed(inner));
    }
    // By now `inner` is gone, so a picture still bound to its device would fail to draw here.
    EXPECT_TRUE(drawsRed(outer));
}

}  // namespace
}  // namespace Lumek::Testing

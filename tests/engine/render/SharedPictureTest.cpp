// Textures loaded from the same encoded bytes share one decoded picture and
// one GL texture per device and sampling, and each still behaves as a texture
// of its own: changing or destroying one leaves the others as they were.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "RenderFixture.h"
#include "engine/image/PngEncoder.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderSystem.h"

namespace Lumek::Testing {
namespace {

std::vector<std::uint8_t> BandsPng(glm::vec4 top, glm::vec4 bottom) {
    return PngEncoder().Encode(TwoBandTexture(4, 4, top, bottom)->Pixels());
}

std::shared_ptr<Texture2D> Loaded(const std::vector<std::uint8_t>& png) {
    auto texture = std::make_shared<Texture2D>(2, 2);
    EXPECT_TRUE(texture->LoadImage(png));
    return texture;
}

class SharedPictureTest : public RenderTest {
protected:
    // Draws one quad per texture, side by side, and gives the picture. With
    // three, their top bands show at (7, 4), (16, 4) and (25, 4).
    Image Draw(const std::vector<std::shared_ptr<Texture2D>>& textures) {
        Camera& camera = MakeCamera("Camera", {0, 0, 0}, 32, 16);
        std::vector<std::shared_ptr<SceneObject>> quads;
        for (std::size_t i = 0; i < textures.size(); ++i) {
            auto material = ColourMaterial(glm::vec4(1));
            material->mainTexture = textures[i];
            const float left = -3.0f + 6.0f * static_cast<float>(i) / static_cast<float>(textures.size());
            const float right = -3.0f + 6.0f * static_cast<float>(i + 1) / static_cast<float>(textures.size());
            quads.push_back(
                MakeQuad("Quad", {left, -1.5f}, {right, 1.5f}, 3, material).GetSceneObject().SharedFromThis());
        }
        Image picture = RenderAndRead(camera);
        for (const auto& quad : quads) EngineObject::DestroyImmediate(quad);
        EngineObject::DestroyImmediate(camera.GetSceneObject().SharedFromThis());
        return picture;
    }
    std::size_t GpuObjects() { return RenderSystem::Of(player).Device().GpuObjectCount(); }
};

TEST_F(SharedPictureTest, CopiesSharePixelsAndOneGpuTextureUntilTheLastGoes) {
    const auto png = BandsPng(Red, Green);
    const auto first = Loaded(png);
    Draw({first});
    const std::size_t one = GpuObjects();

    const auto second = Loaded(png);
    const auto other = Loaded(BandsPng(Green, Red));
    EXPECT_EQ(second->Pixels().rgba.data(), first->Pixels().rgba.data());
    EXPECT_NE(other->Pixels().rgba.data(), first->Pixels().rgba.data());
    const Image drawn = Draw({first, second, other});
    EXPECT_EQ(GpuObjects(), one + 1) << "the second copy made a GL texture of its own";
    EXPECT_EQ(At(drawn, 7, 4), ToRgba(Red));
    EXPECT_EQ(At(drawn, 16, 4), ToRgba(Red));
    EXPECT_EQ(At(drawn, 25, 4), ToRgba(Green));

    // A destroyed copy reads as absent; the other still draws its picture.
    EngineObject::DestroyImmediate(first);
    EXPECT_TRUE(first->IsDestroyed());
    EXPECT_EQ(GpuObjects(), one + 1);
    const Image after = Draw({second});
    EXPECT_EQ(At(after, 16, 4), ToRgba(Red));
    EXPECT_EQ(At(after, 16, 12), ToRgba(Green));
    EngineObject::DestroyImmediate(second);
    EXPECT_EQ(GpuObjects(), one);
}

TEST_F(SharedPictureTest, OtherSamplingGetsItsOwnGpuTexture) {
    const auto png = BandsPng(Red, Green);
    const auto linear = Loaded(png);
    const auto nearest = Loaded(png);
    nearest->settings.magFilter = Gl::TextureFilter::Nearest;
    Draw({linear});
    const std::size_t one = GpuObjects();
    Draw({linear, nearest});
    EXPECT_EQ(GpuObjects(), one + 1);
}

// Each change gives the changed copy pixels of its own; the other copies and
// later loads of the same bytes keep the picture as decoded.
TEST_F(SharedPictureTest, AChangedCopyLeavesTheOthersAsDecoded) {
    const auto png = BandsPng(Red, Green);
    struct Case {
        const char* name;
        std::function<void(Texture2D&)> change;
    };
    const Case cases[] = {
        {"SetPixels", [](Texture2D& texture) { texture.SetPixels(TwoBandTexture(4, 4, Blue, Blue)->Pixels()); }},
        {"ReadPixels",
         [this](Texture2D& texture) {
             Camera& camera = MakeCamera("Blue", {0, 0, 0}, 4, 4);
             camera.backgroundColor = Blue;
             camera.Render();
             RenderTexture::SetActive(camera.targetTexture.get());
             texture.ReadPixels(0, 0, 4, 4, 0, 0);
             texture.Apply();
             RenderTexture::SetActive(nullptr);
             EngineObject::DestroyImmediate(camera.GetSceneObject().SharedFromThis());
         }},
    };
    for (const Case& c : cases) {
        const auto kept = Loaded(png);
        const auto changed = Loaded(png);
        Draw({kept, changed});
        c.change(*changed);
        const auto later = Loaded(png);
        const Image drawn = Draw({kept, changed, later});
        EXPECT_EQ(At(drawn, 7, 4), ToRgba(Red)) << c.name;
        EXPECT_EQ(At(drawn, 16, 4), ToRgba(Blue)) << c.name;
        EXPECT_EQ(At(drawn, 25, 4), ToRgba(Red)) << c.name;
        EXPECT_EQ(At(later->Pixels(), 0, 0), ToRgba(Red)) << c.name;
        EXPECT_EQ(At(changed->Pixels(), 0, 0), ToRgba(Blue)) << c.name;
    }
}

}  // namespace
}  // namespace Lumek::Testing

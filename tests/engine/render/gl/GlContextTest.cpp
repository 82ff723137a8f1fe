#include <gtest/gtest.h>

#include <memory>

#include "GlFixture.h"

namespace Lumek::Gl::Testing {
namespace {

class GlContextTest : public GlFixture {};

TEST_F(GlContextTest, OffersGlEs3WithMultisampling) {
    EXPECT_EQ(Context().Version().rfind("OpenGL ES 3.", 0), 0u) << Context().Version();
    EXPECT_FALSE(Context().Renderer().empty());
    // GL ES 3 guarantees at least 4 samples.
    EXPECT_GE(Context().MaxSamples(), 4);
}

// Two players in one process share the EGL display: closing one must leave
// the other able to render.
TEST_F(GlContextTest, SecondContextComesAndGoesWithoutHarmingTheFirst) {
    const glm::vec4 colour(0.0f, 1.0f, 0.0f, 1.0f);
    {
        std::shared_ptr<GlContext> second = GlContext::Create();
        GlDevice secondDevice(second);
        GlRenderTarget target(4, 4, 1);
        target.Bind();
        secondDevice.Clear(colour, true, true);
        EXPECT_EQ(ReadBack(target).At(1, 1), (Rgba{0, 255, 0, 255}));
    }
    Context().MakeCurrent();
    GlRenderTarget target(4, 4, 1);
    target.Bind();
    Device().Clear(glm::vec4(0.0f, 0.0f, 1.0f, 1.0f), true, true);
    EXPECT_EQ(ReadBack(target).At(2, 3), (Rgba{0, 0, 255, 255}));
}

}  // namespace
}  // namespace Lumek::Gl::Testing

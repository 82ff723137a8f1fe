#pragma once
#include <gtest/gtest.h>

#include "engine/core/Player.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/gl/GlError.h"

namespace LumekAvatar::Testing {

// For code that makes a player of its own: skips when the machine has no
// EGL display, found out with a probe player.
class OwnPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Lumek::Player probe;
        try {
            Lumek::RenderSystem::Of(probe).Device();
        } catch (const Lumek::Gl::GlNoDisplayError& failure) {
            GTEST_SKIP() << failure.what();
        }
    }
};

}  // namespace LumekAvatar::Testing

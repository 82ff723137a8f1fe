#pragma once
#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include <ostream>
#include <string>

#include "engine/core/Player.h"
#include "engine/image/Image.h"
#include "engine/render/Camera.h"

namespace LumekAvatar::Testing {

struct Rgba {
    int r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Rgba&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Rgba& pixel);
// Each channel within `tolerance`.
bool Near(const Rgba& x, const Rgba& y, int tolerance);
Rgba ToRgba(glm::vec4 colour);

// The pixel at screen point (x, y): counted from the bottom-left corner, y
// up, like the screen points of the framing.
Rgba AtScreenPoint(const Lumek::Image& picture, int x, int y);

// Where a world point lands on a camera's target, in pixels from its
// bottom-left corner, through the camera's projection (not its rays).
glm::vec2 ProjectToScreen(const Lumek::Camera& camera, glm::vec3 world);

// Writes a picture under build/test-output/preview/ so a person can look at it.
void SaveForInspection(const Lumek::Image& picture, const std::string& name);

// A fresh player per test whose screen has the given size. Tests skip when
// the machine has no EGL display.
class PlayerTest : public ::testing::Test {
protected:
    void SetUp() override;
    void UseScreen(int width, int height);

    Lumek::Player player;
};

}  // namespace LumekAvatar::Testing

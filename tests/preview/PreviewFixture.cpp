/*
 * Turns colours, pictures and world points into values that tests can compare in screen pixels,
 * and gives tests a player that has a working render device. A test draws a frame, reads pixels
 * with AtScreenPoint and compares them through Near, or projects a world point with
 * ProjectToScreen to check geometry without drawing.
 */
#include "PreviewFixture.h"

#include <cmath>
#include <filesystem>

#include "engine/image/PngEncoder.h"
#include "engine/platform/Files.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/render/gl/GlError.h"

namespace LumekAvatar::Testing {

std::ostream& operator<<(std::ostream& out, const Rgba& pixel) {
    return out << "(" << pixel.r << ", " << pixel.g << ", " << pixel.b << ", " << pixel.a << ")";
}

bool Near(const Rgba& x, const Rgba& y, int tolerance) {
    return std::abs(x.r - y.r) <= tolerance && std::abs(x.g - y.g) <= tolerance && std::abs(x.b - y.b) <= tolerance &&
           std::abs(x.a - y.a) <= tolerance;
}

Rgba ToRgba(glm::vec4 colour) {
    // Rounds to the nearest level and does not clamp: 0.5 gives 127.5 and so 128.
    auto level = [](float c) { return static_cast<int>(std::lround(c * 255.0f)); };
    return {level(colour.r), level(colour.g), level(colour.b), level(colour.a)};
}

Rgba AtScreenPoint(const Lumek::Image& picture, int x, int y) {
    // The picture's rows run from the top down, so y is turned over: at height 1000, y = 0 reads
    // row 999. The point must lie inside the picture.
    const int row = picture.height - 1 - y;
    const std::size_t at = (static_cast<std::size_t>(row) * picture.width + x) * 4;
    return {picture.rgba[at], picture.rgba[at + 1], picture.rgba[at + 2], picture.rgba[at + 3]};
}

glm::vec2 ProjectToScreen(const Lumek::Camera& camera, glm::vec3 world) {
    const glm::vec4 clip = camera.ProjectionMatrix() * camera.ViewMatrix() * glm::vec4(world, 1.0f);
    const glm::vec2 ndc = glm::vec2(clip) / clip.w;
    // Maps -1..1 to 0..size: 0 on a target 1000 wide gives 500.
    return (ndc + 1.0f) * 0.5f * glm::vec2(camera.pixelWidth(), camera.pixelHeight());
}

void SaveForInspection(const Lumek::Image& picture, const std::string& name) {
    const std::filesystem::path dir = std::filesystem::path(LUMEK_BINARY_DIR) / "test-output" / "preview";
    std::filesystem::create_directories(dir);
    Lumek::Files::WriteAllBytesAtomic((dir / (name + ".png")).string(), Lumek::PngEncoder().Encode(picture));
}

void PlayerTest::SetUp() {
    try {
        Lumek::RenderSystem::Of(player).Device();
    } catch (const Lumek::Gl::GlNoDisplayError& failure) {
        GTEST_SKIP() << failure.what();
    }
}

void PlayerTest::UseScreen(int width, int height) { Lumek::Screen::SetResolution(width, height); }

}  // namespace LumekAvatar::Testing

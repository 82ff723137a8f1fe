#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Model/Export/ExportConfig.h"
#include "engine/core/LogSink.h"
#include "engine/core/Player.h"
#include "engine/image/Image.h"
#include "export/TemporaryFolder.h"

namespace LumekAvatar::Testing {

// One requested animation.
struct Entry {
    std::string animation;
    std::string fileName;
    int width = 64;
    int height = 64;
};

// Where the opaque pixels of a frame lie (empty when there are none).
struct Coverage {
    int left = 0, top = 0, right = -1, bottom = -1;  // inclusive, top row 0
    int pixels = 0;
    bool Empty() const { return pixels == 0; }
};
Coverage CoverageOf(const Lumek::Image& frame);
Lumek::Image ReadFrame(const std::string& path);

// Every test runs on a fresh player over the sample content (the built-in
// skeleton, the sample accessories, faces and animations, plus a 10 s clip
// "long"), written once per process, with a log that captures every line and
// a folder of its own for the frames. Tests skip when the machine has no EGL
// display.
class ExportFixture : public ::testing::Test {
protected:
    static constexpr const char* Face = "faces/smile.png";

    void SetUp() override;
    void TearDown() override;

    // A request with the sample face, a shirt and hair, at `duration` ms.
    std::shared_ptr<Model::Export::ExportConfig> Request(std::int32_t duration, const std::vector<Entry>& entries) const;
    // Scene objects at the scene root whose name starts with `prefix`.
    int RootsNamed(const std::string& prefix) const;
    bool Logged(const std::string& line) const;
    // The sample resource directory.
    static std::string Resources();

    std::shared_ptr<Lumek::CaptureLogSink> capture = std::make_shared<Lumek::CaptureLogSink>();
    std::unique_ptr<Lumek::Player> player;
    std::unique_ptr<TemporaryFolder> frames;
};

}  // namespace LumekAvatar::Testing

#include "export/FrameWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Exceptions.h"
#include "engine/image/ImageDecoder.h"
#include "engine/platform/Files.h"
#include "export/TemporaryFolder.h"

namespace LumekAvatar::Testing {
namespace {

using Lumek::Image;

// A picture whose every pixel tells which one it is: a seed in red, the
// position in green and blue, alpha varying too, so that a frame written in
// place of another, or cut short, shows.
Image NumberedPicture(int width, int height, int seed) {
    Image image{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4)};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* pixel = &image.rgba[(static_cast<std::size_t>(y) * width + x) * 4];
            pixel[0] = static_cast<std::uint8_t>(seed);
            pixel[1] = static_cast<std::uint8_t>(x);
            pixel[2] = static_cast<std::uint8_t>(y);
            pixel[3] = static_cast<std::uint8_t>((x + y + seed) % 256);
        }
    return image;
}

// Pixels that barely compress, so that encoding takes a while.
Image NoisyPicture(int width, int height, int seed) {
    Image image{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4)};
    std::minstd_rand random(static_cast<unsigned>(seed) + 1);
    for (auto& byte : image.rgba) byte = static_cast<std::uint8_t>(random());
    return image;
}

Image ReadPicture(const std::string& path) { return Lumek::DecodeImage(Lumek::Files::ReadAllBytes(path)); }

void ExpectSamePicture(const Image& actual, const Image& expected, const std::string& what) {
    ASSERT_EQ(actual.width, expected.width) << what;
    ASSERT_EQ(actual.height, expected.height) << what;
    EXPECT_TRUE(actual.rgba == expected.rgba) << what << " holds other pixels";
}

struct PoolCase {
    unsigned workers;
    std::size_t maxQueuedBytes;
};

class FrameWriterPool : public ::testing::TestWithParam<PoolCase> {};

// Many paths, each written twice: first a large picture that is slow to
// encode, then a small one. Every file must end up holding the small picture,
// so the second write of a path never overtakes the first however the workers
// pick their jobs.
TEST_P(FrameWriterPool, LastPictureQueuedForAPathIsTheOneOnDisk) {
    TemporaryFolder folder("frame-writer");
    FrameWriter writer(FrameWriter::Options{GetParam().workers, GetParam().maxQueuedBytes});
    constexpr int Paths = 12;
    const auto name = [&](int path) { return folder.File("frame" + std::to_string(path) + ".png"); };
    for (int path = 0; path < Paths; ++path) {
        writer.Write(name(path), NoisyPicture(384, 384, path));
        writer.Write(name(path), NumberedPicture(8 + path, 8, path));
    }
    writer.WaitAll();

    for (int path = 0; path < Paths; ++path)
        ExpectSamePicture(ReadPicture(name(path)), NumberedPicture(8 + path, 8, path), name(path));
    // Only the finished files remain: no temporary file is left behind.
    EXPECT_EQ(folder.FileNames().size(), static_cast<std::size_t>(Paths));
}

INSTANTIATE_TEST_SUITE_P(Pools, FrameWriterPool,
                         ::testing::Values(PoolCase{1, 64u << 20},  // one worker, ample room
                                           PoolCase{8, 64u << 20},  // more workers than a path can use
                                           PoolCase{8, 1}),         // room for one frame at a time
                         [](const auto& info) {
                             return std::to_string(info.param.workers) + "Workers" +
                                    (info.param.maxQueuedBytes == 1 ? "OneFrameOfRoom" : "AmpleRoom");
                         });

TEST(FrameWriter, WorkerCountDefaultsToTheCores) {
    FrameWriter writer;
    EXPECT_EQ(writer.Workers(), std::max(1u, std::thread::hardware_concurrency()));
    EXPECT_EQ(writer.StartedWorkers(), 0u);
}

// Frames that come slower than one worker writes them keep one worker, and
// so one encoder's scratch memory.
TEST(FrameWriter, StartsAnotherWorkerOnlyWhileAllAreBusy) {
    TemporaryFolder folder("frame-writer");
    FrameWriter writer(FrameWriter::Options{8});
    for (int i = 0; i < 5; ++i) {
        writer.Write(folder.File(std::to_string(i) + ".png"), NumberedPicture(32, 32, i));
        writer.WaitAll();
    }
    EXPECT_EQ(writer.StartedWorkers(), 1u);
    EXPECT_EQ(folder.FileNames().size(), 5u);
}

// The caller may reuse its picture as soon as Write returns.
TEST(FrameWriter, WritesTheQueuedCopyNotTheCallersLaterPixels) {
    TemporaryFolder folder("frame-writer");
    FrameWriter writer(FrameWriter::Options{2});
    Image picture = NumberedPicture(16, 8, 1);
    writer.Write(folder.File("a.png"), picture);
    picture = NumberedPicture(16, 8, 2);
    writer.Write(folder.File("b.png"), picture);
    writer.WaitAll();
    ExpectSamePicture(ReadPicture(folder.File("a.png")), NumberedPicture(16, 8, 1), "a.png");
    ExpectSamePicture(ReadPicture(folder.File("b.png")), NumberedPicture(16, 8, 2), "b.png");
}

// With room for one frame, a Write waits until the frame before is written;
// that frame's buffer is then spare, for the next frame to be made in.
// WaitAll frees the spares, so no pixels stay between runs.
TEST(FrameWriter, AWrittenFramesBufferIsSpareUntilWaitAll) {
    TemporaryFolder folder("frame-writer");
    FrameWriter writer(FrameWriter::Options{1, 16 * 8 * 4});
    Image first = NumberedPicture(16, 8, 1);
    Image second = NumberedPicture(16, 8, 2);
    const std::uint8_t* const written[] = {first.rgba.data(), second.rgba.data()};
    writer.Write(folder.File("a.png"), std::move(first));
    writer.Write(folder.File("b.png"), std::move(second));
    const std::vector<std::uint8_t> spare = writer.TakeSpareBuffer();
    EXPECT_TRUE(spare.data() == written[0] || spare.data() == written[1]);
    EXPECT_EQ(spare.size(), 16u * 8 * 4);
    writer.WaitAll();
    EXPECT_EQ(writer.TakeSpareBuffer().capacity(), 0u);
    ExpectSamePicture(ReadPicture(folder.File("a.png")), NumberedPicture(16, 8, 1), "a.png");
    ExpectSamePicture(ReadPicture(folder.File("b.png")), NumberedPicture(16, 8, 2), "b.png");
}

TEST(FrameWriter, ReplacesAnExistingFileWhole) {
    TemporaryFolder folder("frame-writer");
    const std::string path = folder.File("frame001.png");
    const std::vector<std::uint8_t> longer(1 << 20, 0x55);
    Lumek::Files::WriteAllBytesAtomic(path, longer);
    FrameWriter writer(FrameWriter::Options{2});
    writer.Write(path, NumberedPicture(8, 8, 3));
    writer.WaitAll();
    ExpectSamePicture(ReadPicture(path), NumberedPicture(8, 8, 3), "frame001.png");
    EXPECT_LT(std::filesystem::file_size(path), longer.size());
}

// A file that cannot be created fails the wait that follows, with the path in
// the message; the failure is reported once and the writer goes on working.
TEST(FrameWriter, WaitAllRethrowsAFailedWriteOnceThenWorksAgain) {
    TemporaryFolder folder("frame-writer");
    FrameWriter writer(FrameWriter::Options{3});
    const std::string missing = folder.File("no-such-folder/frame001.png");
    writer.Write(missing, NumberedPicture(8, 8, 1));
    try {
        writer.WaitAll();
        FAIL() << "a write into a missing folder succeeded";
    } catch (const Lumek::IOException& failure) {
        EXPECT_NE(std::string(failure.what()).find(missing), std::string::npos) << failure.what();
    }
    EXPECT_NO_THROW(writer.WaitAll());

    writer.Write(folder.File("after.png"), NumberedPicture(8, 8, 2));
    EXPECT_NO_THROW(writer.WaitAll());
    ExpectSamePicture(ReadPicture(folder.File("after.png")), NumberedPicture(8, 8, 2), "after.png");
}

// After a failure the writer stops taking frames: the next Write reports it
// at once instead of queuing frames of a run that is failing.
TEST(FrameWriter, WriteReportsAnEarlierFailure) {
    TemporaryFolder folder("frame-writer");
    // Room for one frame: the second Write waits until the first is done.
    FrameWriter writer(FrameWriter::Options{1, 1});
    writer.Write(folder.File("no-such-folder/frame001.png"), NumberedPicture(8, 8, 1));
    EXPECT_THROW(writer.Write(folder.File("next.png"), NumberedPicture(8, 8, 2)), Lumek::IOException);
    EXPECT_NO_THROW(writer.WaitAll());
    EXPECT_FALSE(std::filesystem::exists(folder.File("next.png")));
}

TEST(FrameWriter, AnEmptyPictureFailsItsWrite) {
    TemporaryFolder folder("frame-writer");
    FrameWriter writer(FrameWriter::Options{1});
    writer.Write(folder.File("empty.png"), Image{});
    EXPECT_ANY_THROW(writer.WaitAll());
    EXPECT_FALSE(std::filesystem::exists(folder.File("empty.png")));
}

TEST(FrameWriter, GoingAwayWithFramesQueuedDoesNotHang) {
    TemporaryFolder folder("frame-writer");
    {
        FrameWriter writer(FrameWriter::Options{1});
        for (int i = 0; i < 20; ++i) writer.Write(folder.File(std::to_string(i) + ".png"), NumberedPicture(64, 64, i));
    }
    // Whatever was written is whole.
    for (const std::string& name : folder.FileNames()) {
        ASSERT_TRUE(name.ends_with(".png")) << name;
        EXPECT_NO_THROW(ReadPicture(folder.File(name))) << name;
    }
}

}  // namespace
}  // namespace LumekAvatar::Testing

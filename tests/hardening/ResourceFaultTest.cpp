// Resources that go bad during a session: an archive deleted, cut short or
// overwritten between two loads, pictures replaced by garbage, and a key of
// the wrong length. Each command ends as the module's rules say, the host is
// told of every failure, and the next command is served.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "Model/Export/ExportResult.h"
#include "avatar/Avatar.h"
#include "engine/image/ImageDecoder.h"
#include "engine/json/JsonRecord.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/SceneObject.h"
#include "hardening/ArchiveReferences.h"
#include "hardening/SessionTest.h"
#include "loader/ResourceLoader.h"
#include "support/ZipDamage.h"

namespace LumekAvatar::Testing {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

void WriteBytes(const fs::path& file, const Bytes& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << file;
}

// Puts the sample file back as it was written (plain content).
void Restore(Session& session, const std::string& name) {
    WriteBytes(session.ResourceDir() / name, SampleFiles().at(name));
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The references every archive holds are those the preview avatar's worn
// accessories and animation need.
void ExpectReferencesOfTheWornState(Session& session) {
    Avatar* avatar = session.PreviewAvatar();
    ASSERT_NE(avatar, nullptr);
    const auto worn = avatar->CurrentAccessoryIds();
    EXPECT_EQ(HeldReferences(session.ResourceDir()), NeededReferences(worn, session.CurrentAnimation()))
        << "wearing " << ::testing::PrintToString(worn) << ", playing " << session.CurrentAnimation();
}

// A command and the host call it is answered with.
struct Exchange {
    std::string method;
    std::string argument;  // "@export": an export request of the session
    std::string answer;
};

std::string ArgumentOf(const Session& session, const Exchange& exchange) {
    if (exchange.argument == "@export") return session.ExportDocument({{"idle", "still_", 16, 16}}).dump();
    return exchange.argument;
}

// Sends the command and steps the frame it arrives in; the host calls it got.
std::vector<HostCall> Exchanged(Session& session, const Exchange& exchange) {
    session.ClearCalls();
    session.Command(exchange.method, ArgumentOf(session, exchange));
    session.Frames(1);
    return session.Calls();
}

enum class Damage { Delete, Truncate, Overwrite, WrongChecksum };

void Apply(Damage damage, const fs::path& file) {
    const Bytes stored = SampleFiles().at(file.filename().string());
    switch (damage) {
        case Damage::Delete: fs::remove(file); break;
        case Damage::Truncate: WriteBytes(file, Bytes(stored.begin(), stored.begin() + stored.size() / 2)); break;
        case Damage::Overwrite: WriteBytes(file, Bytes(stored.size(), 0x5A)); break;
        case Damage::WrongChecksum: WriteBytes(file, Lumek::Testing::WithWrongChecksum(stored)); break;
    }
}

struct ArchiveFault {
    const char* name;
    std::vector<Exchange> loadAndGiveBack;  // opens the archive and closes it again
    std::string archive;
    Damage damage;
    Exchange reload;        // loads it again
    std::string errorText;  // its answer, "{dir}" standing for the resource folder; empty: it succeeds
    std::vector<Exchange> afterRestoring;
};

std::ostream& operator<<(std::ostream& out, const ArchiveFault& c) { return out << c.name; }

const Exchange WearBun{"SetAvatarAccessory", "hair_bun", "onSetAvatarAccessory"};
const Exchange WearShortHair{"SetAvatarAccessory", "hair_short", "onSetAvatarAccessory"};
const Exchange PlayIdle{"SetAvatarAnimation", "idle", "onSetAvatarAnimation"};
const Exchange PlayWave{"SetAvatarAnimation", "wave", "onSetAvatarAnimation"};
const Exchange PlayJump{"SetAvatarAnimation", "jump", "onSetAvatarAnimation"};
const std::string BunMissing = "SetAvatarAccessory(hair_bun): target file {dir}/hair_bun.assetbundle doesn't exist.";
const std::string BunUnreadable =
    "SetAvatarAccessory(hair_bun): Failed loading AssetArchive from {dir}/hair_bun.assetbundle";

const ArchiveFault ArchiveFaults[] = {
    {"AccessoryArchiveDeleted", {WearBun, WearShortHair}, "hair_bun.assetbundle", Damage::Delete, WearBun, BunMissing,
     {WearBun}},
    {"AccessoryArchiveTruncated", {WearBun, WearShortHair}, "hair_bun.assetbundle", Damage::Truncate, WearBun,
     BunUnreadable, {WearBun}},
    {"AccessoryArchiveOverwritten", {WearBun, WearShortHair}, "hair_bun.assetbundle", Damage::Overwrite, WearBun,
     BunUnreadable, {WearBun}},
    // Fails before anything changes: idle keeps playing.
    {"AnimationArchiveDeleted", {PlayWave, PlayIdle}, "wave.assetbundle", Damage::Delete, PlayWave,
     "SetAvatarAnimation(wave): target file {dir}/wave.assetbundle doesn't exist.", {PlayWave}},
    // The archive opens but an entry fails: the failed load gives its
    // reference back, so the restored file is read afresh.
    {"AnimationArchiveEntryDamaged", {PlayWave, PlayIdle}, "wave.assetbundle", Damage::WrongChecksum, PlayWave,
     "SetAvatarAnimation(wave): Asset archive {dir}/wave.assetbundle: Archive entry 'wave.txt': corrupt data (CRC "
     "error)",
     {PlayWave}},
    // Fails while the props are swapped: idle is unloaded and no clip plays.
    // The prop list already names the balloon, so idle (without props) comes
    // first to take it off before jump puts it on again.
    {"PropArchiveTruncated", {PlayJump, PlayIdle}, "prop_balloon.assetbundle", Damage::Truncate, PlayJump,
     "SetAvatarAnimation(jump): Failed loading AssetArchive from {dir}/prop_balloon.assetbundle", {PlayIdle, PlayJump}},
    // An archive still open is read from memory: its file is not needed.
    {"WornArchiveDeleted", {}, "hair_short.assetbundle", Damage::Delete,
     {"ExportAvatar", "@export", "onAvatarExported"}, "", {}},
};

class ArchiveFaultTest : public SessionTest, public ::testing::WithParamInterface<ArchiveFault> {};

TEST_P(ArchiveFaultTest, IsAnsweredAndTheNextCommandWorks) {
    const ArchiveFault& c = GetParam();
    ASSERT_TRUE(session->Initiate(session->InitiateDocument()));
    for (const Exchange& exchange : c.loadAndGiveBack) ASSERT_EQ(Exchanged(*session, exchange).size(), 1u);
    const std::string file = session->Resource(c.archive);
    EXPECT_EQ(ResourceLoader::ReferenceCount(file).has_value(), c.errorText.empty()) << "open before the damage";

    Apply(c.damage, file);
    const std::vector<HostCall> answer = Exchanged(*session, c.reload);
    ASSERT_EQ(answer.size(), 1u);
    if (c.errorText.empty()) {
        EXPECT_EQ(answer[0].method, c.reload.answer);
        EXPECT_EQ(answer[0].argument->find("\"properties\":[]"), std::string::npos) << *answer[0].argument;
    } else {
        EXPECT_EQ(answer[0].method, "onErrorMessage");
        EXPECT_EQ(answer[0].argument, Replace(c.errorText, "{dir}", session->ResourceDir().string()));
        EXPECT_FALSE(ResourceLoader::ReferenceCount(file).has_value()) << "a failed open makes no entry";
    }

    Restore(*session, c.archive);
    for (const Exchange& exchange : c.afterRestoring) {
        const std::vector<HostCall> calls = Exchanged(*session, exchange);
        ASSERT_EQ(calls.size(), 1u) << exchange.method << " " << exchange.argument;
        EXPECT_EQ(calls[0].method, exchange.answer) << exchange.method << " " << exchange.argument << ": "
                                                    << calls[0].argument.value_or("");
    }
    ExpectReferencesOfTheWornState(*session);
}

INSTANTIATE_TEST_SUITE_P(Faults, ArchiveFaultTest, ::testing::ValuesIn(ArchiveFaults),
                         [](const auto& info) { return std::string(info.param.name); });

// Pictures replaced by bytes that are no picture show the placeholder.

std::uint32_t Crc32(const std::uint8_t* data, std::size_t size) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// The picture with its header claiming `width` x `height` (checksum mended).
Bytes WithDimensions(Bytes png, std::uint32_t width, std::uint32_t height) {
    for (int i = 0; i < 4; ++i) {
        png[16 + i] = static_cast<std::uint8_t>(width >> (24 - 8 * i));
        png[20 + i] = static_cast<std::uint8_t>(height >> (24 - 8 * i));
    }
    const std::uint32_t crc = Crc32(png.data() + 12, 17);  // chunk type and IHDR data
    for (int i = 0; i < 4; ++i) png[29 + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
    return png;
}

struct Garbage {
    const char* name;
    std::function<Bytes(const Bytes& picture)> make;  // from the real PNG picture
};

std::ostream& operator<<(std::ostream& out, const Garbage& c) { return out << c.name; }

const Garbage Garbages[] = {
    {"Empty", [](const Bytes&) { return Bytes{}; }},
    {"Noise", [](const Bytes& png) {
         Bytes noise(png.size());
         for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<std::uint8_t>(i * 2654435761u >> 13);
         return noise;
     }},
    {"PngCutInHalf", [](const Bytes& png) { return Bytes(png.begin(), png.begin() + png.size() / 2); }},
    {"PngSignatureOnly", [](const Bytes& png) { return Bytes(png.begin(), png.begin() + 8); }},
    {"PngHeaderPastTheLimits", [](const Bytes& png) { return WithDimensions(png, 100000, 100000); }},
    {"JpegStartOnly", [](const Bytes&) { return Bytes{0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0}; }},
};

class GarbagePictureTest : public SessionTest, public ::testing::WithParamInterface<Garbage> {
protected:
    // The main texture of the first renderer under the preview avatar on an
    // object whose name begins with `prefix`.
    const Lumek::Texture* TextureOn(const std::string& prefix) {
        const Lumek::Texture* found = nullptr;
        session->PreviewAvatar()->GetSceneObject().Walk(false, [&](const Lumek::SceneObject& object) {
            const auto* renderer = object.GetComponent<Lumek::Renderer>();
            if (found || !renderer || !object.Name().starts_with(prefix) || !renderer->sharedMaterial()) return;
            found = renderer->sharedMaterial()->mainTexture.get();
        });
        return found;
    }
    void ExpectPlaceholderOn(const std::string& prefix) {
        const Lumek::Texture* texture = TextureOn(prefix);
        ASSERT_NE(texture, nullptr) << prefix;
        EXPECT_EQ(texture->width(), 2) << prefix;
        EXPECT_EQ(texture->height(), 2) << prefix;
    }
};

TEST_P(GarbagePictureTest, ShowsThePlaceholderAndTheNextPictureLoads) {
    ASSERT_TRUE(session->Initiate(session->InitiateDocument()));
    const Bytes& face = SampleFiles().at("faces/smile.png");
    const Bytes garbage = GetParam().make(face);

    // The face picture at a path of the host's.
    const fs::path garbageFace = session->ResourceDir() / "faces/garbage.png";
    WriteBytes(garbageFace, garbage);
    EXPECT_EQ(session->Methods().back(), "onInitiated");
    session->ClearCalls();
    session->Command("SetFaceTexture", garbageFace.string());
    EXPECT_EQ(session->Methods(), std::vector<std::string>{"onSetFaceTexture"});
    ExpectPlaceholderOn("m_facial");

    // An accessory's own picture.
    WriteBytes(session->ResourceDir() / "hair_bun.png", garbage);
    session->ClearCalls();
    session->Command("SetAvatarAccessory", "hair_bun");
    EXPECT_EQ(session->Methods(), std::vector<std::string>{"onSetAvatarAccessory"});
    ExpectPlaceholderOn("hair_bun");

    // An export wearing both.
    nlohmann::json request = session->ExportDocument({{"wave", "garbage_", 16, 16}});
    request["face"] = garbageFace.string();
    request["accessory"] = {"hair_bun"};
    session->ClearCalls();
    session->Command("ExportAvatar", request.dump());
    ASSERT_TRUE(session->FramesUntil("onAvatarExported"));
    EXPECT_EQ(session->Methods(), std::vector<std::string>{"onAvatarExported"});
    EXPECT_NE(session->Calls()[0].argument->find("\"fileName\":\"garbage_\""), std::string::npos);

    // The next face picture is a real one again.
    session->ClearCalls();
    session->Command("SetFaceTexture", session->Resource("faces/smile.png"));
    EXPECT_EQ(session->Methods(), std::vector<std::string>{"onSetFaceTexture"});
    const Lumek::Texture* texture = TextureOn("m_facial");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->width(), Lumek::DecodeImage(face).width);
}

INSTANTIATE_TEST_SUITE_P(Faults, GarbagePictureTest, ::testing::ValuesIn(Garbages),
                         [](const auto& info) { return std::string(info.param.name); });

// Keys whose UTF-8 bytes are not 16, 24 or 32: no decryption works.

struct WrongKey {
    const char* name;
    std::string key;
};

std::ostream& operator<<(std::ostream& out, const WrongKey& c) { return out << c.name; }

const WrongKey WrongLengthKeys[] = {
    {"FiveBytes", "short"},
    {"FifteenBytes", "fifteen-bytes!!"},
    {"SeventeenBytes", "seventeen-bytes!!"},
    {"ThirtyThreeBytes", "a-key-of-thirty-three-bytes-long!"},
    {"SixteenCharactersTwentyBytes", "ключ-key-ab12345"},
};

std::string KeyName(const ::testing::TestParamInfo<WrongKey>& info) { return info.param.name; }

class PlainContentWrongKeyTest : public SessionTest, public ::testing::WithParamInterface<WrongKey> {
protected:
    SessionOptions Options() const override {
        SessionOptions options;
        options.everyLogLevel = true;
        return options;
    }
};

// Plain files are used as stored when decryption fails, so everything loads.
TEST_P(PlainContentWrongKeyTest, UsesTheFilesAsStored) {
    nlohmann::json document = session->InitiateDocument();
    document["decryptionKey"] = GetParam().key;
    ASSERT_TRUE(session->Initiate(document));
    EXPECT_TRUE(session->Log().Contains(Lumek::LogType::Error, "Failed decrypting: "));

    session->ClearCalls();
    session->Command("SetAvatarAccessory", "hair_bun");
    session->Command("SetAvatarAnimation", "jump");
    nlohmann::json request = session->ExportDocument({{"wave", "keyed_", 16, 16}});
    request["decryptionKey"] = GetParam().key;
    session->Command("ExportAvatar", request.dump());
    ASSERT_TRUE(session->FramesUntil("onAvatarExported"));
    EXPECT_EQ(session->Methods(),
              (std::vector<std::string>{"onSetAvatarAccessory", "onSetAvatarAnimation", "onAvatarExported"}));
    EXPECT_NE(session->Calls().back().argument->find("\"fileName\":\"keyed_\""), std::string::npos);
    ExpectReferencesOfTheWornState(*session);
}

INSTANTIATE_TEST_SUITE_P(Faults, PlainContentWrongKeyTest, ::testing::ValuesIn(WrongLengthKeys), KeyName);

class EncryptedContentWrongKeyTest : public SessionTest, public ::testing::WithParamInterface<WrongKey> {
protected:
    SessionOptions Options() const override {
        SessionOptions options;
        options.contentKey = "k3y-0f-s1xteen-b";
        return options;
    }
};

// Encrypted files stay cipher text: the initiation ends without an answer,
// every command is answered with its error text, and a right key mends it.
TEST_P(EncryptedContentWrongKeyTest, FailsEveryReadUntilTheRightKeyComes) {
    const nlohmann::json right = session->InitiateDocument();
    nlohmann::json wrong = right;
    wrong["decryptionKey"] = GetParam().key;
    EXPECT_FALSE(session->Initiate(wrong));
    EXPECT_TRUE(session->Log().Contains(Lumek::LogType::Exception, "JSON parse error"));

    session->ClearCalls();
    session->Command("SetAvatarAccessory", "hair_bun");
    nlohmann::json request = session->ExportDocument({{"wave", "keyed_", 16, 16}});
    request["decryptionKey"] = GetParam().key;
    session->Command("ExportAvatar", request.dump());
    ASSERT_EQ(session->Methods(), (std::vector<std::string>{"onErrorMessage", "onErrorMessage", "onAvatarExported"}));
    const std::string accessoryError = *session->Calls()[0].argument, exportError = *session->Calls()[1].argument;
    EXPECT_TRUE(accessoryError.starts_with("SetAvatarAccessory(hair_bun): ")) << accessoryError;
    EXPECT_TRUE(exportError.starts_with("ExportAvatar: ")) << exportError;
    EXPECT_EQ(session->Calls()[2].argument, Lumek::Json::ToJson(Model::Export::ExportResult()));

    ASSERT_TRUE(session->Initiate(right));
    session->ClearCalls();
    session->Command("SetAvatarAccessory", "hair_bun");
    EXPECT_EQ(session->Calls().at(0).argument, R"({"array":["hair_bun","shirt_tee","glasses_round"]})");
    ExpectReferencesOfTheWornState(*session);
}

INSTANTIATE_TEST_SUITE_P(Faults, EncryptedContentWrongKeyTest, ::testing::ValuesIn(WrongLengthKeys), KeyName);

}  // namespace
}  // namespace LumekAvatar::Testing

// Whole sessions on encrypted content with the key in every document, the
// log showing every level: no part of the key's text (a run of half its
// length or more) appears in any log line, any host call's argument, or any
// file the module writes, whether the commands succeed or fail and whether
// the documents are well formed or not.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/platform/Files.h"
#include "hardening/ChildProcess.h"
#include "hardening/SessionTest.h"

namespace LumekAvatar::Testing {
namespace {

namespace fs = std::filesystem;

struct SecretCase {
    const char* name;
    std::string key;
};

std::ostream& operator<<(std::ostream& out, const SecretCase& c) { return out << c.name; }

// Keys no other test uses: the log remembers every key it was given.
const SecretCase Keys[] = {
    {"Aes128", "Vq8#Lm2!Tz5@Wk9$"},
    {"Aes192WithQuotesAndBackslashes", R"(Rq"7\Jd2"Xw\9Np"4\Hs6"Bt)"},
    {"Aes256", "Gy3%Fh8^Cn1&Pb6*Ue4(Xk7)Dm2_Zs5+"},
    {"Aes128Utf8", "Ключ-8k=Mx12"},  // 12 characters, 16 bytes
};

// Looks for the key in texts the module gives out.
class SecretScan {
public:
    explicit SecretScan(std::string key) : _key(std::move(key)) {}

    // Whether `text` holds a run of the key's bytes at least half its length.
    bool Leaks(const std::string& text) const {
        const std::size_t run = (_key.size() + 1) / 2;
        for (std::size_t at = 0; at + run <= _key.size(); ++at)
            if (text.find(std::string_view(_key).substr(at, run)) != std::string::npos) return true;
        return false;
    }

private:
    std::string _key;
};

class SecretsTest : public SessionTest, public ::testing::WithParamInterface<SecretCase> {
protected:
    SessionOptions Options() const override {
        SessionOptions options;
        options.contentKey = GetParam().key;
        options.everyLogLevel = true;
        return options;
    }

    // Sends the command and steps a few frames for what it starts.
    void Send(const std::string& method, const std::string& argument = "") {
        session->Command(method, argument);
        session->Frames(10);
    }
    std::string Export(const std::vector<ExportEntry>& entries, const std::string& exportPath = "") {
        nlohmann::json request = session->ExportDocument(entries);
        if (!exportPath.empty()) request["exportPath"] = exportPath;
        return request.dump();
    }

    void ExpectNoLeak() {
        const SecretScan scan(GetParam().key);
        for (const auto& entry : session->Log().Entries())
            EXPECT_FALSE(scan.Leaks(entry.message)) << "log line: " << entry.message;
        for (const HostCall& call : session->Calls())
            EXPECT_FALSE(scan.Leaks(call.argument.value_or(""))) << call.method << "(" << *call.argument << ")";
        int files = 0;
        for (const auto& entry : fs::recursive_directory_iterator(session->FrameDir())) {
            EXPECT_FALSE(scan.Leaks(entry.path().filename().string())) << entry.path();
            if (!entry.is_regular_file()) continue;
            ++files;
            const auto bytes = Lumek::Files::ReadAllBytes(entry.path().string());
            EXPECT_FALSE(scan.Leaks(std::string(bytes.begin(), bytes.end()))) << entry.path();
        }
        EXPECT_GT(files, 0) << "the session wrote no frame";
    }
};

TEST_P(SecretsTest, TheKeyNeverLeavesTheModule) {
    const std::string key = GetParam().key;
    const std::string keyMember = nlohmann::json(key).dump();  // the key as a JSON string, quotes included

    // A document cut off inside the key, before any key was accepted.
    Send("Initiate", R"({"path":")" + session->ResourceDir().string() + R"(","decryptionKey":)" +
                         keyMember.substr(0, keyMember.size() - 1));
    Send("ExportAvatar", R"({"decryptionKey":)" + keyMember + R"(,"properties":[)");

    ASSERT_TRUE(session->Initiate(session->InitiateDocument()));
    for (const auto& [method, argument] : std::vector<std::pair<std::string, std::string>>{
             {"SetSkinColor", "7"},
             {"SetSkinColor", "99"},
             {"SetFaceTexture", session->Resource("faces/wink.jpg")},
             {"SetFaceTexture", session->Resource("faces/missing.png")},
             {"SetAvatarAccessory", "suit"},
             {"SetAvatarAccessory", "missing_hat"},
             {"UnsetAvatarAccessory", "suit"},
             {"SetAvatarAnimation", "jump"},
             {"SetAvatarAnimation", "missing_dance"},
             {"ExportAvatar", Export({{"wave", "wave_", 16, 16}, {"jump", "jump_", 16, 16}})},
             {"ExportAvatar", Export({{"wave", "a_", 16, 16}, {"missing_dance", "b_", 16, 16}})},
             {"ExportAvatar", Export({{"wave", "c_", 16, 16}}, (session->FrameDir() / "missing").string())},
             {"DisableRendering", ""},
             {"Pause", ""},
             {"Resume", ""},
         })
        Send(method, argument);

    // An initiation that fails in its routine (a face that is not there),
    // then malformed documents with a key that is known by now.
    nlohmann::json failing = session->InitiateDocument();
    failing["face"] = session->Resource("faces/missing.png");
    Send("Initiate", failing.dump());
    const std::string initiate = session->InitiateDocument().dump();
    Send("Initiate", initiate.substr(0, initiate.find(keyMember) + keyMember.size() / 2));
    Send("ExportAvatar", R"({"decryptionKey":)" + keyMember + R"(,"duration":"forty"})");

    // Decryption worked: the session was answered as on plain content.
    const std::vector<std::string> methods = session->Methods();
    EXPECT_EQ(std::count(methods.begin(), methods.end(), "onInitiated"), 1);
    EXPECT_EQ(std::count(methods.begin(), methods.end(), "onAvatarExported"), 3);
    EXPECT_TRUE(fs::exists(session->FrameDir() / "jump_001.png"));
    EXPECT_EQ(std::count(methods.begin(), methods.end(), "onErrorMessage"), 6);
    ExpectNoLeak();
}

INSTANTIATE_TEST_SUITE_P(Sessions, SecretsTest, ::testing::ValuesIn(Keys),
                         [](const auto& info) { return std::string(info.param.name); });

// Keys made of the mark that replaces them, and keys that overlap
// themselves: every log line still ends, with each run of the key replaced
// by one mark. Each key is a secret of its own child process, since the log
// keeps every key it was given.
struct MarkedKey {
    const char* name;
    std::string key;
    std::string id;      // an accessory id holding the key
    std::string marked;  // the id as the log shows it
};

std::ostream& operator<<(std::ostream& out, const MarkedKey& c) { return out << c.name; }

const MarkedKey MarkedKeys[] = {
    {"OneStar", "*", "no*such", "no***such"},
    {"TwoStars", "**", "no**such*", "no***such*"},
    {"ThreeStars", "***", "no****such", "no***such"},
    {"SelfOverlapping", "aa", "xaaax", "x***x"},
    {"SelfOverlappingTwice", "abab", "xabababx", "x***x"},
};

class MarkedKeyTest : public ::testing::TestWithParam<MarkedKey> {};

TEST_P(MarkedKeyTest, EveryLineEndsWithTheKeyMarked) {
    ExpectPassesInChild([] {
        const MarkedKey& c = GetParam();
        SessionOptions options;
        options.everyLogLevel = true;
        Session session(options);
        nlohmann::json document = session.InitiateDocument();
        document["decryptionKey"] = c.key;
        session.Command("Initiate", document.dump());
        session.Command("SetAvatarAccessory", c.id);
        // The accessory command is answered, and the next one too.
        session.Command("UnsetAvatarAccessory", c.id);
        ASSERT_EQ(session.Methods(), (std::vector<std::string>{"onErrorMessage", "onErrorMessage"}));
        EXPECT_TRUE(session.Log().Contains(Lumek::LogType::Exception, "/" + c.marked + ".json doesn't exist."));
        EXPECT_TRUE(session.Log().Contains(Lumek::LogType::Log, "SetAvatarAccessory: " + c.marked));
    });
}

INSTANTIATE_TEST_SUITE_P(Keys, MarkedKeyTest, ::testing::ValuesIn(MarkedKeys),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace LumekAvatar::Testing

/*
 * Runs the command line program with a decryption key given, misplaced or cut short, and requires
 * that neither output stream shows four characters of it in a row. The suite first prepares a
 * plain and a sealed resource folder and a truncated request, which the cases share. Each case
 * then puts the folder's path into its arguments and input, runs the program once, and checks the
 * exit status and both streams.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <ostream>

#include "e2e/CliRunner.h"

namespace LumekAvatar::Testing {
namespace {

const std::string Key = "Qz7Kx9Wv3Pm2Hr5T";

// Whether any four characters in a row of the key show in the text.
bool ShowsPartOfKey(const std::string& text) {
    // Adding to i, rather than taking 4 from size(), keeps the unsigned bound from wrapping for a
    // key shorter than four characters. With 16 characters i goes from 0 to 12, so 13 pieces are
    // looked for.
    for (std::size_t i = 0; i + 4 <= Key.size(); ++i)
        if (text.find(Key.substr(i, 4)) != std::string::npos) return true;
    return false;
}

struct SecretCase {
    // Also becomes the test's name, so it must be unique and hold nothing but letters, digits and
    // underscores.
    const char* what;
    std::string arguments;  // "{dir}" is the test's folder
    std::string input;
    int status;
};

// GoogleTest finds this through the argument's namespace and prints the parameter with it, so a
// listed or failed case shows its name instead of arguments that may hold the key.
void PrintTo(const SecretCase& c, std::ostream* out) { *out << c.what; }

class CliSecretsTest : public ::testing::TestWithParam<SecretCase> {
protected:
    // Runs once, before the first case. A failed ASSERT leaves this function early, so the files
    // after it are not written.
    static void SetUpTestSuite() {
        dir = new TempDir();
        ASSERT_EQ(RunCli("sample '" + (*dir / "res") + "'").status, 0);
        ASSERT_EQ(RunCli("sample '" + (*dir / "sealed") + "' --key " + Key).status, 0);
        // The text stops after 10 of the key's 16 characters, with neither quote nor brace closed,
        // so the parser fails inside the key. The temporary stream closes at the end of the
        // statement, and the file is complete before a case reads it.
        std::ofstream(*dir / "cut.json") << R"({"path":"res","decryptionKey":"Qz7Kx9Wv3P)";
    }
    static void TearDownTestSuite() { delete dir; }
    static TempDir* dir;
};

TempDir* CliSecretsTest::dir = nullptr;

std::string InDir(std::string text, const std::string& dir) {
    // The search goes on behind the inserted path, so a replacement is not scanned again. With
    // "/tmp/t", "{dir}/a {dir}/b" becomes "/tmp/t/a /tmp/t/b".
    for (auto at = text.find("{dir}"); at != std::string::npos; at = text.find("{dir}", at + dir.size()))
        text.replace(at, 5, dir);
    return text;
}

TEST_P(CliSecretsTest, NoOutputHoldsAnyPartOfTheKey) {
    const SecretCase& c = GetParam();
    const auto result = RunCli(InDir(c.arguments, dir->Path().string()), InDir(c.input, dir->Path().string()));
    EXPECT_EQ(result.status, c.status) << result.err;
    EXPECT_FALSE(ShowsPartOfKey(result.out)) << result.out;
    EXPECT_FALSE(ShowsPartOfKey(result.err)) << result.err;
}

// Unlike cut.json, this keeps the placeholder in its path, because InDir fills in the input of
// each case.
const std::string Cut = R"({"path":"{dir}/res","decryptionKey":"Qz7Kx9Wv3P)";

// Status 0 stands for a finished run, 1 for work that failed and 2 for a command line that is
// refused. The run cases end with 0 even where Initiate is broken. The key split across two lines
// leaves pieces of 6 and 10 characters, both long enough for ShowsPartOfKey to notice.
INSTANTIATE_TEST_SUITE_P(
    EveryCommand, CliSecretsTest,
    ::testing::Values(
        SecretCase{"KeyEqualsValueIsTheKey", "inspect {dir}/sealed/jump.assetbundle --key=" + Key, "", 0},
        SecretCase{"KeyEqualsValueForPack",
                   "pack {dir}/p.assetbundle {dir}/res/hair_short.json --key=" + Key, "", 0},
        SecretCase{"KeyFileEqualsPath", "encrypt --key-file={dir}/res/hair_short.json {dir}/res/idle.json {dir}/e",
                   "", 1},
        SecretCase{"KeyBeforeTheCommand", "--key=" + Key + " inspect {dir}/sealed/jump.assetbundle", "", 2},
        SecretCase{"KeyForACommandWithoutKeys", "preview {dir}/i.json --out {dir}/p.png --key=" + Key, "", 2},
        SecretCase{"KeyForBuiltin", "builtin {dir}/b --key " + Key, "", 2},
        SecretCase{"WrongKey", "inspect {dir}/res/jump.assetbundle --key=" + Key, "", 1},
        SecretCase{"MissingInput", "decrypt --key=" + Key + " {dir}/none {dir}/out", "", 1},
        SecretCase{"RequestCutInsideTheKey", "export {dir}/cut.json", "", 1},
        SecretCase{"RequestOnStandardInputCutInsideTheKey", "export -", Cut, 1},
        SecretCase{"ExportWithTheKeyThatFails", "export -",
                   "{\"path\":\"{dir}/sealed\",\"decryptionKey\":\"" + Key +
                       "\",\"exportPath\":\"{dir}/frames\",\"face\":\"{dir}/sealed/faces/smile.png\","
                       "\"properties\":[{\"animation\":\"no_such\",\"width\":8,\"height\":8,\"fileName\":\"n_\"}]}",
                   1},
        SecretCase{"InitiateCutInsideTheKey", "run", "Initiate " + Cut + "\n@frames 2\n", 0},
        SecretCase{"InitiateBrokenAcrossLines", "run",
                   "Initiate {\"path\":\"{dir}/res\",\"decryptionKey\":\"Qz7Kx9\n"
                   "Wv3Pm2Hr5T\"}\n@frames 2\n",
                   0},
        SecretCase{"InitiateWithTheKey", "run",
                   "Initiate {\"path\":\"{dir}/sealed\",\"reflection\":\"H\",\"decryptionKey\":\"" + Key +
                       "\",\"animation\":\"idle\",\"face\":\"{dir}/sealed/faces/smile.png\"}\n@wait onInitiated 5\n"
                       "SetAvatarAccessory no_such_thing\n",
                   0}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace LumekAvatar::Testing

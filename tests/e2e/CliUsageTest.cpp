/*
 * Checks the answers to help, version and unusable arguments, and that export takes its request
 * from standard input when a dash stands in place of the file. Help that was asked for belongs on
 * standard output with status 0, while a refused command line lists the commands on standard error
 * with status 2.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "e2e/CliRunner.h"

namespace LumekAvatar::Testing {
namespace {

TEST(CliUsage, HelpAndVersionAreAnsweredOnStandardOutput) {
    const struct {
        const char* arguments;
        // Just a fragment of the answer, so the rest of the help text and the later parts of the
        // version can change freely.
        const char* shows;
    } cases[] = {
        {"-h", "commands:"},
        {"--help", "commands:"},
        {"help", "commands:"},
        {"help pack", "usage: lumek-avatar pack OUT.assetbundle"},
        {"pack --help", "usage: lumek-avatar pack OUT.assetbundle"},
        {"inspect -h", "usage: lumek-avatar inspect ARCHIVE"},
        {"export x.json --help", "usage: lumek-avatar export"},
        {"--version", "lumek-avatar 0."},
    };
    for (const auto& c : cases) {
        const auto result = RunCli(c.arguments);
        EXPECT_EQ(result.status, 0) << c.arguments << "\n" << result.err;
        EXPECT_NE(result.out.find(c.shows), std::string::npos) << c.arguments << "\n" << result.out;
    }
    // The empty string runs the program with no arguments at all, which counts as wrong usage too.
    for (const char* wrong : {"", "help nothing", "nothing", "--verbose"}) {
        const auto result = RunCli(wrong);
        EXPECT_EQ(result.status, 2) << wrong;
        EXPECT_NE(result.err.find("commands:"), std::string::npos) << wrong << "\n" << result.err;
    }
}

TEST(CliUsage, ExportReadsTheRequestFromStandardInputForADash) {
    TempDir dir;
    ASSERT_EQ(RunCli("sample '" + (dir / "res") + "'").status, 0);
    const std::string res = dir / "res";
    // The raw strings end right at each inserted path, so the quotes around the paths stay part of
    // the JSON.
    const std::string request = R"({"path":")" + res + R"(","exportPath":")" + (dir / "out") + R"(","face":")" + res +
                                R"(/faces/smile.png","duration":250,"properties":[{"animation":"wave","width":32,)"
                                R"("height":32,"fileName":"w_"}]})";
    const auto result = RunCli("export -", request);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find(R"({"fileName":"w_","frames":)"), std::string::npos) << result.out;
    // Frame files carry the entry's fileName followed by a three-digit number that starts at 001.
    EXPECT_TRUE(std::filesystem::exists(dir / "out/w_001.png"));
}

}  // namespace
}  // namespace LumekAvatar::Testing

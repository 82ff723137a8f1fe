// Every input kept under tests/fuzz-regressions/<target>/ once crashed, hung,
// leaked, exhausted memory or broke an invariant in that fuzz target. Each is
// replayed through the target's entry function, which aborts on a broken
// invariant; where the fix gives a visible answer, the answer is checked too.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/FuzzEntries.h"

namespace LumekFuzz {
namespace {

namespace fs = std::filesystem;

struct KeptInput {
    std::string target;
    fs::path file;
};

std::vector<KeptInput> KeptInputs() {
    std::vector<KeptInput> inputs;
    const fs::path root = fs::path(LUMEK_SOURCE_DIR) / "tests" / "fuzz-regressions";
    for (const FuzzTarget& target : Targets()) {
        if (!fs::is_directory(root / target.name)) continue;
        for (const auto& entry : fs::directory_iterator(root / target.name))
            if (entry.is_regular_file()) inputs.push_back({target.name, entry.path()});
    }
    std::sort(inputs.begin(), inputs.end(), [](const KeptInput& a, const KeptInput& b) { return a.file < b.file; });
    return inputs;
}

std::vector<std::uint8_t> Bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::uint8_t> KeptBytes(const std::string& target, const std::string& name) {
    const fs::path file = fs::path(LUMEK_SOURCE_DIR) / "tests" / "fuzz-regressions" / target / name;
    EXPECT_TRUE(fs::is_regular_file(file)) << file;
    return Bytes(file);
}

class FuzzRegression : public testing::TestWithParam<KeptInput> {};

TEST_P(FuzzRegression, ReplaysWithoutAFinding) {
    const auto& input = GetParam();
    const auto bytes = Bytes(input.file);
    ASSERT_FALSE(bytes.empty()) << input.file;
    const auto target = std::find_if(Targets().begin(), Targets().end(),
                                     [&](const FuzzTarget& t) { return input.target == t.name; });
    ASSERT_NE(target, Targets().end());
    EXPECT_NO_THROW(target->entry(bytes));
}

INSTANTIATE_TEST_SUITE_P(Kept, FuzzRegression, testing::ValuesIn(KeptInputs()),
                         [](const testing::TestParamInfo<KeptInput>& info) {
                             std::string name = info.param.target + "_" + info.param.file.filename().string();
                             std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
                             return name;
                         });

bool Called(const std::vector<HostCall>& calls, const std::string& method, const std::string& fragment) {
    return std::any_of(calls.begin(), calls.end(), [&](const HostCall& call) {
        return call.method == method && call.argument.value_or("").find(fragment) != std::string::npos;
    });
}

// Seventeen entries of 2048 x 2048 in a 1.2 KB document used to build every
// scene, each holding its render target through the run (a few such
// documents took gigabytes); the run's pixels are bounded now.
TEST(FuzzRegressionAnswers, AnExportOverTheRunPixelsIsRefusedBeforeAnySceneIsBuilt) {
    const auto calls = BridgeDocuments(KeptBytes("bridge_documents", "export-entries-over-run-pixels"));
    EXPECT_TRUE(Called(calls, "onErrorMessage", "ExportAvatar: Export: the request's entries hold more than"));
    EXPECT_TRUE(Called(calls, "onAvatarExported", "\"properties\":[]"));
}

}  // namespace
}  // namespace LumekFuzz

/*
 * Checks JsonArray in both directions: ToJson wraps a list as a document with the single member
 * "array", while GetArray and GetList take the bare array text. The round-trip test therefore cuts
 * the array out of the written document with ArrayOf before reading it back. The test of reading
 * also goes through the shared log, adding a sink and changing the filter for one call.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "Model/Resource/AvatarResource.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Log.h"
#include "util/JsonArray.h"

namespace LumekAvatar {
namespace {

using Model::Resource::AvatarResource;

TEST(JsonArray, WritesTheListWrapperDocument) {
    const std::array<std::int32_t, 3> codes{10, 21, -3};
    // The second, default-made record shows that empty fields are written as empty strings rather
    // than left out.
    std::vector<std::shared_ptr<AvatarResource>> props{std::make_shared<AvatarResource>("flag", "hand_R"),
                                                       std::make_shared<AvatarResource>()};
    struct Case {
        const char* name;
        std::string json;
        std::string expected;
    };
    const Case cases[] = {
        {"no ids", JsonArray::ToJson(std::vector<std::string>{}), R"({"array":[]})"},
        {"ids in list order", JsonArray::ToJson(std::vector<std::string>{"b", "a"}), R"({"array":["b","a"]})"},
        {"texts needing escapes", JsonArray::ToJson(std::vector<std::string>{"say \"hi\"\n"}),
         R"({"array":["say \"hi\"\n"]})"},
        {"an array of numbers", JsonArray::ToJson(std::span(codes)), R"({"array":[10,21,-3]})"},
        {"records as objects", JsonArray::ToJson(props),
         R"({"array":[{"id":"flag","attach":"hand_R"},{"id":"","attach":""}]})"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.json, c.expected) << c.name;
}

TEST(JsonArray, ReadsArraysAndLogsTheWrappedText) {
    auto capture = std::make_shared<Lumek::CaptureLogSink>();
    Lumek::Log::AddSink(capture);
    const auto previousFilter = Lumek::Log::Filter();
    Lumek::Log::SetFilter(Lumek::LogType::Log);
    const auto numbers = JsonArray::GetArray<std::int32_t>("[1,2]");
    // Both log settings are put back before the checks, since a failing ASSERT returns from the
    // test at once and would leave them changed for later tests.
    Lumek::Log::SetFilter(previousFilter);
    Lumek::Log::RemoveSink(capture);

    EXPECT_EQ(numbers, (std::vector<std::int32_t>{1, 2}));
    const auto entries = capture->Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].type, Lumek::LogType::Log);
    EXPECT_EQ(entries[0].message, R"(GetArray: { "array": [1,2]})");
}

// The value of the document's one member: the JSON array itself.
std::string ArrayOf(const std::string& document) {
    const auto first = document.find('[');
    // From the first '[' to the last ']', both included: {"array":["a"]} gives ["a"].
    return document.substr(first, document.rfind(']') - first + 1);
}

TEST(JsonArray, ListsRoundTrip) {
    const std::vector<std::string> ids{"hair_short", "glasses", ""};
    EXPECT_EQ(JsonArray::GetList<std::string>(ArrayOf(JsonArray::ToJson(ids))), ids);
    const std::vector<std::shared_ptr<AvatarResource>> props{std::make_shared<AvatarResource>("flag", "hand_R")};
    const auto read = JsonArray::GetList<std::shared_ptr<AvatarResource>>(ArrayOf(JsonArray::ToJson(props)));
    ASSERT_EQ(read.size(), 1u);
    // Reading makes a new record, so the pointers differ while the contents match.
    EXPECT_NE(read[0], props[0]);
    EXPECT_TRUE(read[0]->Equals(props[0].get()));
    EXPECT_EQ(read[0]->attach, "hand_R");
}

TEST(JsonArray, TextsThatAreNoArrayOfTheElementTypeAreFormatErrors) {
    // The last text is balanced only inside the wrapper, where it becomes { "array": [1]}, {"y":
    // 2}: a complete object followed by more text, which must be refused too.
    const char* cases[] = {"", "[1,", "{}", "\"x\"", "null", "[\"a\"]", "[1.5]", "[1] x", "[1]}, {\"y\": 2"};
    for (const char* text : cases)
        EXPECT_THROW(JsonArray::GetArray<std::int32_t>(text), Lumek::FormatException) << text;
}

}  // namespace
}  // namespace LumekAvatar

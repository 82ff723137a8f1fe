/*
 * Checks how JSON text is turned into records and back, using two small structs as samples. Each
 * struct hands its names and members to a visitor in VisitFields, and both reading and writing go
 * through that one list. The tests cover defaults, output order, blank input and refused input.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Exceptions.h"
#include "engine/json/JsonRecord.h"

namespace Lumek {
namespace {

// Used as a list element in Record, to show that records nest through shared pointers.
struct Inner {
    std::string id;
    std::int32_t type = 0;
    template <class V>
    void VisitFields(V& v) {
        v("id", id);
        v("type", type);
    }
};

struct Record {
    std::optional<std::string> path;
    // The values 7 and 1.5 differ from zero so that a member left alone can be told from one that
    // was reset.
    std::int32_t width = 7;
    float scale = 1.5f;
    bool flag = false;
    std::vector<std::string> names;
    std::vector<std::shared_ptr<Inner>> inner;
    template <class V>
    void VisitFields(V& v) {
        v("path", path);
        v("width", width);
        v("scale", scale);
        v("flag", flag);
        v("names", names);
        v("inner", inner);
    }
};

TEST(JsonRecord, AbsentMembersKeepConstructorValues) {
    auto record = Json::FromJson<Record>(R"({"names":["a","b"],"unknown":3})");
    ASSERT_TRUE(record);
    EXPECT_FALSE(record->path.has_value());
    EXPECT_EQ(record->width, 7);
    EXPECT_EQ(record->names, (std::vector<std::string>{"a", "b"}));
}

TEST(JsonRecord, WritesCompactDocumentsInFieldOrder) {
    Record record;
    record.path = "dir";
    record.inner.push_back(std::make_shared<Inner>(Inner{"x", 10}));
    EXPECT_EQ(Json::ToJson(record),
              R"({"path":"dir","width":7,"scale":1.5,"flag":false,"names":[],"inner":[{"id":"x","type":10}]})");
    Record empty;
    // An unset path is written as an empty text, neither null nor left out.
    EXPECT_EQ(Json::ToJson(empty).substr(0, 10), R"({"path":"")");
}

TEST(JsonRecord, BlankAndNulPaddedTexts) {
    EXPECT_EQ(Json::FromJson<Record>(""), nullptr);
    // The explicit length is needed, as the text would otherwise end at its first NUL.
    EXPECT_EQ(Json::FromJson<Record>(std::string(" \n\0\0", 4)), nullptr);
    auto padded = Json::FromJson<Record>(std::string(R"({"width":3})") + std::string(12, '\0'));
    ASSERT_TRUE(padded);
    EXPECT_EQ(padded->width, 3);
}

TEST(JsonRecord, MalformedDocumentsAreFormatErrors) {
    // Wrong types are refused, not converted: 1.5 is no integer, 1 is no bool, and 99999999999 is
    // above the int32 limit of 2147483647. The array element with a bad type shows that errors
    // inside nested records come through too.
    const char* cases[] = {
        "{", "[1,2]", "nonsense", R"({"width":"wide"})", R"({"width":1.5})", R"({"width":99999999999})",
        R"({"names":"a"})", R"({"names":[1]})", R"({"inner":[{"type":"x"}]})", R"({"path":3})", R"({"flag":1})",
    };
    for (const char* text : cases) EXPECT_THROW(Json::FromJson<Record>(text), FormatException) << text;
}

}  // namespace
}  // namespace Lumek

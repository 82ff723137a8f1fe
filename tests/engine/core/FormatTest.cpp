/*
 * Pins the exact text that Format gives for mixed arguments and for floats, where FloatText and
 * Format have to agree.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "engine/core/Format.h"

namespace Lumek {
namespace {

struct Named : Object {
    std::string ToString() const override { return "named"; }
};

TEST(Format, CompositeFieldsTakeTheModulesTextForms) {
    const std::shared_ptr<Named> absent;
    EXPECT_EQ(Format("LoadFile: path={0}, type={1}, isAbsolutePath={2}", "a.json", "String", false),
              "LoadFile: path=a.json, type=String, isAbsolutePath=False");
    EXPECT_EQ(Format("{0}|{1}|{0}", true, 12), "True|12|True");
    // An object prints through its ToString; a null pointer prints as nothing.
    EXPECT_EQ(Format("{0} and [{1}]", Named(), absent), "named and []");
    EXPECT_EQ(Format("{0}", std::optional<std::string>()), "");
    // The 03 is a minimum width: 9 is padded to 009, while 1000 keeps its four digits.
    EXPECT_EQ(Format("/{0}{1:03}.png", "idle", 9), "/idle009.png");
    EXPECT_EQ(Format("/{0}{1:03}.png", "idle", 1000), "/idle1000.png");
}

TEST(Format, FloatsUseTheShortestRoundTripText) {
    // A third needs eight digits to read back as the same float; negative zero keeps its sign.
    const struct {
        float value;
        const char* text;
    } cases[] = {{1.0f, "1"}, {0.1f, "0.1"}, {2.5f, "2.5"}, {1.0f / 3.0f, "0.33333334"}, {-0.0f, "-0"}};
    for (const auto& c : cases) {
        EXPECT_EQ(FloatText(c.value), c.text);
        EXPECT_EQ(Format("{0}", c.value), c.text);
    }
}

}  // namespace
}  // namespace Lumek

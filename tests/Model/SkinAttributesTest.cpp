/*
 * Checks the lookup of skin palette entries by an id given as text. The id is first read as a
 * 32-bit integer and then used as an index, so a bad id can fail as text, as a number or as an
 * index. The tests cover the colours found, their order from light to dark and the kind of each
 * failure.
 */
#include <gtest/gtest.h>

#include <glm/vec4.hpp>
#include <string>

#include "Model/Resource/SkinAttributes.h"
#include "engine/core/Exceptions.h"

namespace LumekAvatar::Model::Resource {
namespace {

// The float divisor matters: 153 / 255.0f is 0.6, while whole-number division would give 0. The
// colours are later compared exactly, without a tolerance.
glm::vec4 Rgb(int red, int green, int blue) { return glm::vec4(red / 255.0f, green / 255.0f, blue / 255.0f, 1.0f); }

TEST(SkinAttributes, PaletteEntries) {
    struct Case {
        const char* id;
        glm::vec4 skin, shadow, light;
    };
    // The later rows reach their entries through unusual spellings: blanks around the number, a
    // plus sign, "-0" for 0 and a long run of leading zeros that must not count as overflow.
    const Case cases[] = {
        {"0", Rgb(0xEC, 0xDB, 0xD2), Rgb(0x1F, 0x13, 0x16), Rgb(0x60, 0x60, 0x60)},
        {"12", Rgb(153, 130, 110), Rgb(0x9F, 0x66, 0x62), Rgb(255, 255, 255)},
        {"20", Rgb(0x5E, 0x4A, 0x3E), Rgb(0xF1, 0xD9, 0xD9), Rgb(255, 255, 255)},
        {" 12 ", Rgb(153, 130, 110), Rgb(0x9F, 0x66, 0x62), Rgb(255, 255, 255)},
        {"\t+7\r\n", Rgb(0xC5, 0xB0, 0xA3), Rgb(0x54, 0x2B, 0x23), Rgb(0x9C, 0x9C, 0x9C)},
        {"-0", Rgb(0xEC, 0xDB, 0xD2), Rgb(0x1F, 0x13, 0x16), Rgb(0x60, 0x60, 0x60)},
        {"00000000000000000019", Rgb(0x63, 0x4E, 0x3F), Rgb(0xFD, 0xCC, 0xC9), Rgb(255, 255, 255)},
    };
    for (const auto& c : cases) {
        const auto entry = SkinAttributes::Find(c.id);
        ASSERT_TRUE(entry) << c.id;
        EXPECT_EQ(entry->SkinColor(), c.skin) << c.id;
        EXPECT_EQ(entry->ShadowColor(), c.shadow) << c.id;
        EXPECT_EQ(entry->LightColor(), c.light) << c.id;
    }
}

TEST(SkinAttributes, SkinColoursRunFromLightToDark) {
    // Starts at white, the upper limit of each channel, so the first entry has something to be
    // compared with.
    glm::vec4 previous(1.0f);
    for (int id = 0; id < SkinAttributes::PaletteSize; ++id) {
        const glm::vec4 skin = SkinAttributes::Find(std::to_string(id))->SkinColor();
        // Red, green and blue are checked separately, and equal neighbours pass. One channel
        // growing lighter fails even if the colour as a whole gets darker.
        for (int channel = 0; channel < 3; ++channel) EXPECT_LE(skin[channel], previous[channel]) << id;
        EXPECT_EQ(skin.a, 1.0f) << id;
        previous = skin;
    }
}

TEST(SkinAttributes, BadIdsFailWithTheirKindOfError) {
    enum class Failure { Format, Overflow, Index };
    struct Case {
        const char* id;
        Failure failure;
    };
    // The rows mark the borders between the errors. 2147483648 is one past the 32-bit range and
    // overflows, while 2147483647 still fits and fails only as an index. "99999999999x" is a
    // format error although its digits alone would overflow, so bad characters take precedence.
    const Case cases[] = {
        {"", Failure::Format},
        {"  ", Failure::Format},
        {"abc", Failure::Format},
        {"1.5", Failure::Format},
        {"1 2", Failure::Format},
        {"0x10", Failure::Format},
        {"12a", Failure::Format},
        {"+-1", Failure::Format},
        {"-", Failure::Format},
        {"99999999999x", Failure::Format},
        {"2147483648", Failure::Overflow},
        {"-2147483649", Failure::Overflow},
        {"99999999999", Failure::Overflow},
        {"21", Failure::Index},
        {"-1", Failure::Index},
        {"2147483647", Failure::Index},
        {"-2147483648", Failure::Index},
    };
    for (const auto& c : cases) {
        // EXPECT_THROW takes the exception type at compile time, so each kind needs its own
        // branch.
        switch (c.failure) {
        case Failure::Format:
            EXPECT_THROW(SkinAttributes::Find(c.id), Lumek::FormatException) << '"' << c.id << '"';
            break;
        case Failure::Overflow:
            EXPECT_THROW(SkinAttributes::Find(c.id), Lumek::OverflowException) << c.id;
            break;
        case Failure::Index:
            EXPECT_THROW(SkinAttributes::Find(c.id), Lumek::IndexOutOfRangeException) << c.id;
            break;
        }
    }
}

TEST(SkinAttributes, ErrorsNameTheId) {
    // Catches by hand because the message has to be examined, not just the type.
    try {
        SkinAttributes::Find("21");
        // Without this line a lookup that throws nothing would let the test pass.
        FAIL() << "21 is outside the palette";
    } catch (const Lumek::IndexOutOfRangeException& failure) {
        EXPECT_NE(std::string(failure.what()).find("21"), std::string::npos) << failure.what();
    }
}

}  // namespace
}  // namespace LumekAvatar::Model::Resource

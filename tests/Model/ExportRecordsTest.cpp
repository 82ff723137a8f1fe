/*
 * Checks how export requests and results pass between JSON documents, records and text forms.
 * Requests are parsed from literal JSON and examined field by field or through their text form.
 * Results are built in code, written out and read back. The round trips lean on the text form to
 * show that the second record matches the first. Each test builds its own records, so the tests
 * share nothing but the constant texts and may run in any order.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Model/Export/ExportConfig.h"
#include "Model/Export/ExportResult.h"
#include "engine/core/Exceptions.h"
#include "engine/json/JsonRecord.h"

namespace LumekAvatar::Model::Export {
namespace {

// The same characters stand inside FullRequest, so the two must change together. One test compares
// the parsed member with this constant, another searches the text form for pieces of it.
constexpr const char* Key = "Qz7#Kv9!Wm4$";

// The two entries of "properties" name their members in different orders, so a reader that went by
// position instead of by name would be caught. The adjacent raw literals join into one document
// without line breaks.
constexpr const char* FullRequest =
    R"({"path":"/data/res","exportPath":"/data/out","reflection":"com.host.AvatarBridge","decryptionKey":"Qz7#Kv9!Wm4$",)"
    R"("duration":40,"face":"/data/face.png","skin":"3","accessory":["hair_short","glasses"],)"
    R"("properties":[{"animation":"wave","width":512,"height":256,"fileName":"wave_"},)"
    R"({"fileName":"idle_","animation":"idle","height":128,"width":64}]})";

TEST(ExportConfig, ReadsTheRequestDocument) {
    const auto config = Lumek::Json::FromJson<ExportConfig>(FullRequest);
    // Stops the test here when nothing was read, because the lines below dereference the record.
    ASSERT_TRUE(config);
    EXPECT_EQ(config->path, "/data/res");
    EXPECT_EQ(config->exportPath, "/data/out");
    EXPECT_EQ(config->reflection, "com.host.AvatarBridge");
    EXPECT_EQ(config->decryptionKey, Key);
    EXPECT_EQ(config->duration, 40);
    EXPECT_EQ(config->face, "/data/face.png");
    EXPECT_EQ(config->skin, "3");
    EXPECT_EQ(config->accessory, (std::vector<std::string>{"hair_short", "glasses"}));
    ASSERT_EQ(config->properties.size(), 2u);
    // In this entry height 128 comes before width 64 in the document, so swapped fields would show
    // up here.
    const auto& idle = *config->properties[1];
    EXPECT_EQ(idle.animation, "idle");
    EXPECT_EQ(idle.width, 64);
    EXPECT_EQ(idle.height, 128);
    EXPECT_EQ(idle.fileName, "idle_");
}

TEST(ExportConfig, AbsentMembersKeepTheConstructorValues) {
    // The empty object inside "properties" still has to produce an entry, one with nothing set.
    const auto config = Lumek::Json::FromJson<ExportConfig>(R"({"exportPath":"/out","properties":[{}]})");
    ASSERT_TRUE(config);
    // These members are optional texts, so a member left out differs from one given as "". The
    // loop goes over pointers to avoid copying them.
    for (const auto* text : {&config->path, &config->reflection, &config->decryptionKey, &config->face, &config->skin})
        EXPECT_FALSE(text->has_value());
    EXPECT_EQ(config->duration, 0);
    EXPECT_TRUE(config->accessory.empty());
    ASSERT_EQ(config->properties.size(), 1u);
    EXPECT_FALSE(config->properties[0]->animation.has_value());
    EXPECT_EQ(config->properties[0]->width, 0);
    EXPECT_EQ(config->properties[0]->height, 0);
    EXPECT_FALSE(config->properties[0]->fileName.has_value());
    const auto bare = Lumek::Json::FromJson<ExportConfig>("{}");
    ASSERT_TRUE(bare);
    EXPECT_TRUE(bare->properties.empty());
}

// The sticker members, each optional: read when given, absent (or null)
// otherwise, and written back so that a request read again is the same one.
TEST(ExportConfig, StickerMembersReadAndRoundTrip) {
    // The first entry gives each sticker member a value. The second mixes the two ways of being
    // absent: quality and canvas are null, while format, crop and background are left out.
    const auto config = Lumek::Json::FromJson<ExportConfig>(
        R"({"properties":[{"fileName":"w_","format":"webp","quality":0,"crop":true,"background":"#FFFFFF80",)"
        R"("canvas":{"width":512,"height":480,"margin":16}},{"fileName":"p_","quality":null,"canvas":null}]})");
    ASSERT_TRUE(config);
    const auto& sticker = *config->properties[0];
    EXPECT_EQ(sticker.format, "webp");
    EXPECT_EQ(sticker.quality, 0) << "quality 0 is a quality, not an absent one";
    EXPECT_TRUE(sticker.crop);
    EXPECT_EQ(sticker.background, "#FFFFFF80");
    ASSERT_TRUE(sticker.canvas);
    EXPECT_EQ(sticker.canvas->height, 480);
    EXPECT_EQ(sticker.canvas->margin, 16);
    // Members of the basic form print even when unset, as an empty text or 0. The sticker members
    // follow only when they are given, as the shorter text of the second entry below shows.
    EXPECT_EQ(sticker.ToString(), "animation:, width:0, height:0, fileName: w_, format: webp, quality: 0, crop: true, "
                                  "background: #FFFFFF80, canvas: 512x480, margin 16");
    const auto& plain = *config->properties[1];
    EXPECT_FALSE(plain.quality.has_value());
    EXPECT_FALSE(plain.crop);
    EXPECT_FALSE(plain.canvas);
    EXPECT_EQ(plain.ToString(), "animation:, width:0, height:0, fileName: p_") << "the text form of an entry without them";

    // Writes the record out and reads it again. The first entry's text form shows its sticker
    // members, so equal texts mean that they survived, including quality 0. The second entry must
    // come back still without quality and canvas.
    const auto again = Lumek::Json::FromJson<ExportConfig>(Lumek::Json::ToJson(*config));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->properties[0]->ToString(), sticker.ToString());
    EXPECT_FALSE(again->properties[1]->quality.has_value());
    EXPECT_FALSE(again->properties[1]->canvas);
}

TEST(ExportConfig, MalformedRequestsAreFormatErrors) {
    // Each text breaks one rule: a quoted number, a text in place of a list, a fraction for an
    // integer, a number for a text, an array at the top or a missing closing brace. The later ones
    // do the same to the sticker members. A null quality is accepted elsewhere, but "75" in quotes
    // is not converted.
    const char* cases[] = {R"({"duration":"40"})", R"({"accessory":"hat"})", R"({"properties":[{"width":1.5}]})",
                           R"({"skin":3})",        R"([{"path":"x"}])",      R"({"path":"x")",
                           R"({"properties":[{"quality":"75"}]})", R"({"properties":[{"quality":7.5}]})",
                           R"({"properties":[{"crop":"yes"}]})",   R"({"properties":[{"canvas":[512,512]}]})",
                           R"({"properties":[{"format":1}]})"};
    // The failing text is added to the message, since the loop would otherwise not tell which case
    // went wrong.
    for (const char* text : cases)
        EXPECT_THROW(Lumek::Json::FromJson<ExportConfig>(text), Lumek::FormatException) << text;
}

TEST(ExportConfig, TextFormShowsEverythingButTheKey) {
    const auto config = Lumek::Json::FromJson<ExportConfig>(FullRequest);
    ASSERT_TRUE(config);
    const std::string text = config->ToString();
    // The comparison is exact, down to the two blanks before "properties" and the nested dump,
    // whose items start on lines of their own. Changing any separator in the text form means
    // changing this literal.
    EXPECT_EQ(text,
              "path: /data/res, exportPath: /data/out, reflection: com.host.AvatarBridge, duration:40, "
              "face: /data/face.png, skin: 3, accessory: count: 2\n  - hair_short\n  - glasses,  properties: count: 2\n"
              "  - animation:wave, width:512, height:256, fileName: wave_\n"
              "  - animation:idle, width:64, height:128, fileName: idle_");
    const std::string key = Key;
    // Looks for each run of three neighbouring characters, so a shortened or partly masked key in
    // the text fails as well. With 12 characters, `at` runs from 0 to 9. Writing the bound as `at
    // + 3 <= size` avoids an unsigned subtraction that would wrap for a key shorter than three.
    for (std::size_t at = 0; at + 3 <= key.size(); ++at)
        EXPECT_EQ(text.find(key.substr(at, 3)), std::string::npos) << key.substr(at, 3);
}

TEST(ExportConfig, EmptyRequestTextFormAndAddProperty) {
    ExportConfig config;
    EXPECT_EQ(
        config.ToString(),
        "path: , exportPath: , reflection: , duration:0, face: , skin: , accessory: count: 0,  properties: count: 0");
    // Both calls use the same animation name and both entries must stay, in the order of the
    // calls. The second shows that a width of -1 is stored as given and that an absent file name
    // prints as nothing.
    config.AddProperty("jump", 32, 16, "jump_");
    config.AddProperty("jump", -1, 0, std::nullopt);
    ASSERT_EQ(config.properties.size(), 2u);
    EXPECT_EQ(config.properties[0]->ToString(), "animation:jump, width:32, height:16, fileName: jump_");
    EXPECT_EQ(config.properties[1]->ToString(), "animation:jump, width:-1, height:0, fileName: ");
    EXPECT_EQ(ExportConfig::Property().ToString(), "animation:, width:0, height:0, fileName: ");
}

TEST(ExportResult, DocumentAndTextForm) {
    ExportResult result;
    // An untouched result still writes both members, so the host finds an empty text and an empty
    // list instead of missing names.
    EXPECT_EQ(Lumek::Json::ToJson(result), R"({"exportPath":"","properties":[]})");
    EXPECT_EQ(result.ToString(), "exportPath: , properties: count: 0");
    result.exportPath = "/data/out";
    // Two entries with one file name but different frame counts: neither replaces the other, and
    // the document keeps them in the order they were added.
    result.AddProperty("wave_", 25);
    result.AddProperty("wave_", 50);
    EXPECT_EQ(
        Lumek::Json::ToJson(result),
        R"({"exportPath":"/data/out","properties":[{"fileName":"wave_","frames":25},{"fileName":"wave_","frames":50}]})");
    EXPECT_EQ(
        result.ToString(),
        "exportPath: /data/out, properties: count: 2\n  - fileName: wave_, frames:25\n  - fileName: wave_, frames:50");
    EXPECT_EQ(ExportResult::Property().ToString(), "fileName: , frames:0");
    // The host's side reads the same document back.
    const auto read = Lumek::Json::FromJson<ExportResult>(Lumek::Json::ToJson(result));
    ASSERT_TRUE(read);
    // Equal text forms stand for equal content here, since the text shows the path and each
    // entry's file name and frame count.
    EXPECT_EQ(read->ToString(), result.ToString());
}

}  // namespace
}  // namespace LumekAvatar::Model::Export

/*
 * Runs sequences of set, unset and reset calls on an avatar and checks which accessories it wears
 * afterwards. The table-driven part writes a small catalogue to the temporary resource directory,
 * loads the defaults from there, replays a case's steps and compares the last failure, the worn
 * ids in order and the expected log lines. It then counts scene objects and archive references, so
 * an accessory dropped from the list but left in the scene is noticed. The tests after the table
 * cover matching by content, absent accessories and a descriptor whose file name differs from its
 * id.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "Model/Resource/AvatarAccessory.h"
#include "avatar/AvatarFixture.h"

namespace LumekAvatar::Testing {
namespace {

using Model::Resource::AvatarAccessory;

// The accessories the cases use: a letter names one, the number its type.
const std::map<std::string, std::int32_t> Catalogue{{"A", 10}, {"A2", 10}, {"K", 10}, {"H", 11}, {"B", 20},
                                                    {"C", 20}, {"S", 21}, {"G", 30}, {"X", 40}};

// One call on the avatar. Reset reads no id, which is why the cases write it as {S::Reset} and
// leave the string empty.
struct Step {
    enum Kind { Set, Unset, Reset } kind;
    std::string id;
};

// A case that leaves out the trailing fields expects no failure and asks for no log lines.
struct AccessoryCase {
    const char* name;
    std::vector<std::string> defaults;
    std::vector<Step> steps;
    // Order counts: the list is compared as it stands with what CurrentAccessoryIds returns.
    std::vector<std::string> worn;
    std::string failure;              // of the last step, {dir} for the resource directory; empty: none
    std::vector<std::string> lines;   // information lines that must appear
};

void PrintTo(const AccessoryCase& c, std::ostream* out) { *out << c.name; }

// The form in which the log shows a catalogue accessory: A becomes "id: A, attach: head, type: 10,
// mesh: A_mesh, objects: count: 0". An id outside the catalogue throws from at().
std::string Text(const std::string& id) {
    return "id: " + id + ", attach: head, type: " + std::to_string(Catalogue.at(id)) + ", mesh: " + id +
           "_mesh, objects: count: 0";
}

class AccessoryRulesTest : public AvatarFixture, public ::testing::WithParamInterface<AccessoryCase> {
protected:
    void SetUp() override {
        // The base set-up has to come first, because it chooses the directory the accessories are
        // written to.
        AvatarFixture::SetUp();
        for (const auto& [id, type] : Catalogue) WriteAccessory(MeshSpec{.id = id, .type = type});
    }
};

TEST_P(AccessoryRulesTest, WornIdsFollowTheRules) {
    const AccessoryCase& c = GetParam();
    Avatar& avatar = MakeAvatar();
    std::vector<std::shared_ptr<AvatarAccessory>> defaults;
    for (const auto& id : c.defaults) defaults.push_back(AvatarAccessory::Load(id));
    avatar.SetDefaultAccessory(defaults);

    std::string failure;
    for (const Step& step : c.steps) {
        // Overwritten at each step, so only the last step's failure is compared; an earlier one
        // would have to show in the worn ids or the log.
        failure = FailureOf([&] {
            if (step.kind == Step::Set) avatar.SetAccessory(step.id);
            if (step.kind == Step::Unset) avatar.UnsetAccessory(step.id);
            if (step.kind == Step::Reset) avatar.ResetAccessories();
        });
    }
    // The directory has a random name, so the table cannot spell it out; 5 is the length of the
    // placeholder.
    std::string expectedFailure = c.failure;
    if (const auto dir = expectedFailure.find("{dir}"); dir != std::string::npos)
        expectedFailure.replace(dir, 5, directory);
    EXPECT_EQ(failure, expectedFailure);
    EXPECT_EQ(avatar.CurrentAccessoryIds(), c.worn);
    for (const std::string& line : c.lines) EXPECT_TRUE(Logged(line)) << line;

    // Exactly the worn accessories have their object, holding one reference.
    for (const auto& [id, type] : Catalogue) {
        // 1 for a worn id and 0 for the rest, so a leftover object or reference of an accessory
        // taken off fails here too.
        const int expected = std::count(c.worn.begin(), c.worn.end(), id);
        EXPECT_EQ(ObjectsNamed(id + "_mesh"), expected) << id;
        EXPECT_EQ(References(id + "_mesh"), expected) << id;
    }
}

using S = Step;

// In ConflictCoversFreedTypesWithDefaults, S (21) and the defaults A (10) and B (20) are on
// together at one point; the exclusive types of C, 20 and 21, then take off B and S, while A
// stays. The closing lambda turns the case name into the test's suffix, so names must be unique
// and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Accessories, AccessoryRulesTest,
    ::testing::Values(
        AccessoryCase{"EqualAccessoryIsSkipped", {}, {{S::Set, "A"}, {S::Set, "A"}}, {"A"}, "",
                      {"SetAccessory: skip attaching existent object " + Text("A")}},
        AccessoryCase{"SameTypeReplacesWithoutDefaults", {"H"}, {{S::Set, "A"}, {S::Set, "K"}}, {"K"}, "",
                      {"SetAccessory: detaching exclusive objects for 10 > count: 1\n  - " + Text("A")}},
        // C takes the slot S vacated last; A keeps its later one.
        AccessoryCase{"ConflictCoversFreedTypesWithDefaults",
                      {"A", "B"},
                      {{S::Set, "S"}, {S::Set, "C"}},
                      {"C", "A"},
                      "",
                      {"SetAccessory: attaching default objects for 10 > count: 1\n  - " + Text("A"),
                       "SetAccessory: attaching default objects for 20 > count: 1\n  - " + Text("B"),
                       "SetAccessory: exclusive types for 20 > count: 2\n  - 20\n  - 21",
                       "SetAccessory: detaching exclusive objects for 20 > count: 1\n  - " + Text("B"),
                       "SetAccessory: detaching exclusive objects for 21 > count: 1\n  - " + Text("S"),
                       "RefreshCurrentAccessories: ListMultimap(3)\n21 => " + Text("S") + " \n10 => " + Text("A") +
                           " \n20 => " + Text("B") + " ",
                       "SetAccessory: complete > ListMultimap(2)\n20 => " + Text("C") + " \n10 => " + Text("A") + " "}},
        // The default step puts on every free type's defaults without asking
        // the table, so H joins G although the two exclude each other.
        AccessoryCase{"DefaultStepDoesNotConsultTheTable",
                      {"H"},
                      {{S::Set, "S"}, {S::Set, "G"}, {S::Set, "C"}},
                      {"C", "G", "H"}},
        AccessoryCase{"UnsettingADefaultPutsItBack", {"A"}, {{S::Set, "A"}, {S::Unset, "A"}}, {"A"}, "",
                      {"UnsetAccessory: attaching default object " + Text("A")}},
        AccessoryCase{"UnsetRestoresDefaultsInTheirKeyOrder",
                      {"A", "B"},
                      {{S::Set, "S"}, {S::Unset, "S"}},
                      {"A", "B"},
                      "",
                      {"UnsetAccessory: current types count: 0",
                       "UnsetAccessory: complete > ListMultimap(2)\n10 => " + Text("A") + " \n20 => " + Text("B") +
                           " "}},
        AccessoryCase{"UnsetSkipsADefaultThatConflicts",
                      {"H"},
                      {{S::Set, "G"}, {S::Set, "K"}, {S::Unset, "K"}},
                      {"G"},
                      "",
                      {"UnsetAccessory: current types count: 1\n  - 30"}},
        AccessoryCase{"UnsettingWhatIsNotWornIsSkipped", {}, {{S::Set, "A"}, {S::Unset, "B"}}, {"A"}, "",
                      {"UnsetAccessory: skip detaching nonexistent object " + Text("B")}},
        AccessoryCase{"TypeWithoutRuleFailsAndChangesNothing",
                      {"B"},
                      {{S::Set, "A"}, {S::Set, "X"}},
                      {"A"},
                      "SetAccessory: X has the accessory type 40, which has no exclusivity rule",
                      {"SetAccessory: exclusive types for 40 > [null]"}},
        AccessoryCase{"MissingDescriptorChangesNothing", {}, {{S::Set, "A"}, {S::Set, "nothing"}}, {"A"},
                      "target file {dir}/nothing.json doesn't exist."},
        AccessoryCase{"TwoDefaultsOfOneTypeGoOnTogether", {"A", "A2"}, {{S::Set, "S"}, {S::Unset, "S"}}, {"A", "A2"}},
        AccessoryCase{"ResetTakesOffDefaultsToo", {"A"}, {{S::Set, "B"}, {S::Set, "S"}, {S::Unset, "S"}, {S::Reset}},
                      {}},
        AccessoryCase{"ResetKeepsTheDefaults", {"A"}, {{S::Set, "S"}, {S::Reset}, {S::Set, "S"}, {S::Unset, "S"}},
                      {"A"}},
        AccessoryCase{"DefaultsAreRecordedByType", {"K"}, {{S::Set, "S"}, {S::Unset, "S"}}, {"K"}, "",
                      {"SetDefaultAccessory: ListMultimap(1)\n10 => " + Text("K") + " "}}),
    [](const auto& info) { return std::string(info.param.name); });

class AvatarAccessoryTest : public AvatarFixture {};

// SetAccessory gets the object built in memory, UnsetAccessory another one read from cap.json.
// Removal must therefore match by content, not by pointer.
TEST_F(AvatarAccessoryTest, AFreshlyLoadedDescriptorFindsTheWornOne) {
    const auto worn = WriteAccessory(MeshSpec{.id = "cap", .type = 10});
    Avatar& avatar = MakeAvatar();
    avatar.SetAccessory(worn);
    avatar.UnsetAccessory(AvatarAccessory::Load("cap"));
    EXPECT_TRUE(avatar.CurrentAccessoryIds().empty());
    EXPECT_EQ(References("cap_mesh"), 0);
}

// The typed empty pointers pick the overload for loaded accessories rather than the one for ids.
// Neither call throws, and both log their prefix with nothing after it.
TEST_F(AvatarAccessoryTest, AbsentAccessoriesOnlyLog) {
    Avatar& avatar = MakeAvatar();
    avatar.SetAccessory(std::shared_ptr<AvatarAccessory>());
    avatar.UnsetAccessory(std::shared_ptr<AvatarAccessory>());
    EXPECT_EQ(Lines().back(), "UnsetAccessory: ");
    EXPECT_TRUE(Logged("SetAccessory: "));
}

// The file is called alias.json but its document says cap. WriteMesh supplies the archive and the
// picture without a cap.json, so the lookup has to go through the alias, and the worn list shows
// the id inside.
TEST_F(AvatarAccessoryTest, IdsAreTheDocumentsIds) {
    WriteText("alias.json", R"({"id": "cap", "attach": "head", "type": 10, "mesh": "cap_mesh", "objects": []})");
    WriteMesh(MeshSpec{.id = "cap", .type = 10});
    Avatar& avatar = MakeAvatar();
    avatar.SetAccessory("alias");
    EXPECT_EQ(avatar.CurrentAccessoryIds(), std::vector<std::string>{"cap"});
}

}  // namespace
}  // namespace LumekAvatar::Testing

/*
 * Checks the text Utils::Dump builds for a list and the answer Utils::CompareLists gives for a
 * pair of lists. The dump tests compare whole strings, covering values, spans and several kinds of
 * pointer, including null entries and destroyed scene objects. The comparison tests treat lists as
 * multisets, so order is ignored but repeats count, and elements are matched through their own
 * equality and hash. The last test passes a counter into its elements to measure how many equality
 * calls one comparison makes.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Model/Resource/AvatarResource.h"
#include "Model/Resource/MeshResource.h"
#include "engine/core/EngineObject.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Ref.h"
#include "engine/scene/SceneObject.h"
#include "util/Utils.h"

namespace LumekAvatar {
namespace {

using Model::Resource::AvatarResource;
using Model::Resource::MeshResource;

TEST(UtilsDump, ListsOfEveryElementKind) {
    // A bare nullptr carries no element type, so the absent list is a typed pointer.
    const std::vector<std::string>* noList = nullptr;
    const std::vector<std::optional<std::string>> texts{"a", std::nullopt, "b"};
    const std::vector<std::int32_t> numbers{10, 30};
    const std::array<std::int32_t, 2> array{-1, 7};
    // The third entry is a mesh held through a base pointer; its expected text includes type and
    // mesh, so the dump must use the derived object's own text form.
    const std::vector<std::shared_ptr<AvatarResource>> records{std::make_shared<AvatarResource>("p", "hand_R"), nullptr,
                                                               std::make_shared<MeshResource>("m", "skin", 10, "x")};
    struct Case {
        const char* name;
        // Filled while the table is built, so the Dump calls have all run before the loop checks
        // the first row.
        std::string dump;
        std::string expected;
    };
    // An absent element still counts and keeps its line: "a", nullopt, "b" gives count 3 with a
    // bare "  - " in the middle, trailing space included. No newline follows the last element, and
    // "{0}" must come out unchanged rather than act as a placeholder.
    const Case cases[] = {
        {"absent list", Utils::Dump(noList), "[null]"},
        {"empty list", Utils::Dump(std::vector<std::string>{}), "count: 0"},
        {"texts with an absent one", Utils::Dump(texts), "count: 3\n  - a\n  - \n  - b"},
        {"plain texts", Utils::Dump(std::vector<std::string>{"x y", "{0}"}), "count: 2\n  - x y\n  - {0}"},
        {"numbers", Utils::Dump(numbers), "count: 2\n  - 10\n  - 30"},
        {"an array", Utils::Dump(std::span(array)), "count: 2\n  - -1\n  - 7"},
        {"records by their own text forms", Utils::Dump(records),
         "count: 3\n  - id: p, attach: hand_R\n  - \n  - id: m, attach: skin, type: 10, mesh: x"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.dump, c.expected) << c.name;
}

TEST(UtilsDump, SceneObjectsShowTheirNamesAndNothingOnceDestroyed) {
    const auto hat = Lumek::SceneObject::CreateTemplate("hat");
    const auto cap = Lumek::SceneObject::CreateTemplate("cap");
    const std::vector<std::shared_ptr<Lumek::SceneObject>> shared{hat, cap};
    // Non-owning pointers; hat and cap keep the objects allocated, so these can still be read
    // after the destroy call below.
    const std::vector<Lumek::SceneObject*> raw{hat.get(), nullptr, cap.get()};
    const std::vector<Lumek::Ref<Lumek::SceneObject>> refs{Lumek::Ref<Lumek::SceneObject>(hat),
                                                           Lumek::Ref<Lumek::SceneObject>(cap)};
    EXPECT_EQ(Utils::Dump(shared), "count: 2\n  - hat\n  - cap");
    EXPECT_EQ(Utils::Dump(raw), "count: 3\n  - hat\n  - \n  - cap");
    // Destroying ends the engine object's life but not its memory. The counts stay at 2 and 3,
    // while cap's line becomes as empty as that of a null pointer.
    Lumek::EngineObject::DestroyImmediate(cap);
    EXPECT_EQ(Utils::Dump(shared), "count: 2\n  - hat\n  - ");
    EXPECT_EQ(Utils::Dump(raw), "count: 3\n  - hat\n  - \n  - ");
    EXPECT_EQ(Utils::Dump(refs), "count: 2\n  - hat\n  - ");
}

TEST(UtilsCompareLists, MultisetsOfTexts) {
    using List = std::vector<std::string>;
    const List a{"a"};
    struct Case {
        const char* name;
        const List* left;
        const List* right;
        bool same;
    };
    const List empty, aba{"a", "b", "a"}, baa{"b", "a", "a"}, aab{"a", "a", "b"}, abb{"a", "b", "b"}, ab{"a", "b"},
        abc{"a", "b", "c"}, cab{"c", "a", "b"}, abd{"a", "b", "d"};
    // Two absent lists are not the same, yet two empty ones are. The row aab against abb has equal
    // lengths and the same distinct texts, so only the counts, 2 and 1 against 1 and 2, tell them
    // apart.
    const Case cases[] = {
        {"both absent", nullptr, nullptr, false},
        {"one absent", &a, nullptr, false},
        {"other absent", nullptr, &a, false},
        {"both empty", &empty, &empty, true},
        {"same counts in another order", &aba, &baa, true},
        {"same elements, other counts", &aab, &abb, false},
        {"different lengths", &ab, &abc, false},
        {"a permutation", &abc, &cab, true},
        {"one element differs", &abc, &abd, false},
        {"empty against one", &empty, &a, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utils::CompareLists(c.left, c.right), c.same) << c.name;
        // Swapping the arguments catches a check that merely tests whether one list is contained
        // in the other.
        EXPECT_EQ(Utils::CompareLists(c.right, c.left), c.same) << c.name << ", swapped";
    }
}

TEST(UtilsCompareLists, RecordsCompareByTheirOwnEquality) {
    using List = std::vector<std::shared_ptr<AvatarResource>>;
    const List props{std::make_shared<AvatarResource>("flag", "hand_R"),
                     std::make_shared<AvatarResource>("hat", "head")};
    // The flag has moved from hand_R to hand_L and the order is reversed, yet the lists must
    // match: the attach point takes no part in equality.
    const List reloaded{std::make_shared<AvatarResource>("hat", "head"),
                        std::make_shared<AvatarResource>("flag", "hand_L")};
    const List other{std::make_shared<AvatarResource>("hat", "head"),
                     std::make_shared<AvatarResource>("cane", "hand_L")};
    const List meshes{std::make_shared<MeshResource>("hat", "head", 0, "m"),
                      std::make_shared<MeshResource>("flag", "hand_R", 0, "m")};
    EXPECT_TRUE(Utils::CompareLists(props, reloaded));
    EXPECT_FALSE(Utils::CompareLists(props, other));
    // Mesh resources hash apart from plain resources of the same ids.
    EXPECT_FALSE(Utils::CompareLists(props, meshes));
}

TEST(UtilsCompareLists, AnAbsentElementIsAnArgumentError) {
    using List = std::vector<std::shared_ptr<AvatarResource>>;
    const auto hat = std::make_shared<AvatarResource>("hat", "head");
    // Both lists have two elements, so a difference in length cannot settle the answer before the
    // null is reached.
    const List withHole{hat, nullptr};
    const List full{hat, hat};
    EXPECT_THROW(Utils::CompareLists(withHole, full), Lumek::ArgumentException);
    EXPECT_THROW(Utils::CompareLists(full, withHole), Lumek::ArgumentException);
    const std::vector<std::optional<std::string>> texts{"a", std::nullopt}, others{"a", "b"};
    EXPECT_THROW(Utils::CompareLists(texts, others), Lumek::ArgumentException);
}

// Counts the equality tests, so that a comparison of every pair shows.
class Counted : public Lumek::Object {
public:
    explicit Counted(int value, int& equalities) : _value(value), _equalities(&equalities) {}
    // Counts before the type and value checks, so failed matches are included too. The const
    // method can do this because it changes the pointed-to int, not the member.
    bool Equals(const Lumek::Object* other) const override {
        ++*_equalities;
        const auto* counted = dynamic_cast<const Counted*>(other);
        return counted && counted->_value == _value;
    }
    // Built from the same value that Equals compares, so equal objects hash alike, as hashed
    // lookup requires.
    std::size_t GetHashCode() const override { return std::hash<int>{}(_value); }

private:
    int _value;
    // Not owned; the test's counter is shared by all its elements and must outlive them.
    int* _equalities;
};

TEST(UtilsCompareLists, CostIsLinearInTheListLength) {
    int equalities = 0;
    constexpr int Count = 4000;
    std::vector<std::shared_ptr<Counted>> forward, backward;
    for (int i = 0; i < Count; ++i) {
        forward.push_back(std::make_shared<Counted>(i, equalities));
        // Reversed order, 3999 down to 0, is costly for a scan from the front: value 0 is found
        // last, and the total would be about 8 million tests.
        backward.push_back(std::make_shared<Counted>(Count - 1 - i, equalities));
    }
    EXPECT_TRUE(Utils::CompareLists(forward, backward));
    // Each element meets its equal about once; a pairwise walk would need millions.
    EXPECT_LT(equalities, 4 * Count);
}

}  // namespace
}  // namespace LumekAvatar

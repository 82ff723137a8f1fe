/*
 * Pins down the behaviour of ListMultimap, which maps each key to a list of values and walks its
 * keys in a defined order. The tests cover three linked matters: a key lives on with an empty list
 * until it is removed itself, a new key takes over the slot of a removed one, and a walk throws
 * once the keys or the list it depends on change under it. Keys and values held by shared_ptr are
 * compared through the objects' own equality, not by address. The order is observed through
 * Values, KeysOf and the exact text of ToString.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Model/Resource/AvatarAccessory.h"
#include "Model/Resource/AvatarResource.h"
#include "Model/Resource/MeshResource.h"
#include "engine/core/Exceptions.h"
#include "util/ListMultimap.h"

namespace LumekAvatar {
namespace {

using Model::Resource::AvatarAccessory;
using Model::Resource::AvatarResource;
using Model::Resource::MeshResource;

template <class K, class V>
std::vector<K> KeysOf(const ListMultimap<K, V>& map) {
    const auto keys = map.Keys();
    return std::vector<K>(keys.begin(), keys.end());
}

TEST(ListMultimap, DuplicateValuesAreKeptAndRemovedOneAtATime) {
    ListMultimap<std::int32_t, std::int32_t> map;
    map.Add(10, 5);
    map.Add(10, 5);
    EXPECT_EQ(map.Values(), (std::vector<std::int32_t>{5, 5}));
    EXPECT_TRUE(map.RemoveValue(10, 5));
    EXPECT_EQ(map.Values(), (std::vector<std::int32_t>{5}));
    EXPECT_TRUE(map.RemoveValue(10, 5));
    // The key is still there with an empty list, so this false means no such value, while the next
    // one means no such key.
    EXPECT_FALSE(map.RemoveValue(10, 5));
    EXPECT_FALSE(map.RemoveValue(11, 5));
    EXPECT_TRUE(map.ContainsKey(10));
    EXPECT_EQ(map.Count(), 1);
}

TEST(ListMultimap, RemoveValueTakesTheFirstEqualValueOnly) {
    ListMultimap<std::int32_t, std::int32_t> map;
    const std::vector<std::int32_t> values{1, 2, 1, 3};
    map.AddRange(7, values);
    EXPECT_TRUE(map.RemoveValue(7, 1));
    EXPECT_EQ(map.Values(), (std::vector<std::int32_t>{2, 1, 3}));
}

TEST(ListMultimap, AddRangeOfNothingStillMakesTheKey) {
    ListMultimap<std::int32_t, std::int32_t> map;
    // An empty range adds no value yet creates the entry, which the slot test below relies on to
    // add bare keys.
    map.AddRange(4, {});
    EXPECT_EQ(map.Count(), 1);
    EXPECT_TRUE(map.ContainsKey(4));
    EXPECT_TRUE(map.Values().empty());
    EXPECT_EQ(map.ToString(), "ListMultimap(1)\n4 => ");
}

TEST(ListMultimap, ValuesAndTextFormFollowKeyOrder) {
    ListMultimap<std::int32_t, std::int32_t> map;
    map.Add(10, 1);
    map.Add(30, 3);
    map.Add(10, 2);
    // The values of key 10 come together before those of key 30, although 3 was added before 2.
    EXPECT_EQ(map.Values(), (std::vector<std::int32_t>{1, 2, 3}));
    std::vector<std::int32_t> visited;
    map.ForEach([&](std::int32_t value) { visited.push_back(value); });
    EXPECT_EQ(visited, map.Values());
    map.RemoveValue(30, 3);
    // Each value is followed by a space and an emptied key still gets its line, so the trailing
    // spaces here are part of the expected text.
    EXPECT_EQ(map.ToString(), "ListMultimap(2)\n10 => 1 2 \n30 => ");
}

TEST(ListMultimap, ForEachOfOneKey) {
    ListMultimap<std::string, std::int32_t> map;
    map.Add("a", 1);
    map.Add("b", 2);
    map.Add("a", 3);
    std::vector<std::int32_t> visited;
    map.ForEach("a", [&](std::int32_t value) { visited.push_back(value); });
    // The negated value would show a wrong visit; an absent key must bring no call and no
    // exception.
    map.ForEach("missing", [&](std::int32_t value) { visited.push_back(-value); });
    EXPECT_EQ(visited, (std::vector<std::int32_t>{1, 3}));
}

// Each step adds ("+k") or removes ("-k") a key, or clears ("!"); the walk
// order afterwards is what the host sees as the order of worn ids.
TEST(ListMultimap, NewKeysReuseTheMostRecentlyVacatedSlot) {
    struct Case {
        const char* name;
        std::vector<std::string> steps;
        std::vector<std::string> walk;
    };
    // In the third case a, b, c take slots 0, 1, 2 and d fills 1 after b goes. Removing a and then
    // c frees 0 and then 2, so e takes 2, f takes 0, and the walk reads f, d, e.
    const Case cases[] = {
        {"without removals keys keep their first order", {"+a", "+b", "+a", "+c"}, {"a", "b", "c"}},
        {"a new key fills the freed slot", {"+a", "+b", "+c", "-b", "+d"}, {"a", "d", "c"}},
        {"the last freed slot is reused first",
         {"+a", "+b", "+c", "-b", "+d", "-a", "-c", "+e", "+f"},
         {"f", "d", "e"}},
        {"a removed key added again returns to its slot", {"+a", "+b", "-a", "+a"}, {"a", "b"}},
        {"removing an absent key frees nothing", {"+a", "+b", "-z", "+c"}, {"a", "b", "c"}},
        {"once the freed slots are used up keys go last", {"+a", "+b", "-a", "+c", "+d"}, {"c", "b", "d"}},
        {"clear forgets the freed slots", {"+a", "+b", "+c", "-b", "!", "+x", "+y"}, {"x", "y"}},
        {"keys added after clear walk in added order", {"+a", "+b", "!", "+b", "+a", "+c"}, {"b", "a", "c"}},
    };
    for (const auto& c : cases) {
        ListMultimap<std::string, std::int32_t> map;
        for (const auto& step : c.steps) {
            if (step == "!") {
                map.Clear();
            } else if (step[0] == '+') {
                // Keys get no values, so the expected text below is made of key lines alone. A key
                // that is already there keeps its place.
                map.AddRange(step.substr(1), {});
            } else {
                map.Remove(step.substr(1));
            }
        }
        EXPECT_EQ(KeysOf(map), c.walk) << c.name;
        EXPECT_EQ(map.Count(), static_cast<std::int32_t>(c.walk.size())) << c.name;
        // Every walk over the keys visits them in the same order.
        std::string expectedText = "ListMultimap(" + std::to_string(c.walk.size()) + ")";
        for (const auto& key : c.walk) expectedText += "\n" + key + " => ";
        EXPECT_EQ(map.ToString(), expectedText) << c.name;
    }
}

TEST(ListMultimap, ContainsValueLooksUnderEveryKeyContainsEntryUnderOne) {
    ListMultimap<std::int32_t, std::string> map;
    map.Add(10, "hat");
    map.Add(20, "coat");
    EXPECT_TRUE(map.ContainsValue("coat"));
    EXPECT_FALSE(map.ContainsValue("scarf"));
    EXPECT_TRUE(map.ContainsEntry(20, "coat"));
    EXPECT_FALSE(map.ContainsEntry(10, "coat"));
    EXPECT_FALSE(map.ContainsEntry(30, "coat"));
}

TEST(ListMultimap, TryGetValueHandsOutTheStoredList) {
    ListMultimap<std::int32_t, std::int32_t> map;
    // Starts out non-null so that the check below proves a failed lookup resets it.
    std::shared_ptr<std::vector<std::int32_t>> list = std::make_shared<std::vector<std::int32_t>>();
    EXPECT_FALSE(map.TryGetValue(10, list));
    EXPECT_EQ(list, nullptr);
    map.Add(10, 1);
    ASSERT_TRUE(map.TryGetValue(10, list));
    ASSERT_NE(list, nullptr);
    // The map shares this very list, so a value pushed here shows up in Values without a call to
    // Add.
    list->push_back(2);
    EXPECT_EQ(map.Values(), (std::vector<std::int32_t>{1, 2}));
    // A removed key's list no longer belongs to the map but stays valid for its holder.
    map.Remove(10);
    list->push_back(3);
    EXPECT_TRUE(map.Values().empty());
    EXPECT_EQ(list->size(), 3u);
}

TEST(ListMultimap, ConvertAllAddsUnderTheConvertedKeys) {
    ListMultimap<std::int32_t, std::string> map;
    map.Add(2, "xx");
    const std::vector<std::string> values{"a", "bb", "c", "dd"};
    // The key is the text's length: bb and dd join xx under the existing key 2, and a and c make
    // key 1 behind it. Values keep their input order within a key.
    map.ConvertAll(values, [](const std::string& value) { return static_cast<std::int32_t>(value.size()); });
    EXPECT_EQ(KeysOf(map), (std::vector<std::int32_t>{2, 1}));
    EXPECT_EQ(map.Values(), (std::vector<std::string>{"xx", "bb", "dd", "a", "c"}));
}

TEST(ListMultimap, KeysAreALiveView) {
    ListMultimap<std::int32_t, std::int32_t> map;
    // Taken while the map is empty: the later counts and walks come from the map's current keys,
    // not from a copy made here.
    const auto keys = map.Keys();
    EXPECT_EQ(keys.Count(), 0);
    map.Add(10, 1);
    map.Add(21, 1);
    EXPECT_EQ(keys.Count(), 2);
    EXPECT_TRUE(keys.Contains(21));
    EXPECT_EQ(std::vector<std::int32_t>(keys.begin(), keys.end()), (std::vector<std::int32_t>{10, 21}));
    map.Remove(10);
    EXPECT_FALSE(keys.Contains(10));
    EXPECT_EQ(std::vector<std::int32_t>(keys.begin(), keys.end()), (std::vector<std::int32_t>{21}));
}

// The change runs while the walk stands on key 1 (of keys 1, 2, 3).
TEST(ListMultimap, ChangingTheKeysDuringAWalkFails) {
    using Map = ListMultimap<std::int32_t, std::int32_t>;
    struct Case {
        const char* name;
        void (*change)(Map&);
        // The key walk minds only changes to the set of keys, so emptying or extending a list
        // leaves it running.
        bool keyWalkFails;
        bool forEachFails;  // a walk of every value also fails when the list it stands on changes
    };
    const Case cases[] = {
        {"adding a key", [](Map& map) { map.Add(99, 1); }, true, true},
        {"removing a later key", [](Map& map) { map.Remove(2); }, true, true},
        {"removing the key being visited", [](Map& map) { map.Remove(1); }, true, true},
        {"clearing", [](Map& map) { map.Clear(); }, true, true},
        {"adding a value to a later key", [](Map& map) { map.Add(2, 7); }, false, false},
        {"removing a value of the visited key", [](Map& map) { map.RemoveValue(1, 1); }, false, true},
        {"removing an absent key", [](Map& map) { map.Remove(42); }, false, false},
    };
    for (const auto& c : cases) {
        // Each change runs under both kinds of walk, on a fresh map, because the change alters the
        // map even when the walk then throws.
        for (const bool viaForEach : {false, true}) {
            Map map;
            map.Add(1, 1);
            map.Add(2, 2);
            map.Add(3, 3);
            auto walk = [&] {
                if (viaForEach) {
                    // Each value equals its key at the start, so value 1 marks the same moment
                    // here as key 1 does in the other walk. The 7 that one case adds cannot set
                    // off the change again.
                    map.ForEach([&](std::int32_t value) {
                        if (value == 1) c.change(map);
                    });
                } else {
                    for (std::int32_t key : map.Keys())
                        if (key == 1) c.change(map);
                }
            };
            const bool fails = viaForEach ? c.forEachFails : c.keyWalkFails;
            if (fails) {
                EXPECT_THROW(walk(), Lumek::InvalidOperationException)
                    << c.name << (viaForEach ? ", ForEach" : ", Keys");
            } else {
                EXPECT_NO_THROW(walk()) << c.name << (viaForEach ? ", ForEach" : ", Keys");
            }
        }
    }
}

TEST(ListMultimap, ChangingAListDuringForEachFails) {
    ListMultimap<std::int32_t, std::int32_t> map;
    map.Add(1, 1);
    map.Add(1, 2);
    // The first call appends to the list being walked, the second removes from it; either must
    // throw, whether the walk covers one key or all of them.
    EXPECT_THROW(map.ForEach(1, [&](std::int32_t value) { map.Add(1, value + 10); }), Lumek::InvalidOperationException);
    EXPECT_THROW(map.ForEach([&](std::int32_t value) { map.RemoveValue(1, value); }), Lumek::InvalidOperationException);
    // Keys may change under a walk of one key's values.
    EXPECT_NO_THROW(map.ForEach(1, [&](std::int32_t value) { map.Add(value + 100, value); }));
}

TEST(ListMultimap, AbsentKeysAreRefused) {
    using Map = ListMultimap<std::shared_ptr<AvatarResource>, std::int32_t>;
    const std::shared_ptr<AvatarResource> none;
    // Must not be empty: ConvertAll meets the null key only by converting a value.
    const std::vector<std::int32_t> values{1};
    struct Case {
        const char* name;
        std::function<void(Map&)> call;
    };
    const Case cases[] = {
        {"Add", [&](Map& map) { map.Add(none, 1); }},
        {"AddRange", [&](Map& map) { map.AddRange(none, values); }},
        {"ConvertAll", [&](Map& map) { map.ConvertAll(values, [&](std::int32_t) { return none; }); }},
        {"Remove", [&](Map& map) { map.Remove(none); }},
        {"RemoveValue", [&](Map& map) { map.RemoveValue(none, 1); }},
        {"ContainsKey", [&](Map& map) { map.ContainsKey(none); }},
        {"ContainsEntry", [&](Map& map) { map.ContainsEntry(none, 1); }},
        {"TryGetValue",
         [&](Map& map) {
             std::shared_ptr<std::vector<std::int32_t>> list;
             map.TryGetValue(none, list);
         }},
        {"ForEach", [&](Map& map) { map.ForEach(none, [](std::int32_t) {}); }},
    };
    for (const auto& c : cases) {
        Map map;
        // With one entry in the map beforehand, the count shows that a refused call neither adds a
        // key nor removes one.
        map.Add(std::make_shared<AvatarResource>("p", "hand"), 1);
        EXPECT_THROW(c.call(map), Lumek::ArgumentException) << c.name;
        EXPECT_EQ(map.Count(), 1) << c.name;
    }
}

TEST(ListMultimap, DescriptorKeysCompareByValue) {
    ListMultimap<std::shared_ptr<AvatarResource>, std::string> map;
    map.Add(std::make_shared<MeshResource>("p", "skin", 10, "m"), "first");
    // A separately made record with the same id and mesh is the same key.
    map.Add(std::make_shared<AvatarAccessory>("p", "head", 20, "m"), "second");
    // Type, attach point and number differ between the two records, yet the second value lands in
    // the first key's list.
    EXPECT_EQ(map.Count(), 1);
    EXPECT_EQ(map.Values(), (std::vector<std::string>{"first", "second"}));
    // A plain resource of the same id hashes differently: a key of its own.
    EXPECT_FALSE(map.ContainsKey(std::make_shared<AvatarResource>("p", "skin")));
    map.Add(std::make_shared<AvatarResource>("p", "skin"), "plain");
    EXPECT_EQ(map.Count(), 2);
    EXPECT_FALSE(map.ContainsKey(std::make_shared<MeshResource>("p", "skin", 10, "other")));
    // Removal finds the key by id and mesh alone, despite the empty attach point and the 0, and
    // takes both of its values at once. Only the plain key remains for the text below.
    EXPECT_TRUE(map.Remove(std::make_shared<MeshResource>("p", "", 0, "m")));
    EXPECT_EQ(map.ToString(), "ListMultimap(1)\nid: p, attach: skin => plain ");
}

// A record whose hash says nothing, so that only its equality tells keys apart.
class Colliding : public Lumek::Object {
public:
    explicit Colliding(std::string name) : name(std::move(name)) {}
    bool Equals(const Lumek::Object* other) const override {
        const auto* colliding = dynamic_cast<const Colliding*>(other);
        return colliding && colliding->name == name;
    }
    std::size_t GetHashCode() const override { return 7; }
    std::string ToString() const override { return name; }
    std::string name;
};

TEST(ListMultimap, KeysWithEqualHashesStayApart) {
    ListMultimap<std::shared_ptr<Colliding>, std::int32_t> map;
    for (const char* name : {"a", "b", "c"}) map.Add(std::make_shared<Colliding>(name), 1);
    // A new object with an equal name: the value joins the list of the existing b, so the count
    // stays at 3.
    map.Add(std::make_shared<Colliding>("b"), 2);
    EXPECT_EQ(map.Count(), 3);
    // b sits among keys of the same hash, and taking it out must leave c reachable.
    EXPECT_TRUE(map.Remove(std::make_shared<Colliding>("b")));
    EXPECT_TRUE(map.ContainsKey(std::make_shared<Colliding>("c")));
    EXPECT_FALSE(map.ContainsKey(std::make_shared<Colliding>("b")));
    EXPECT_EQ(map.ToString(), "ListMultimap(2)\na => 1 \nc => 1 ");
}

TEST(ListMultimap, DescriptorValuesAreFoundByValue) {
    ListMultimap<std::int32_t, std::shared_ptr<AvatarAccessory>> map;
    map.Add(10, std::make_shared<AvatarAccessory>("hat", "head", 10, "hat_mesh"));
    // Id and mesh decide equality for values as well, so the missing attach point does not matter
    // here, while another mesh name below does.
    EXPECT_TRUE(map.ContainsValue(std::make_shared<AvatarAccessory>("hat", "", 10, "hat_mesh")));
    EXPECT_FALSE(map.ContainsValue(std::make_shared<AvatarAccessory>("hat", "head", 10, "cap_mesh")));
    // A null value is just not found, unlike a null key, which is refused with an exception.
    EXPECT_FALSE(map.ContainsValue(nullptr));
    EXPECT_TRUE(map.RemoveValue(10, std::make_shared<AvatarAccessory>("hat", "x", 99, "hat_mesh")));
    EXPECT_FALSE(map.ContainsValue(std::make_shared<AvatarAccessory>("hat", "head", 10, "hat_mesh")));
}

}  // namespace
}  // namespace LumekAvatar

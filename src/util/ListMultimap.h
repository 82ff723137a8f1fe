#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Exceptions.h"
#include "engine/core/Format.h"
#include "engine/core/Object.h"
#include "util/ElementTraits.h"

namespace LumekAvatar {

// Maps each key to an ordered list of values. A key may hold an empty list;
// only Remove and Clear take keys away.
//
// Keys live in a sequence of slots and every walk visits the occupied slots
// from first to last. A new key reuses the slot freed most recently, otherwise
// it goes after the last one; Clear forgets the freed slots. Without removals
// keys are walked in the order they were first added, and this order is what
// the host sees in the ids of worn accessories.
//
// Keys compare with their own hash and equality (ElementTraits), values with
// their own equality. An absent key is refused with an ArgumentException.
// Adding or removing a key, or clearing, while the keys are walked makes the
// walk fail with an InvalidOperationException; adding values to keys already
// present does not.
template <class TKey, class TValue>
class ListMultimap final : public Lumek::Object {
public:
    using List = std::vector<TValue>;
    class KeyCollection;

    ListMultimap() = default;
    // The multimap owns its lists and its key view points back at it.
    ListMultimap(const ListMultimap&) = delete;
    ListMultimap& operator=(const ListMultimap&) = delete;

    // Number of keys, including keys whose list is empty.
    std::int32_t Count() const { return static_cast<std::int32_t>(_slots.size() - _vacated.size()); }

    // The live key view: it shows later changes and walks in key order.
    KeyCollection Keys() const { return KeyCollection(*this); }

    // A new flat list: each key's values, keys in key order.
    List Values() const {
        List values;
        WalkKeys([&](const Slot& slot) { values.insert(values.end(), slot.values->begin(), slot.values->end()); });
        return values;
    }

    // Adds each value under the key the converter gives it, in order.
    void ConvertAll(std::span<const TValue> values, const std::function<TKey(const TValue&)>& converter) {
        for (const TValue& value : values) Add(converter(value), value);
    }

    void ForEach(const TKey& key, const std::function<void(const TValue&)>& action) const {
        if (auto slot = Find(key)) RunOn(_slots[*slot].values, action);
    }

    void ForEach(const std::function<void(const TValue&)>& action) const {
        WalkKeys([&](const Slot& slot) { RunOn(slot.values, action); });
    }

    void Add(const TKey& key, TValue value) { GetValue(key).push_back(std::move(value)); }

    void Clear() {
        _slots.clear();
        _vacated.clear();
        _index.clear();
        ++_version;
    }

    // The key exists afterwards even when `values` is empty.
    void AddRange(const TKey& key, std::span<const TValue> values) {
        List& list = GetValue(key);
        list.insert(list.end(), values.begin(), values.end());
    }

    // Removes the first value equal to `value`; the key stays, also with an
    // empty list.
    bool RemoveValue(const TKey& key, const TValue& value) {
        auto slot = Find(key);
        if (!slot) return false;
        List& list = *_slots[*slot].values;
        for (auto it = list.begin(); it != list.end(); ++it) {
            if (ElementTraits<TValue>::Equals(*it, value)) {
                list.erase(it);
                return true;
            }
        }
        return false;
    }

    bool Remove(const TKey& key) {
        auto slot = Find(key);
        if (!slot) return false;
        const auto [first, last] = _index.equal_range(_slots[*slot].hash);
        for (auto it = first; it != last; ++it) {
            if (it->second == *slot) {
                _index.erase(it);
                break;
            }
        }
        _slots[*slot] = Slot{};
        _vacated.push_back(*slot);
        ++_version;
        return true;
    }

    bool ContainsKey(const TKey& key) const { return Find(key).has_value(); }

    bool ContainsValue(const TValue& value) const {
        bool found = false;
        WalkKeys([&](const Slot& slot) { found = found || Holds(*slot.values, value); });
        return found;
    }

    bool ContainsEntry(const TKey& key, const TValue& value) const {
        auto slot = Find(key);
        return slot && Holds(*_slots[*slot].values, value);
    }

    // On success `value` is the key's own stored list, not a copy; otherwise
    // it is null.
    bool TryGetValue(const TKey& key, std::shared_ptr<List>& value) {
        auto slot = Find(key);
        value = slot ? _slots[*slot].values : nullptr;
        return slot.has_value();
    }
    bool TryGetValue(const TKey& key, std::shared_ptr<const List>& value) const {
        auto slot = Find(key);
        value = slot ? _slots[*slot].values : nullptr;
        return slot.has_value();
    }

    // "ListMultimap(2)\n10 => 1 2 \n30 => ": the key count, then each key and
    // its values, every value followed by one blank.
    std::string ToString() const override {
        std::string text = Lumek::Format("ListMultimap({0})", Count());
        WalkKeys([&](const Slot& slot) {
            text += Lumek::Format("\n{0} => ", ElementTraits<TKey>::Text(*slot.key));
            for (const TValue& value : *slot.values) text += Lumek::Format("{0} ", ElementTraits<TValue>::Text(value));
        });
        return text;
    }

    // The live view of the keys, walked in key order.
    class KeyCollection {
    public:
        class Iterator {
        public:
            using value_type = TKey;
            using difference_type = std::ptrdiff_t;
            using reference = const TKey&;
            using pointer = const TKey*;
            using iterator_category = std::input_iterator_tag;

            Iterator() = default;

            reference operator*() const {
                _map->ThrowIfChanged(_version);
                return *_map->_slots[_position].key;
            }
            pointer operator->() const { return &**this; }
            Iterator& operator++() {
                _map->ThrowIfChanged(_version);
                _position = _map->NextOccupied(_position + 1);
                return *this;
            }
            Iterator operator++(int) {
                Iterator before = *this;
                ++*this;
                return before;
            }
            bool operator==(const Iterator& other) const { return Position() == other.Position(); }

        private:
            friend class KeyCollection;
            Iterator(const ListMultimap* map, std::size_t position)
                : _map(map), _position(position), _version(map->_version) {}
            // Every position past the last slot is the end.
            std::size_t Position() const {
                return _map && _position < _map->_slots.size() ? _position : static_cast<std::size_t>(-1);
            }

            const ListMultimap* _map = nullptr;
            std::size_t _position = 0;
            std::uint64_t _version = 0;
        };

        Iterator begin() const { return Iterator(_map, _map->NextOccupied(0)); }
        Iterator end() const { return Iterator(_map, _map->_slots.size()); }
        std::int32_t Count() const { return _map->Count(); }
        bool Contains(const TKey& key) const { return _map->ContainsKey(key); }

    private:
        friend class ListMultimap;
        explicit KeyCollection(const ListMultimap& map) : _map(&map) {}
        const ListMultimap* _map;
    };

private:
    // A vacated slot has no key and no list.
    struct Slot {
        std::optional<TKey> key;
        std::size_t hash = 0;
        std::shared_ptr<List> values;
    };

    static void ThrowIfAbsent(const TKey& key) {
        if (ElementTraits<TKey>::IsAbsent(key)) throw Lumek::ArgumentException("ListMultimap: the key is absent.");
    }

    void ThrowIfChanged(std::uint64_t version) const {
        if (version != _version)
            throw Lumek::InvalidOperationException("ListMultimap: the keys changed while they were being walked.");
    }

    std::size_t NextOccupied(std::size_t position) const {
        while (position < _slots.size() && !_slots[position].key) ++position;
        return position;
    }

    // The slot holding a key equal to `key`; the stored key's equality decides.
    std::optional<std::size_t> Find(const TKey& key) const {
        ThrowIfAbsent(key);
        const auto [first, last] = _index.equal_range(ElementTraits<TKey>::Hash(key));
        for (auto it = first; it != last; ++it)
            if (ElementTraits<TKey>::Equals(*_slots[it->second].key, key)) return it->second;
        return std::nullopt;
    }

    // The key's own list, made empty first when the key is new.
    List& GetValue(const TKey& key) {
        if (auto slot = Find(key)) return *_slots[*slot].values;
        std::size_t position = _slots.size();
        if (_vacated.empty()) {
            _slots.emplace_back();
        } else {
            position = _vacated.back();
            _vacated.pop_back();
        }
        const std::size_t hash = ElementTraits<TKey>::Hash(key);
        _slots[position] = Slot{key, hash, std::make_shared<List>()};
        _index.emplace(hash, position);
        ++_version;
        return *_slots[position].values;
    }

    // Visits every key's slot in key order. The visitor copies what it needs
    // from the slot before it runs outside code, which may change the map.
    template <class Visit>
    void WalkKeys(Visit&& visit) const {
        const std::uint64_t version = _version;
        for (std::size_t i = 0; i < _slots.size(); i = NextOccupied(i + 1)) {
            if (_slots[i].key) visit(_slots[i]);
            ThrowIfChanged(version);
        }
    }

    // Runs `action` on the values of one list; the list is held so that it
    // outlives a removal of its key, and a change of its length fails the walk.
    static void RunOn(std::shared_ptr<List> list, const std::function<void(const TValue&)>& action) {
        const std::size_t count = list->size();
        for (std::size_t i = 0; i < count; ++i) {
            const TValue value = (*list)[i];  // the action may grow the list under a reference
            action(value);
            if (list->size() != count)
                throw Lumek::InvalidOperationException(
                    "ListMultimap: a list changed while its values were being walked.");
        }
    }

    static bool Holds(const List& list, const TValue& value) {
        for (const TValue& stored : list)
            if (ElementTraits<TValue>::Equals(stored, value)) return true;
        return false;
    }

    std::vector<Slot> _slots;
    std::vector<std::size_t> _vacated;                         // most recently freed last
    std::unordered_multimap<std::size_t, std::size_t> _index;  // key hash to slot
    std::uint64_t _version = 0;                                // counts key additions, removals, clears
};

}  // namespace LumekAvatar

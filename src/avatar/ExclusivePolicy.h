#pragma once
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "util/ListMultimap.h"

namespace LumekAvatar {

// Which accessory types cannot be worn together: one fixed, process-wide
// table from a type code to its row, the codes whose worn accessories come
// off when an accessory of that type goes on. Every row holds its own type
// and the relation is symmetric; codes outside the table have no row.
class ExclusivePolicy {
public:
    // The single table, made on first use.
    static const ExclusivePolicy& Instance();

    // Sets `exclusive` to the row of `type` (the table's own list) and returns
    // true, or sets it to null and returns false when `type` has no row.
    bool GetExclusiveTypes(std::int32_t type, std::shared_ptr<const std::vector<std::int32_t>>& exclusive) const;

    // Whether an accessory of type `target` conflicts with another type among
    // `types` (the worn types: a key view, a set or any range of codes). The
    // target's own type never conflicts here, although putting it on does take
    // off accessories of its type.
    template <class Types>
    bool IsExclusive(std::int32_t target, const Types& types) const {
        return ExcludesAny(target, [&types](std::int32_t code) { return Holds(types, code); });
    }

private:
    ExclusivePolicy();

    bool ExcludesAny(std::int32_t target, const std::function<bool(std::int32_t)>& isPresent) const;

    template <class Types>
    static bool Holds(const Types& types, std::int32_t code) {
        if constexpr (requires { types.Contains(code); }) {
            return types.Contains(code);
        } else if constexpr (requires { types.contains(code); }) {
            return types.contains(code);
        } else {
            return std::ranges::find(types, code) != std::ranges::end(types);
        }
    }

    ListMultimap<std::int32_t, std::int32_t> _data;
};

}  // namespace LumekAvatar

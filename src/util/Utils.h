#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "util/ElementTraits.h"

namespace LumekAvatar {

// List helpers for log lines, text forms and animation switching.
class Utils {
public:
    Utils() = delete;

    // The list dump: "count: 2\n  - a\n  - b", each element in its text form
    // (nothing for an absent one), no line break at the end.
    template <class T, std::size_t Extent>
    static std::string Dump(std::span<T, Extent> items) {
        std::string dump = DumpStart(items.size());
        for (const auto& item : items) AppendItem(dump, ElementTraits<std::remove_cv_t<T>>::Text(item));
        return dump;
    }
    template <class T>
    static std::string Dump(const std::vector<T>& list) {
        return Dump(std::span<const T>(list));
    }
    // An absent list dumps as "[null]".
    template <class T>
    static std::string Dump(const std::vector<T>* list) {
        return list ? Dump(*list) : NullDump;
    }

    // True when both lists hold the same elements the same number of times,
    // in any order; false when either is absent. One pass over each list with
    // one count table. An absent element is an ArgumentException.
    template <class T>
    static bool CompareLists(const std::vector<T>* listA, const std::vector<T>* listB) {
        if (!listA || !listB || listA->size() != listB->size()) return false;
        if (listA->empty()) return true;
        std::unordered_map<T, std::int32_t, ElementHash<T>, ElementEquals<T>> counts;
        counts.reserve(listA->size());
        for (const T& element : *listA) {
            ThrowIfAbsent(element);
            ++counts[element];
        }
        for (const T& element : *listB) {
            ThrowIfAbsent(element);
            auto found = counts.find(element);
            if (found == counts.end()) return false;
            if (--found->second <= 0) counts.erase(found);
        }
        return counts.empty();
    }
    template <class T>
    static bool CompareLists(const std::vector<T>& listA, const std::vector<T>& listB) {
        return CompareLists(&listA, &listB);
    }

private:
    static constexpr const char* NullDump = "[null]";

    static std::string DumpStart(std::size_t count);
    static void AppendItem(std::string& dump, const std::string& text);
    [[noreturn]] static void AbsentElement();

    template <class T>
    static void ThrowIfAbsent(const T& element) {
        if (ElementTraits<T>::IsAbsent(element)) AbsentElement();
    }
};

}  // namespace LumekAvatar

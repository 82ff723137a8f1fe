#pragma once
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/json/JsonRecord.h"

namespace LumekAvatar {

// Lists through the JSON record mapper, which takes only objects as whole
// documents: a list travels as the list wrapper document {"array":[...]},
// the one-member record Wrapper. Elements are texts (JSON strings), numbers
// or records (JSON objects) as the mapper writes them.
class JsonArray {
public:
    JsonArray() = delete;

    // Reads the elements of a JSON array text: wraps it as { "array": json},
    // logs "GetArray: " and the wrapped text, and reads the wrapper. Text that
    // is not a JSON array of T is a FormatException.
    template <class T>
    static std::vector<T> GetArray(std::string_view json) {
        auto wrapper = Lumek::Json::FromJson<Wrapper<T>>(Wrap(json));
        if (!wrapper->array) NoArray();
        return std::move(*wrapper->array);
    }

    // The same elements as a new list.
    template <class T>
    static std::vector<T> GetList(std::string_view json) {
        return GetArray<T>(json);
    }

    // The list wrapper document of the items as they are now, compact:
    // {"array":["a","b"]}.
    template <class T, std::size_t Extent>
    static std::string ToJson(std::span<T, Extent> items) {
        Wrapper<std::remove_cv_t<T>> wrapper;
        wrapper.array = std::make_shared<std::vector<std::remove_cv_t<T>>>(items.begin(), items.end());
        return Lumek::Json::ToJson(wrapper);
    }
    template <class T>
    static std::string ToJson(const std::vector<T>& items) {
        return ToJson(std::span<const T>(items));
    }

private:
    // A new wrapper has no array; a document whose array is null leaves it so.
    template <class T>
    struct Wrapper {
        std::shared_ptr<std::vector<T>> array;
        template <class V>
        void VisitFields(V& v) {
            v("array", array);
        }
    };

    static std::string Wrap(std::string_view json);
    [[noreturn]] static void NoArray();
};

}  // namespace LumekAvatar

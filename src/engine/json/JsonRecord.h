#pragma once
#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Exceptions.h"

namespace Lumek::Json {

// Records map to JSON documents through one member template that names their
// fields in order:
//
//     template <class V> void VisitFields(V& v) { v("path", path); v("width", width); }
//
// Reading: a member the document leaves out keeps the value the record's
// constructor gave it; members the record does not know are ignored; a member
// of the wrong JSON type is a FormatException naming it. Writing: a compact
// document with the members in field order; an absent text is written as "".
// Field types: std::string, std::optional<std::string>, std::int32_t, float,
// bool, records, and std::vector / std::shared_ptr of any of these, and
// std::optional of a number, which reads `null` or an absent member as none
// and is written as `null` when it holds none. A null std::shared_ptr is
// written as `null` too, so an absent record stays absent when read back.

using Document = nlohmann::ordered_json;

// Parses a document, ignoring trailing NUL characters (the zero fill of
// decrypted files). Throws FormatException for text that is not JSON.
Document Parse(std::string_view text);
// True when the text holds nothing but white space and NUL characters.
bool IsBlank(std::string_view text);

namespace Detail {

[[noreturn]] void WrongType(const std::string& member, const char* expected);

template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <class T>
struct IsShared : std::false_type {};
template <class T>
struct IsShared<std::shared_ptr<T>> : std::true_type {};

template <class T>
void ReadValue(const Document& json, const std::string& member, T& out);

struct Reader {
    const Document& json;
    template <class T>
    void operator()(const char* name, T& field) {
        auto it = json.find(name);
        if (it == json.end()) return;
        ReadValue(*it, name, field);
    }
};

template <class T>
void ReadRecord(const Document& json, const std::string& member, T& record) {
    if (!json.is_object()) WrongType(member, "an object");
    Reader reader{json};
    record.VisitFields(reader);
}

template <class T>
void ReadValue(const Document& json, const std::string& member, T& out) {
    if constexpr (std::is_same_v<T, std::string>) {
        if (json.is_null()) return;
        if (!json.is_string()) WrongType(member, "a string");
        out = json.template get<std::string>();
    } else if constexpr (std::is_same_v<T, std::optional<std::string>>) {
        if (json.is_null()) return;
        if (!json.is_string()) WrongType(member, "a string");
        out = json.template get<std::string>();
    } else if constexpr (IsOptional<T>::value) {
        if (json.is_null()) return;
        typename T::value_type value{};
        ReadValue(json, member, value);
        out = value;
    } else if constexpr (std::is_same_v<T, bool>) {
        if (!json.is_boolean()) WrongType(member, "true or false");
        out = json.template get<bool>();
    } else if constexpr (std::is_same_v<T, std::int32_t>) {
        if (!json.is_number_integer()) WrongType(member, "a whole number");
        const auto value = json.template get<std::int64_t>();
        if (json.is_number_unsigned() && json.template get<std::uint64_t>() > INT32_MAX)
            WrongType(member, "a 32-bit whole number");
        if (value < INT32_MIN || value > INT32_MAX) WrongType(member, "a 32-bit whole number");
        out = static_cast<std::int32_t>(value);
    } else if constexpr (std::is_same_v<T, float>) {
        if (!json.is_number()) WrongType(member, "a number");
        out = json.template get<float>();
    } else if constexpr (IsVector<T>::value) {
        if (json.is_null()) return;
        if (!json.is_array()) WrongType(member, "an array");
        T items;
        items.reserve(json.size());
        for (const auto& element : json) {
            typename T::value_type item{};
            if constexpr (IsShared<typename T::value_type>::value)
                item = std::make_shared<typename T::value_type::element_type>();
            ReadValue(element, member + "[]", item);
            items.push_back(std::move(item));
        }
        out = std::move(items);
    } else if constexpr (IsShared<T>::value) {
        if (json.is_null()) return;
        if (!out) out = std::make_shared<typename T::element_type>();
        ReadValue(json, member, *out);
    } else {
        ReadRecord(json, member, out);
    }
}

template <class T>
Document WriteValue(const T& value);

struct Writer {
    Document& json;
    template <class T>
    void operator()(const char* name, const T& field) {
        json[name] = WriteValue(field);
    }
};

template <class T>
Document WriteValue(const T& value) {
    if constexpr (std::is_same_v<T, std::optional<std::string>>) {
        return value.value_or("");
    } else if constexpr (IsOptional<T>::value) {
        return value ? WriteValue(*value) : Document();
    } else if constexpr (std::is_arithmetic_v<T> || std::is_same_v<T, std::string>) {
        return value;
    } else if constexpr (IsVector<T>::value) {
        Document array = Document::array();
        for (const auto& item : value) array.push_back(WriteValue(item));
        return array;
    } else if constexpr (IsShared<T>::value) {
        return value ? WriteValue(*value) : Document();
    } else {
        Document object = Document::object();
        Writer writer{object};
        const_cast<T&>(value).VisitFields(writer);
        return object;
    }
}

}  // namespace Detail

// Fills `record` from the document; throws FormatException when the text is
// not a JSON object or a member has the wrong type.
template <class T>
void FromJsonOverwrite(std::string_view text, T& record) {
    Detail::ReadRecord(Parse(text), "document", record);
}

// A new record from the document, or null for a blank document.
template <class T>
std::shared_ptr<T> FromJson(std::string_view text) {
    if (IsBlank(text)) return nullptr;
    auto record = std::make_shared<T>();
    FromJsonOverwrite(text, *record);
    return record;
}

template <class T>
std::string ToJson(const T& record) {
    return Detail::WriteValue(record).dump();
}

}  // namespace Lumek::Json

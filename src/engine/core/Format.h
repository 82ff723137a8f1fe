#pragma once
#include <fmt/args.h>
#include <fmt/format.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/core/Object.h"

namespace Lumek {

// Composite formatting of log lines and file names: positional "{0}" fields
// (fmt syntax, so "{1:03}" pads with zeros), with the text forms the module
// expects: True/False for booleans, an object's ToString, nothing for an
// absent object or text, decimal integers, and floats in their shortest
// round-trip form.
namespace FormatDetail {

inline std::string Text(bool value) { return value ? "True" : "False"; }
inline std::string Text(const Object& value) { return value.ToString(); }
inline std::string Text(const std::optional<std::string>& value) { return value.value_or(""); }
template <class T>
std::string Text(const std::shared_ptr<T>& value) { return value ? value->ToString() : ""; }

template <class T>
void Push(fmt::dynamic_format_arg_store<fmt::format_context>& store, const T& value) {
    if constexpr (std::is_same_v<T, bool>) {
        store.push_back(Text(value));
    } else if constexpr (std::is_arithmetic_v<T>) {
        store.push_back(value);
    } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
        store.push_back(std::string(std::string_view(value)));
    } else {
        store.push_back(Text(value));
    }
}

}  // namespace FormatDetail

template <class... Args>
std::string Format(std::string_view pattern, const Args&... args) {
    fmt::dynamic_format_arg_store<fmt::format_context> store;
    (FormatDetail::Push(store, args), ...);
    return fmt::vformat(pattern, store);
}

// The shortest text that reads back as the same float ("0.1", "1", "2.5").
std::string FloatText(float value);

}  // namespace Lumek

#pragma once
#include <optional>
#include <string>

namespace LumekAvatar {

// A process-wide text setting that may hold a key. Every value it is given
// is registered with the engine log as a secret before it is stored, so no
// log line can ever show it. Reads like the optional text it holds.
class SecretSetting {
public:
    SecretSetting& operator=(std::optional<std::string> value);

    const std::optional<std::string>& Value() const { return _value; }
    operator const std::optional<std::string>&() const { return _value; }
    bool has_value() const { return _value.has_value(); }
    const std::string& operator*() const { return *_value; }
    const std::string* operator->() const { return &*_value; }
    std::string value_or(const std::string& fallback) const { return _value.value_or(fallback); }

private:
    std::optional<std::string> _value;
};

}  // namespace LumekAvatar

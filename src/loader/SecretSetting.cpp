/*
 * Takes a new value in two steps, log registration first; an absent value skips that step and
 * clears the setting.
 */
#include "loader/SecretSetting.h"

#include "engine/core/Log.h"

namespace LumekAvatar {

SecretSetting& SecretSetting::operator=(std::optional<std::string> value) {
    if (value) Lumek::Log::AddSecret(*value);
    _value = std::move(value);
    return *this;
}

}  // namespace LumekAvatar

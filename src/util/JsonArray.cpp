/*
 * Wraps a bare JSON array into an object for the mapper and raises the error for a null list.
 */
#include "util/JsonArray.h"

#include "engine/core/Exceptions.h"
#include "engine/core/Log.h"

namespace LumekAvatar {

std::string JsonArray::Wrap(std::string_view json) {
    std::string wrapped = "{ \"array\": ";
    // Inserted as is, without parsing.
    wrapped += json;
    wrapped += "}";
    Lumek::Log::Info("GetArray: " + wrapped);
    return wrapped;
}

void JsonArray::NoArray() { throw Lumek::FormatException("GetArray: the text is null, not a JSON array."); }

}  // namespace LumekAvatar

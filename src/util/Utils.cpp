/*
 * Assembles list dumps, starting each item with its own line break so that the text never ends in
 * one, and reports absent elements by throwing.
 */
#include "util/Utils.h"

#include "engine/core/Exceptions.h"
#include "engine/core/Format.h"

namespace LumekAvatar {

std::string Utils::DumpStart(std::size_t count) { return Lumek::Format("count: {0}", count); }

void Utils::AppendItem(std::string& dump, const std::string& text) {
    dump += "\n  - ";
    dump += text;
}

void Utils::AbsentElement() { throw Lumek::ArgumentException("CompareLists: a list holds an absent element."); }

}  // namespace LumekAvatar

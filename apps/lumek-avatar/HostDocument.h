#pragma once
#include <string>

#include "engine/json/JsonRecord.h"

namespace LumekCli {

// The text of the file at `path`, or all of standard input for "-".
std::string ReadInputText(const std::string& path);

// The JSON object read from `path` (see ReadInputText), bound to
// `defaultHostClass` when it names no class of its own in `reflection`, so
// that the module's answers have somewhere to go. A document that is no JSON
// object is an error naming `path` and where it fails, never its text:
// documents carry keys.
Lumek::Json::Document ReadHostDocument(const std::string& path, const char* defaultHostClass);

}  // namespace LumekCli

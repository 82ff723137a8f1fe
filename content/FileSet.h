#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Lumek::Content {

// Files by path relative to the directory they are written into ("faces/smile.png").
using FileSet = std::map<std::string, std::vector<std::uint8_t>>;

}  // namespace Lumek::Content

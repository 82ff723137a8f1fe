#pragma once

#include <stdexcept>

namespace Lumek {

// An asset archive could not be opened, read or written: truncated or corrupt
// data, an entry that is missing or too large. The message names the entry.
class ArchiveError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace Lumek

#pragma once

#include <stdexcept>

namespace Lumek {

// A glTF model could not be read: malformed or truncated data, an index or
// accessor out of bounds, or a feature the player does not support. The
// message starts with the name of the file.
class ModelError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace Lumek

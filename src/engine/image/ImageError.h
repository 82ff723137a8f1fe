#pragma once

#include <stdexcept>

namespace Lumek {

// A picture could not be decoded or encoded; the message names the format and the cause.
class ImageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace Lumek

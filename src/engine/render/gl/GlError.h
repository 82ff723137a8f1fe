#pragma once
#include <stdexcept>
#include <string>

namespace Lumek::Gl {

// A failure of the GL layer: no context, a rejected size, a shader that does
// not compile, a GL error on creating an object.
class GlError : public std::runtime_error {
public:
    explicit GlError(const std::string& message) : std::runtime_error(message) {}
};

// No EGL display could be opened at all: the machine offers no GL here.
class GlNoDisplayError : public GlError {
public:
    explicit GlNoDisplayError(const std::string& message) : GlError(message) {}
};

}  // namespace Lumek::Gl

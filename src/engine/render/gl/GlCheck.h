#pragma once

namespace Lumek::Gl {

// Throws GlError naming `what` and the GL error code when GL recorded an
// error since the last check, and clears GL's error flags. Used after
// creating objects, where an error (out of memory, a size the driver
// refuses) must not pass silently. Draws are validated before they reach GL,
// so an error found here belongs to the creation that checks.
void ThrowOnGlError(const char* what);

// Throws GlError unless 1 <= width, height <= largest, naming `what`.
void ThrowOnBadSize(const char* what, int width, int height, int largest);

}  // namespace Lumek::Gl

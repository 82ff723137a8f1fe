/*
 * Turns a float into text with fmt's default, locale-independent form.
 */
#include "engine/core/Format.h"

namespace Lumek {

std::string FloatText(float value) { return fmt::format("{}", value); }

}  // namespace Lumek

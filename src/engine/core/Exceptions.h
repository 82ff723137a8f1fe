/*
 * Defines the engine's exception base and a family of types stamped out by one macro. The message
 * travels through std::runtime_error to what(), while the virtual TypeName gives a readable type
 * name. Log::Exception joins the two into one log line.
 */
#pragma once
#include <stdexcept>
#include <string>

namespace Lumek {

// Failures of the player and the module. Each carries the message that reaches
// the log and, inside error texts, the host.
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
    virtual const char* TypeName() const { return "Exception"; }
};

// The class name is turned into the TypeName text, so a FormatException made without arguments is
// logged as "FormatException: Input string was not in a correct format." A class derived by hand
// reports its base's name unless it overrides TypeName.
#define LUMEK_EXCEPTION(Name, Default)                                         \
    class Name : public Exception {                                            \
    public:                                                                    \
        explicit Name(const std::string& message = Default) : Exception(message) {} \
        const char* TypeName() const override { return #Name; }                \
    };

LUMEK_EXCEPTION(ArgumentException, "Value does not fall within the expected range.")
LUMEK_EXCEPTION(InvalidOperationException, "Operation is not valid due to the current state of the object.")
LUMEK_EXCEPTION(NotSupportedException, "Specified method is not supported.")
LUMEK_EXCEPTION(NullReferenceException, "Object reference not set to an instance of an object")
LUMEK_EXCEPTION(FormatException, "Input string was not in a correct format.")
LUMEK_EXCEPTION(OverflowException, "Value was either too large or too small for an Int32.")
LUMEK_EXCEPTION(IndexOutOfRangeException, "Index was outside the bounds of the array.")
LUMEK_EXCEPTION(FileNotFoundException, "Unable to find the specified file.")
LUMEK_EXCEPTION(IOException, "I/O error occurred.")

#undef LUMEK_EXCEPTION

}  // namespace Lumek

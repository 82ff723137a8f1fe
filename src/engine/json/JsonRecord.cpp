#include "engine/json/JsonRecord.h"

namespace Lumek::Json {

bool IsBlank(std::string_view text) {
    return text.find_first_not_of(std::string_view(" \t\r\n\0", 5)) == std::string_view::npos;
}

Document Parse(std::string_view text) {
    const auto end = text.find_last_not_of('\0');
    text = end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
    try {
        return Document::parse(text);
    } catch (const nlohmann::json::exception& e) {
        // The reader ends its message with the text it read last. Documents
        // may carry keys, so the message tells only where and why it failed.
        std::string message = e.what();
        message = message.substr(0, message.find("; last read: "));
        throw FormatException("JSON parse error: " + message);
    }
}

namespace Detail {

void WrongType(const std::string& member, const char* expected) {
    throw FormatException("JSON member '" + member + "' must be " + expected);
}

}  // namespace Detail
}  // namespace Lumek::Json

// AppLinks::RedactKey: empties the value of every "decryptionKey" member in the
// raw text of a document before it is logged. It reads the text as JSON
// tokens without needing it to be valid JSON, so a malformed document cannot
// carry its key into the log either.
#include <cctype>
#include <cstddef>
#include <string>

#include "bridge/AppLinks.h"

namespace LumekAvatar {
namespace {

constexpr std::string_view KeyMember = "decryptionKey";

// The end of the string token that starts at `open` (just past its closing
// quote), or the end of the text for an unterminated string.
std::size_t StringEnd(const std::string& text, std::size_t open) {
    for (std::size_t i = open + 1; i < text.size(); ++i) {
        if (text[i] == '\\') {
            ++i;
        } else if (text[i] == '"') {
            return i + 1;
        }
    }
    return text.size();
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Decodes the escapes a member name may use (\uXXXX for ASCII, \/ and the
// like) far enough to compare it with "decryptionKey".
std::string DecodeName(const std::string& text, std::size_t open, std::size_t end) {
    std::string name;
    const std::size_t last = end > open + 1 && text[end - 1] == '"' ? end - 1 : end;
    for (std::size_t i = open + 1; i < last; ++i) {
        if (text[i] != '\\' || i + 1 >= last) {
            name += text[i];
            continue;
        }
        const char escape = text[++i];
        if (escape == 'u' && i + 4 < last) {
            int code = 0;
            bool valid = true;
            for (int k = 1; k <= 4; ++k) {
                const int digit = HexValue(text[i + k]);
                valid = valid && digit >= 0;
                code = code * 16 + digit;
            }
            name += valid && code < 128 ? static_cast<char>(code) : '?';
            i += 4;
        } else {
            name += escape;
        }
    }
    return name;
}

std::size_t SkipSpace(const std::string& text, std::size_t i) {
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    return i;
}

}  // namespace

std::string AppLinks::RedactKey(const std::string& document) {
    std::string text = document;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '"') continue;
        const std::size_t nameEnd = StringEnd(text, i);
        const bool isKey = DecodeName(text, i, nameEnd) == KeyMember;
        std::size_t next = SkipSpace(text, nameEnd);
        if (!isKey || next >= text.size() || text[next] != ':') {
            i = nameEnd - 1;
            continue;
        }
        const std::size_t valueStart = SkipSpace(text, next + 1);
        std::size_t valueEnd = valueStart;
        if (valueStart < text.size() && text[valueStart] == '"') {
            valueEnd = StringEnd(text, valueStart);
        } else {
            while (valueEnd < text.size() && text[valueEnd] != ',' && text[valueEnd] != '}') ++valueEnd;
        }
        text.replace(valueStart, valueEnd - valueStart, "\"\"");
        i = valueStart + 1;
    }
    return text;
}

}  // namespace LumekAvatar

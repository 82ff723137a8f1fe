#pragma once
#include <string>
#include <vector>

namespace Lumek {

// Texts that must never be shown (decryption keys) and their removal from a
// line: every stretch of the line that any of them covers, occurrences that
// overlap each other included, becomes one Mark. The line is searched once
// per secret and the marks are put in afterwards, so a secret that the mark
// itself holds ("*") is marked like any other.
class SecretRedaction {
public:
    static constexpr const char* Mark = "***";

    // An empty secret is ignored; one already known is kept once.
    void Add(const std::string& secret);
    std::string Apply(std::string text) const;

private:
    std::vector<std::string> _secrets;
};

}  // namespace Lumek

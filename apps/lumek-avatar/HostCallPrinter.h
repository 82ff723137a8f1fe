#pragma once
#include <optional>
#include <set>
#include <string>

namespace LumekCli {

// Prints each host callback as one JSON line on standard output and remembers
// which callbacks have been heard, for `@wait`.
class HostCallPrinter {
public:
    void Print(const std::string& className, const std::string& method, const std::optional<std::string>& argument);
    bool Heard(const std::string& method) const { return _heard.count(method) > 0; }
    void Forget(const std::string& method) { _heard.erase(method); }

private:
    std::multiset<std::string> _heard;
};

}  // namespace LumekCli

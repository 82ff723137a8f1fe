#pragma once
#include <optional>
#include <set>
#include <string>

namespace LumekCli {

// Prints each host callback as one JSON line on standard output and counts
// the callbacks of each name that no `@wait` has taken yet.
class HostCallPrinter {
public:
    void Print(const std::string& className, const std::string& method, const std::optional<std::string>& argument);
    bool Heard(const std::string& method) const { return _heard.count(method) > 0; }
    // Takes one callback of that name, if one is waiting; each is taken once.
    bool Take(const std::string& method) {
        const auto heard = _heard.find(method);
        if (heard == _heard.end()) return false;
        _heard.erase(heard);
        return true;
    }

private:
    std::multiset<std::string> _heard;
};

}  // namespace LumekCli

#pragma once
#include <optional>
#include <string>
#include <vector>

namespace LumekCli {

// Splits a sub-command's arguments into positionals and "--name value" (or
// "--name=value") options; unknown options and missing values are usage
// errors, which name the option but never show a value.
class CliArguments {
public:
    CliArguments(const std::vector<std::string>& args, const std::vector<std::string>& valueOptions);

    const std::vector<std::string>& Positionals() const { return _positionals; }
    std::optional<std::string> Option(const std::string& name) const;
    // The positional at `index`, or a usage error naming what is missing.
    const std::string& Required(std::size_t index, const std::string& what) const;
    // "WxH" → width and height, each 1 to 8192.
    static std::pair<int, int> ParseSize(const std::string& text);

private:
    std::vector<std::string> _positionals;
    std::vector<std::pair<std::string, std::string>> _options;
};

}  // namespace LumekCli

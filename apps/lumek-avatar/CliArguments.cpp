/*
 * Sorts command-line arguments into positionals and named options in one pass at construction,
 * then answers lookups from those two lists. Bad input surfaces as UsageError, either while
 * splitting or when a required positional is asked for.
 */
#include "CliArguments.h"

#include <algorithm>
#include <charconv>

#include "CliCommand.h"

namespace LumekCli {

CliArguments::CliArguments(const std::vector<std::string>& args, const std::vector<std::string>& valueOptions) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg.rfind("--", 0) != 0) {
            _positionals.push_back(arg);
            continue;
        }
        // "--name=value" is "--name value". Messages name the option only:
        // its value may be a key.
        const auto equals = arg.find('=');
        // For "--key=a=b" the first '=' is at 5, so the name is the 3 characters from 2, "key",
        // and the value keeps its own '=': "a=b".
        const std::string name = arg.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
        if (std::find(valueOptions.begin(), valueOptions.end(), name) == valueOptions.end())
            throw UsageError{"unknown option --" + name};
        if (equals != std::string::npos) {
            _options.emplace_back(name, arg.substr(equals + 1));
            continue;
        }
        if (i + 1 >= args.size()) throw UsageError{"option --" + name + " needs a value"};
        // The next argument is taken as the value even if it starts with "--", and the increment
        // keeps it out of the positionals.
        _options.emplace_back(name, args[++i]);
    }
}

std::optional<std::string> CliArguments::Option(const std::string& name) const {
    // When an option is repeated, the first one given wins.
    for (const auto& [key, value] : _options)
        if (key == name) return value;
    return std::nullopt;
}

const std::string& CliArguments::Required(std::size_t index, const std::string& what) const {
    if (index >= _positionals.size()) throw UsageError{"missing " + what};
    return _positionals[index];
}

std::pair<int, int> CliArguments::ParseSize(const std::string& text) {
    const auto x = text.find('x');
    int width = 0, height = 0;
    const char* begin = text.data();
    const char* end = begin + text.size();
    // Both numbers must use up all their text, so "640x480px" fails. An empty or overflowing
    // number leaves 0 behind, which the range test rejects.
    const bool ok = x != std::string::npos && std::from_chars(begin, begin + x, width).ptr == begin + x &&
                    std::from_chars(begin + x + 1, end, height).ptr == end;
    if (!ok || width < 1 || height < 1 || width > 8192 || height > 8192)
        throw UsageError{"size must be WIDTHxHEIGHT with each between 1 and 8192, not '" + text + "'"};
    return {width, height};
}

}  // namespace LumekCli

#pragma once
#include <filesystem>
#include <string>

namespace LumekAvatar::Testing {

struct CliResult {
    int status = -1;
    std::string out;  // standard output
    std::string err;  // standard error
};

// Runs the lumek-avatar program built beside the tests with `arguments`
// (already quoted for the shell) and `input` on standard input.
CliResult RunCli(const std::string& arguments, const std::string& input = "");

// A fresh directory under the system's temporary folder, removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& Path() const { return _path; }
    std::string operator/(const std::string& name) const { return (_path / name).string(); }

private:
    std::filesystem::path _path;
};

}  // namespace LumekAvatar::Testing

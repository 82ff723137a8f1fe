/*
 * Runs the program once through the shell and returns its exit status with all it printed. Input
 * and both outputs pass through files in a temporary folder of their own, which is gone when
 * RunCli returns.
 */
#include "e2e/CliRunner.h"

#include <sys/wait.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace LumekAvatar::Testing {
namespace fs = std::filesystem;

namespace {
std::string ReadWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
}  // namespace

TempDir::TempDir() {
    static std::atomic<int> counter{0};
    // The process id keeps parallel test processes apart, and the counter keeps folders within one
    // process apart.
    _path = fs::temp_directory_path() / ("lumek-e2e-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    fs::create_directories(_path);
}

TempDir::~TempDir() {
    // With an error code remove_all reports failure instead of throwing, which matters in a
    // destructor.
    std::error_code ignored;
    fs::remove_all(_path, ignored);
}

CliResult RunCli(const std::string& arguments, const std::string& input) {
    TempDir io;
    {
        std::ofstream(io / "in", std::ios::binary) << input;
    }
    // The arguments go to the shell as they are, so callers must quote paths themselves.
    const std::string command = std::string("'") + LUMEK_CLI + "' " + arguments + " < '" + (io / "in") + "' > '" +
                                (io / "out") + "' 2> '" + (io / "err") + "'";
    const int raw = std::system(command.c_str());
    CliResult result;
    // A status of -1 means that the shell didn't exit normally.
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.out = ReadWhole(io / "out");
    result.err = ReadWhole(io / "err");
    return result;
}

}  // namespace LumekAvatar::Testing

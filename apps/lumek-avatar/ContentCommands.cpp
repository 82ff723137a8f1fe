// lumek-avatar builtin / sample: write the player's built-in resources and the
// sample resource directory.
#include <cstdio>

#include "CliArguments.h"
#include "CliCommand.h"
#include "KeyOption.h"
#include "content/SampleContent.h"

namespace LumekCli {
namespace {

// Shared body of both commands. The built-in set is written without a key, so its option list is
// empty and "--key" is refused as unknown rather than silently ignored. An empty key means the
// files are written unencrypted.
int WriteSet(const std::vector<std::string>& args, bool builtin) {
    CliArguments arguments(args, builtin ? std::vector<std::string>{} : std::vector<std::string>{"key", "key-file"});
    const std::string& dir = arguments.Required(0, "output directory");
    const auto files = builtin ? Lumek::Content::BuiltinFiles() : Lumek::Content::SampleResourceFiles();
    const std::string key = builtin ? std::string() : KeyFromArguments(arguments);
    Lumek::Content::WriteFileSet(dir, files, key);
    std::printf("%s: %zu files%s\n", dir.c_str(), files.size(), key.empty() ? "" : ", encrypted");
    return 0;
}

// CliCommand::run is a plain function pointer that takes just the arguments, so the choice of set
// is fixed in these two wrappers.
int Builtin(const std::vector<std::string>& args) { return WriteSet(args, true); }
int Sample(const std::vector<std::string>& args) { return WriteSet(args, false); }

const CliCommandRegistration builtin({"builtin", "DIR", "write the player's built-in resources (the skeleton)",
                                      Builtin});
const CliCommandRegistration sample({"sample", "DIR [--key KEY | --key-file FILE]",
                                     "write the sample resource directory, encrypted under the key if given",
                                     Sample});

}  // namespace
}  // namespace LumekCli

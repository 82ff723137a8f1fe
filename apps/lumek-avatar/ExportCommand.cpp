// lumek-avatar export: one export run of a request document, with a progress
// bar on a terminal and the result document printed at the end.
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

#include "CliArguments.h"
#include "CliCommand.h"
#include "ModuleHostSetup.h"
#include "engine/platform/Files.h"
#include "export/AvatarExport.h"

namespace LumekCli {
namespace {

constexpr float FrameSeconds = 1.0f / 60.0f;
// The run answers at the end of the frame that follows the request; a few
// more frames cover nothing but a host that never hears back.
constexpr int MaxFrames = 10;
// Host calls go to a class only once one is bound; a request without its own
// class is answered to this one.
constexpr const char* DefaultHostClass = "lumek-avatar.export";

// One line per requested animation, redrawn in place on the terminal:
//   wave_   [##########..........]  13/25
class ProgressBar {
public:
    void Draw(const LumekAvatar::ExportProgress& progress) {
        if (_lines > 0) std::fprintf(stderr, "\033[%dA", _lines);  // back to the first line
        std::size_t nameWidth = 0;
        for (const auto& entry : progress.entries) nameWidth = std::max(nameWidth, entry.fileName.size());
        for (const auto& entry : progress.entries) {
            const int filled = entry.frames > 0 ? Width * entry.rendered / entry.frames : Width;
            std::fprintf(stderr, "\r%-*s [%s%s] %4d/%d\033[K\n", static_cast<int>(nameWidth), entry.fileName.c_str(),
                         std::string(static_cast<std::size_t>(filled), '#').c_str(),
                         std::string(static_cast<std::size_t>(Width - filled), '.').c_str(), entry.rendered,
                         entry.frames);
        }
        _lines = static_cast<int>(progress.entries.size());
        std::fflush(stderr);
    }

private:
    static constexpr int Width = 30;
    int _lines = 0;
};

// The request as the bridge gets it: bound to a host class, and with its
// frame folder made (the module writes files, not folders).
std::string PrepareRequest(const std::string& path) {
    const auto bytes = Lumek::Files::ReadAllBytes(path);
    nlohmann::ordered_json request;
    try {
        request = nlohmann::ordered_json::parse(bytes.begin(), bytes.end());
    } catch (const nlohmann::json::exception& failure) {
        throw std::runtime_error(path + " is not a JSON document: " + failure.what());
    }
    if (!request.is_object()) throw std::runtime_error(path + " is not a JSON object");
    const auto reflection = request.find("reflection");
    if (reflection == request.end() || !reflection->is_string() || reflection->get<std::string>().empty())
        request["reflection"] = DefaultHostClass;
    if (const auto exportPath = request.find("exportPath");
        exportPath != request.end() && exportPath->is_string() && !exportPath->get<std::string>().empty())
        std::filesystem::create_directories(exportPath->get<std::string>());
    return request.dump();
}

int Export(const std::vector<std::string>& args) {
    CliArguments arguments(args, {"resources"});
    const std::string& requestPath = arguments.Required(0, "REQUEST.json");
    if (arguments.Positionals().size() > 1) throw UsageError{"export takes one request document"};
    const std::string request = PrepareRequest(requestPath);

    auto host = MakeModuleHost(arguments);
    std::optional<std::string> result, error;
    host->SetCallback([&](const std::string&, const std::string& method, const std::optional<std::string>& argument) {
        if (method == "onAvatarExported") result = argument.value_or("");
        if (method == "onErrorMessage") error = argument.value_or("");
    });
    ProgressBar bar;
    if (isatty(STDERR_FILENO)) host->Exporter().onProgress = [&](const auto& progress) { bar.Draw(progress); };

    host->Command("ExportAvatar", request);
    for (int frame = 0; frame < MaxFrames && !result; ++frame) host->Frame(FrameSeconds);
    if (error) throw std::runtime_error(*error);
    if (!result) throw std::runtime_error("no answer to the request " + requestPath + " (see the log above)");
    std::printf("%s\n", result->c_str());
    return 0;
}

const CliCommandRegistration registration(
    {"export", "REQUEST.json [--resources DIR]",
     "export the animations of an ExportConfig document as PNG frames, print the result document", Export});

}  // namespace
}  // namespace LumekCli

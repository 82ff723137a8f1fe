// lumek-avatar preview: initiate the module with a document and write what
// the screen then shows.
#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "CliArguments.h"
#include "CliCommand.h"
#include "HostDocument.h"
#include "ModuleHostSetup.h"
#include "engine/core/Log.h"
#include "engine/image/PngEncoder.h"
#include "engine/platform/Files.h"

namespace LumekCli {
namespace {

constexpr float FrameSeconds = 1.0f / 60.0f;
constexpr int MaxFrames = 10 * 60;  // the initiation waits 0.1 s; ten seconds means it never ends
// Host calls go to a class only once one is bound; a document without its own
// class is answered to this one.
constexpr const char* DefaultHostClass = "lumek-avatar.preview";

int Preview(const std::vector<std::string>& args) {
    CliArguments arguments(args, {"out", "screen"});
    const std::string& documentPath = arguments.Required(0, "Initiate document");
    const auto out = arguments.Option("out");
    if (!out) throw UsageError{"missing --out FILE.png"};
    if (arguments.Positionals().size() > 1) throw UsageError{"preview takes one document"};

    const std::string document = ReadHostDocument(documentPath, DefaultHostClass).dump();
    auto host = MakeModuleHost(arguments);
    bool initiated = false;
    host->SetCallback([&](const std::string&, const std::string& method, const std::optional<std::string>&) {
        if (method == "onInitiated") initiated = true;
    });
    // The initiation has no failure answer: a failure ends it with an
    // exception report in the log, which is caught here to be told at once.
    auto log = std::make_shared<Lumek::CaptureLogSink>();
    Lumek::Log::AddSink(log);
    const auto failure = [&]() -> std::optional<std::string> {
        for (const auto& entry : log->Entries())
            if (entry.type == Lumek::LogType::Exception) return entry.message;
        return std::nullopt;
    };
    host->Command("Initiate", document);
    // The frame that answers onInitiated has drawn the fitted preview.
    for (int frame = 0; frame < MaxFrames && !initiated && !failure(); ++frame) host->Frame(FrameSeconds);
    if (!initiated)
        throw std::runtime_error("the initiation of " + documentPath +
                                 " failed: " + failure().value_or("it did not end within 10 s"));

    const Lumek::Image screen = host->ReadScreen();
    Lumek::Files::WriteAllBytesAtomic(*out, Lumek::PngEncoder().Encode(screen));
    std::printf("%s: %dx%d\n", out->c_str(), screen.width, screen.height);
    return 0;
}

const CliCommandRegistration registration({"preview", "INITIATE.json --out FILE.png [--screen WxH]",
                                            "initiate the preview with a document and write the screen as a PNG",
                                            Preview});

}  // namespace
}  // namespace LumekCli

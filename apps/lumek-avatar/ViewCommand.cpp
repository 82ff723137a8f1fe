// lumek-avatar view: `run` with the screen shown live in a window.
#include <chrono>
#include <cstdio>
#include <thread>

#include "CliArguments.h"
#include "CliCommand.h"
#include "ModuleHostSetup.h"
#include "ScriptSession.h"
#include "engine/platform/LineReader.h"
#include "engine/platform/x11/X11Window.h"
#include "engine/render/Screen.h"

namespace LumekCli {
namespace {

using Clock = std::chrono::steady_clock;

// Frames run at 60 a second of real time, each a step of 1/60 s, so that
// animations play at their speed. A frame that takes longer than its tick
// delays the ones after it instead of being caught up in a burst.
class FramePacer {
public:
    void WaitForNextTick() {
        _next += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<float>(ScriptSession::FrameSeconds));
        const auto now = Clock::now();
        if (_next < now) _next = now;
        std::this_thread::sleep_until(_next);
    }

private:
    Clock::time_point _next = Clock::now();
};

int View(const std::vector<std::string>& args) {
    CliArguments arguments(args, {"resources", "screen"});
    if (!arguments.Positionals().empty()) throw UsageError{"view takes no positional arguments"};
    auto host = MakeModuleHost(arguments);
    std::unique_ptr<Lumek::X11Window> window;
    try {
        window = std::make_unique<Lumek::X11Window>(Lumek::Screen::width(), Lumek::Screen::height(), "lumek-avatar");
    } catch (const Lumek::X11NoDisplayError& error) {
        std::fprintf(stderr, "lumek-avatar view: %s; view needs a window system (use run without one)\n",
                     error.what());
        return 2;
    }
    host->AttachWindow(window->NativeWindow());
    std::fprintf(stderr, "lumek-avatar view: window 0x%lx on %s\n", window->Id(), window->DisplayName().c_str());

    ScriptSession session(*host);
    Lumek::LineReader input;
    FramePacer pacer;
    int lineNumber = 0;
    while (!session.Ended()) {
        window->ProcessEvents();
        if (window->Closed()) break;
        while (!session.Ended() && !session.Waiting()) {
            auto line = input.TryRead();
            if (!line) break;
            session.Take(*line, ++lineNumber);
        }
        if (session.Ended()) break;
        session.Frame();
        pacer.WaitForNextTick();
    }
    host->DetachWindow();
    return session.Status();
}

const CliCommandRegistration registration({"view", "[--resources DIR] [--screen WxH]",
                                            "run, with the screen shown live in a window on $DISPLAY", View});

}  // namespace
}  // namespace LumekCli

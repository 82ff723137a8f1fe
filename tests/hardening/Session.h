#pragma once
#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bridge/ModuleHost.h"
#include "content/FileSet.h"
#include "engine/core/LogSink.h"
#include "hardening/ScratchFolder.h"

namespace LumekAvatar {
class Avatar;
}

namespace LumekAvatar::Testing {

// The sample resource files (relative path to plain bytes), made once per
// process.
const Lumek::Content::FileSet& SampleFiles();

// One host call as the host application received it.
struct HostCall {
    std::string method;
    std::optional<std::string> argument;
};

struct SessionOptions {
    // Every resource file is stored encrypted under this key; empty: plain.
    std::string contentKey;
    // The log shows every level, not only the exception reports the bridge
    // lets through.
    bool everyLogLevel = false;
};

// One export request entry.
struct ExportEntry {
    std::string animation;
    std::string fileName;
    int width = 16;
    int height = 16;
};

// A module host as a host application runs it, in a fresh process state, on
// a private copy of the built-in skeleton and the sample resource directory
// (faults change those files), with a folder for exported frames. Every host
// call and every log entry that passes the filter is recorded.
class Session {
public:
    explicit Session(SessionOptions options = {});
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Why the player cannot render here, or nothing when it can.
    std::optional<std::string> NoDisplay();

    std::filesystem::path ResourceDir() const { return _folder.Path() / "resources"; }
    std::filesystem::path FrameDir() const { return _folder.Path() / "frames"; }
    std::string Resource(const std::string& name) const { return (ResourceDir() / name).string(); }

    // Initiate for the sample content: defaults and worn hair_short and
    // shirt_tee, also glasses_round worn, skin 3, the smile, idle; the key
    // when the content has one.
    nlohmann::json InitiateDocument() const;
    // An export request into FrameDir() wearing the same accessories, with
    // the resource directory and the host class (an export needs no
    // initiation).
    nlohmann::json ExportDocument(const std::vector<ExportEntry>& entries, int duration = 200) const;

    void Command(const std::string& method, const std::string& argument = "");
    void Frames(int count);
    // Steps frames of 1/60 s until `method` has been called `count` times in
    // all, at most `maxFrames` of them; whether it was.
    bool FramesUntil(const std::string& method, int count = 1, int maxFrames = 120);
    // Initiate, then frames until its onInitiated.
    bool Initiate(const nlohmann::json& document);

    const std::vector<HostCall>& Calls() const { return _calls; }
    std::vector<std::string> Methods() const;
    int Count(const std::string& method) const;
    void ClearCalls() { _calls.clear(); }
    // Forgets the host calls and log entries recorded so far.
    void ClearRecords() {
        _calls.clear();
        _log->Clear();
    }
    const Lumek::CaptureLogSink& Log() const { return *_log; }

    ModuleHost& Host() { return *_host; }
    Lumek::Player& Player() { return _host->GetPlayer(); }
    // The preview avatar; null before the first initiation made it.
    Avatar* PreviewAvatar();
    // The id of the preview avatar's current clip; empty without one.
    std::string CurrentAnimation();
    // The export scenes in the scene now.
    int ExportScenesLeft();
    // Names in FrameDir(), sorted.
    std::vector<std::string> FrameFiles() const;

private:
    SessionOptions _options;
    ScratchFolder _folder{"lumek-hardening"};
    std::shared_ptr<Lumek::CaptureLogSink> _log = std::make_shared<Lumek::CaptureLogSink>();
    std::vector<HostCall> _calls;
    std::unique_ptr<ModuleHost> _host;
};

}  // namespace LumekAvatar::Testing

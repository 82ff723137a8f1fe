#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Model/Export/ExportConfig.h"
#include "Model/Export/ExportResult.h"
#include "engine/core/Routine.h"
#include "engine/scene/Component.h"
#include "export/ExportProgress.h"

namespace LumekAvatar {

class FrameWriter;
class SceneRenderPool;

// The exporter: accepts one export request at a time, builds one off-screen
// scene per requested animation, and at the end of the engine frame renders
// every frame of every scene, writes them as numbered PNG files and answers
// the bridge with the result. PNG encoding and file writing run on a pool of
// worker threads; the answer goes out once every file is on disk.
class AvatarExport : public Lumek::Component {
public:
    using ExportConfig = Model::Export::ExportConfig;
    using ExportResult = Model::Export::ExportResult;
    using ExportCompleteCallback = std::function<void(const ExportResult&)>;
    // Receives the error text of a run that failed after it started.
    using ExportFailureCallback = std::function<void(const std::string&)>;

    class ExportScene;

    AvatarExport();
    ~AvatarExport() override;

    // Told after every frame index of a run (the command-line host draws its
    // progress bar from it); may stay empty.
    std::function<void(const ExportProgress&)> onProgress;
    // Render threads a run may use, one per scene at most; 0: one per core
    // this process may use. With 1 the main thread renders every scene
    // itself. Read when the first run starts.
    unsigned renderThreads = 0;

    // Accepts the request unless a run is under way (then it is dropped
    // without an answer), builds its scenes and starts the run, which answers
    // through the bridge's OnAvatarExported (and OnErrorMessage when it fails
    // after it started). A failure while building removes the scenes built so
    // far, frees the exporter and is passed on.
    void Export(std::shared_ptr<ExportConfig> config);
    // The same, answering `callback` and `failed` instead of the bridge.
    void Export(std::shared_ptr<ExportConfig> config, ExportCompleteCallback callback, ExportFailureCallback failed);
    void OnApplicationPause(bool paused) override;
    // Stops the worker threads.
    void OnDestroy() override;

    // A request is between acceptance and its answer.
    bool Processing() const { return _processing; }

private:
    using Scenes = std::vector<std::unique_ptr<ExportScene>>;

    // The run: waits for the end of the frame, then renders all frames.
    Lumek::Routine Export(std::optional<std::string> exportPath, Scenes scenes, ExportCompleteCallback callback,
                          ExportFailureCallback failed);
    // Frame by frame across all scenes; returns the frame indices rendered.
    std::int32_t RenderFrames(Scenes& scenes);
    // The same on the main thread alone.
    std::int32_t RenderFramesHere(Scenes& scenes);
    void ReportProgress(const Scenes& scenes, std::int32_t processedFrames) const;
    // A failure inside the run: log it, remove the scenes, free the exporter
    // and answer with the error text and an empty result.
    void FailRun(Scenes& scenes, const std::exception& failure, const ExportCompleteCallback& callback,
                 const ExportFailureCallback& failed);
    FrameWriter& Writer();
    SceneRenderPool& RenderPool();

    std::int32_t _maxFrames = 0;  // the largest frame count among the run's scenes
    bool _processing = false;     // busy: a request was accepted and not yet answered
    bool _paused = false;         // the application is paused
    std::unique_ptr<FrameWriter> _writer;  // made at the first run
    std::unique_ptr<SceneRenderPool> _renderPool;  // made at the first request
};

}  // namespace LumekAvatar

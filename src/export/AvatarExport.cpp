/*
 * Runs one export at a time, from accepted request to answer. The public Export builds the scenes
 * and starts a routine that owns them; the routine renders every frame index, on the render pool
 * or on the calling thread, and hands the files to a shared frame writer. The writer is waited for
 * before any answer goes out. _processing guards the whole span, so every way out of a run that is
 * meant to free the exporter clears it, and _maxFrames holds for that one run.
 */
#include "export/AvatarExport.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/platform/Cores.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTexture.h"
#include "export/ExportScene.h"
#include "export/FrameWriter.h"
#include "export/SceneRenderPool.h"

namespace LumekAvatar {

using Lumek::Log;

AvatarExport::AvatarExport() = default;

AvatarExport::~AvatarExport() = default;

void AvatarExport::Export(std::shared_ptr<ExportConfig> config, ExportCompleteCallback callback,
                          ExportFailureCallback failed) {
    Log::InfoFormat("Export: {0}", config);
    if (_processing) return;
    _processing = true;
    _maxFrames = 0;
    Scenes scenes;
    try {
        if (config) ExportScene::CheckRunPixels(*config);
        // A null config builds no scene and leaves _maxFrames at 0.
        for (std::size_t index = 0; config && index < config->properties.size(); ++index) {
            scenes.push_back(std::make_unique<ExportScene>(config, static_cast<std::int32_t>(index)));
            _maxFrames = std::max(_maxFrames, scenes.back()->maxFrames);
        }
        // This must be the same test RenderFrames makes later, as it decides which thread the
        // scenes are prepared for.
        if (RenderPool().ThreadsFor(scenes) > 1)
            for (const auto& scene : scenes) scene->LeaveToRenderThread();
        Log::InfoFormat("_maxFrames: {0}", _maxFrames);
        StartRoutine(Export(config ? config->exportPath : std::nullopt, std::move(scenes), std::move(callback),
                            std::move(failed)));
    } catch (const std::exception& failure) {
        Log::Exception(failure);
        for (const auto& scene : scenes) scene->Destroy();
        _processing = false;
        throw;
    }
}

void AvatarExport::OnApplicationPause(bool paused) { _paused = paused; }

void AvatarExport::OnDestroy() {
    // The pool goes first because its Render is handed the writer.
    _renderPool.reset();
    _writer.reset();
}

FrameWriter& AvatarExport::Writer() {
    if (!_writer) _writer = std::make_unique<FrameWriter>();
    return *_writer;
}

Lumek::Routine AvatarExport::Export(std::optional<std::string> exportPath, Scenes scenes,
                                    ExportCompleteCallback callback, ExportFailureCallback failed) {
    // StartRoutine runs the first step at once, so this wait lets the public Export return before
    // any frame is rendered.
    co_await Lumek::WaitForEndOfFrame{};

    std::int32_t processedFrames = 0;
    try {
        processedFrames = RenderFrames(scenes);
        // A run stopped early writes no animation: it would lack frames.
        if (processedFrames == _maxFrames)
            for (const auto& scene : scenes) scene->FinishFrames(Writer());
        // The answer tells the host the files are there: they must be.
        Writer().WaitAll();
    } catch (const std::exception& failure) {
        FailRun(scenes, failure, callback, failed);
        co_return;
    }
    for (const auto& scene : scenes) scene->Destroy();

    ExportResult result;
    result.exportPath = exportPath;
    // A run paused at frame 40 of 50 still answers with the export path but lists no property, not
    // even for a scene of 30 frames that was already through.
    if (processedFrames == _maxFrames)
        for (const auto& scene : scenes) result.AddProperty(scene->property->fileName, scene->maxFrames);
    try {
        // _processing is still set here, so a request made from inside the callback is dropped.
        callback(result);
    } catch (...) {
        _processing = false;
        throw;
    }
    _processing = false;
}

SceneRenderPool& AvatarExport::RenderPool() {
    if (!_renderPool)
        _renderPool = std::make_unique<SceneRenderPool>(renderThreads > 0 ? renderThreads : Lumek::UsableCores());
    return *_renderPool;
}

std::int32_t AvatarExport::RenderFrames(Scenes& scenes) {
    if (RenderPool().ThreadsFor(scenes) <= 1) return RenderFramesHere(scenes);
    return _renderPool->Render(
        scenes, _maxFrames, Writer(), [&] { return _paused; },
        [&](std::int32_t processedFrames) { ReportProgress(scenes, processedFrames); });
}

std::int32_t AvatarExport::RenderFramesHere(Scenes& scenes) {
    FrameWriter& writer = Writer();
    std::int32_t processedFrames = 0;
    while (processedFrames < _maxFrames) {
        // Pause is looked at only between frame indices, so each index is rendered for all scenes
        // or for none. Pausing ends the run rather than suspending it.
        if (_paused) break;
        for (const auto& scene : scenes) {
            scene->SetFrame(processedFrames);
            scene->camera->enabled = true;
        }
        for (const auto& scene : scenes) scene->camera->enabled = false;
        // The active render texture is put back after the captures, so code that runs later finds
        // the one it had set.
        Lumek::RenderTexture* previous = Lumek::RenderTexture::active();
        for (const auto& scene : scenes) scene->CaptureFrame(writer);
        Lumek::RenderTexture::SetActive(previous);
        ++processedFrames;
        ReportProgress(scenes, processedFrames);
    }
    return processedFrames;
}

void AvatarExport::ReportProgress(const Scenes& scenes, std::int32_t processedFrames) const {
    if (!onProgress) return;
    ExportProgress progress{processedFrames, _maxFrames, {}};
    for (const auto& scene : scenes)
        progress.entries.push_back({scene->property->fileName.value_or(""),
                                    std::min(processedFrames, scene->maxFrames), scene->maxFrames});
    onProgress(progress);
}

void AvatarExport::FailRun(Scenes& scenes, const std::exception& failure, const ExportCompleteCallback& callback,
                           const ExportFailureCallback& failed) {
    Log::Exception(failure);
    for (const auto& scene : scenes) scene->Destroy();
    // Frames already queued finish before the answer, so no file changes
    // after the host hears of the failure.
    try {
        // A write error here is only logged, so the host hears of the failure that ended the run.
        Writer().WaitAll();
    } catch (const std::exception& writeFailure) {
        Log::Exception(writeFailure);
    }
    // Cleared before the answers, unlike in a successful run, so the host can request a new export
    // from within them.
    _processing = false;
    failed(std::string("ExportAvatar: ") + failure.what());
    callback(ExportResult());
}

}  // namespace LumekAvatar

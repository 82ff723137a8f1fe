/*
 * Supplies a component that logs its own life into a string list owned by the test. The lifecycle
 * overrides and message handlers all go through Note, so the list keeps their order of arrival.
 */
#pragma once
#include <string>
#include <vector>

#include "engine/scene/Component.h"

namespace Lumek::Testing {

// Records the creation and destruction steps and the messages it receives.
class Recorder : public Component {
public:
    explicit Recorder(std::vector<std::string>* journal = nullptr) : journal(journal) {
        RegisterMessage("Ping", [this] { Note("Ping"); });
        RegisterMessage("Say", [this](const std::string& text) { Note("Say " + text); });
    }
    void Awake() override { Note("Awake"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void OnApplicationPause(bool paused) override { Note(paused ? "Paused" : "Resumed"); }
    // The copy shares the journal, but its constructor registers new handlers bound to the copy
    // itself.
    std::shared_ptr<Component> Clone() const override { return std::make_shared<Recorder>(journal); }

    void Note(const std::string& what) {
        if (journal) journal->push_back(what);
    }
    // Not owned, and it must outlive the component, which still writes in OnDestroy; null turns
    // recording off.
    std::vector<std::string>* journal;
};

}  // namespace Lumek::Testing

#pragma once
// The recorders through which page items and VR scenes report completed steps.
//
// RecordProgress sits on each object whose item or scene reports a step, and reports it through the
// ProgressService it is given (the account store's unless another is set). RecordProgressAssist carries
// a step across a scene change: a portal in the AR scene stages its step in the assist's own recorder,
// and the VR scene that follows saves it (TriggerSave). The assist keeps its object across scene loads.
#include <string>

#include "accounts/progress_service.h"
#include "platform/core/component.h"

namespace arbook {

class RecordProgress : public Behaviour {
public:
    std::string appName;  // carried along when staged; not used when the step is recorded
    std::string expName;  // a key of the experiment list
    std::string stepNum;  // the step id within the experiment (compared as text)

    // Records the step through the progress service, if it is recording (a parent is signed in).
    void RegisterStepCompletion();
    // Stages the step in the assist for a later save, if the progress service is recording.
    void SetFloaterProgress();

    // Where this recorder's steps go; the service must outlive the recorder's reports.
    void SetProgressService(ProgressService& service) { progress_ = &service; }
    ProgressService& progressService() const { return *progress_; }

private:
    ProgressService* progress_ = &ProgressService::AccountStore();
};

class RecordProgressAssist : public Behaviour {
public:
    static inline Ref<RecordProgressAssist> instance;
    // The recorder on the assist's own object; it holds the staged step.
    Ref<RecordProgress> floatingRecorder;

    // The first live assist registers itself; a later one destroys its own object.
    void Awake() override;
    void SetupRecordProgress(const std::string& appName, const std::string& expName, const std::string& stepName);
    // Records the staged step (again only if a parent is signed in); a second call changes nothing.
    void TriggerSave();
};

}  // namespace arbook

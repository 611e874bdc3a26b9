/*
 * Reports steps to a ProgressService, either at once or staged in the assist's recorder and saved
 * later by TriggerSave. Staging must therefore come before TriggerSave.
 */
#include "accounts/record_progress.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace arbook {

void RecordProgress::RegisterStepCompletion() {
    if (!progress_->Recording()) return;
    progress_->UpdateExperimentProgress(expName, stepNum);
}

void RecordProgress::SetFloaterProgress() {
    if (!progress_->Recording()) return;
    if (!RecordProgressAssist::instance) {
        Log::Warning("No RecordProgressAssist: step \"" + stepNum + "\" of \"" + expName + "\" is not staged");
        return;
    }
    // The three texts are copied, so the staged step does not depend on this object surviving the
    // scene change.
    RecordProgressAssist::instance->SetupRecordProgress(appName, expName, stepNum);
}

void RecordProgressAssist::Awake() {
    if (instance && instance.get() != this) {
        Destroy(gameObject());
        return;
    }
    // Registered even without a recorder; staging and saving then do nothing.
    instance = this;
    floatingRecorder = GetComponent<RecordProgress>();
    if (!floatingRecorder) Log::Warning("RecordProgressAssist on \"" + gameObject()->name + "\" has no RecordProgress");
    DontDestroyOnLoad(*gameObject());
}

void RecordProgressAssist::SetupRecordProgress(const std::string& appName, const std::string& expName,
                                               const std::string& stepName) {
    if (!floatingRecorder) return;
    // Overwrites the step staged before; only the latest can be saved.
    floatingRecorder->appName = appName;
    floatingRecorder->expName = expName;
    floatingRecorder->stepNum = stepName;
}

void RecordProgressAssist::TriggerSave() {
    if (!floatingRecorder) return;
    // An empty experiment name counts as nothing staged.
    if (floatingRecorder->expName.empty()) {
        Log::Info("No staged step to save");
        return;
    }
    // The staged step is not cleared; ParentData ignores it when it is reported again.
    floatingRecorder->RegisterStepCompletion();
}

}  // namespace arbook

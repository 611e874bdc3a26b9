/*
 * Forwards the call to the shared assist instance, and only writes a log line without one.
 */
#include "worlds/save_staged_step.h"

#include "accounts/record_progress.h"
#include "platform/core/log.h"

namespace arbook {

void SaveStagedStep::TriggerSave() {
    if (auto assist = RecordProgressAssist::instance) assist->TriggerSave();
    else Log::Info("No account store: the world's step is not saved");
}

}  // namespace arbook

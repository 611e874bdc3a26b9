#pragma once
// The account store: who is signed in, the cloud handles, the chosen child and the child's progress
// documents, all process-wide, and the arithmetic that turns a completed step into percentages.
//
// ParentData is a component only so that scene data can place it (it keeps its scene object across
// scene loads); every member is static. The login screen (LoginManager) fills the parent, the handles,
// the children and the chosen child; the progress manager (ProgressManager) fills the experiment list
// at start and the documents after every load, and writes them back.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "accounts/held_steps.h"
#include "accounts/progress_data.h"
#include "platform/cloud/auth.h"
#include "platform/cloud/database.h"
#include "platform/core/component.h"

namespace arbook {

class ParentData : public Component {
public:
    // The start-up login check has finished; a later login screen skips its cloud set-up.
    static inline bool loginDone = false;
    // The signed-in parent; none: nobody is signed in and nothing is recorded.
    static inline std::optional<cloud::User> parent;
    static inline cloud::Auth auth;            // of the app instance "Secondary"
    static inline cloud::DocumentDatabase db;  // of the app instance "Secondary"
    static inline std::string childDocumentId;  // "ChildInfo" id of the chosen child; "" for none
    static inline std::vector<ChildData> children;
    // The chosen child's "AppProgress" document, every field as read; none before a load.
    static inline std::optional<cloud::ValueMap> childProgress;
    static inline cloud::DocumentReference childProgressRef;
    // The chosen child's "AppExpProgress" document of this app, every field as read.
    static inline std::optional<cloud::ValueMap> childAppProgress;
    static inline cloud::DocumentReference childAppProgressRef;
    static inline std::optional<ExperimentProgressData> expProgressData;
    static inline ExperimentList expListData;

    // Keeps this scene object across scene loads.
    void Awake() override;

    // Keep one "AppProgress" document (the loader calls it for each one read, or a prepared one).
    static void PopulateOverallProgress(cloud::ValueMap retrievedData, cloud::DocumentReference reference);
    // Keep the "AppExpProgress" document and its decoded progress. A stored "Progress" field is
    // ignored: the progress is always the one decoded from "Experiments".
    static void PopulateChildAppProgress(cloud::ValueMap appProgressData, cloud::DocumentReference reference,
                                         ExperimentProgressData epd);

    // Records one completed step and, when it is new, saves the step progress. Nothing happens while
    // nobody is signed in. A step of an experiment that is not in the list, or whose total (or the
    // app's total) is 0 or less, is refused with a warning. A step that comes while the child's
    // progress has not been loaded (or is being reloaded) is held on the device (HeldSteps) and recorded
    // when a load of that child's progress ends; while none is in flight, one warning says so.
    static void UpdateExperimentProgress(const std::string& experiment, const std::string& step);
    // Raises this app's entry of the overall progress document to TotalProgress and saves it, only
    // when the stored value is an integer below it.
    static void UpdateOverallProgress();
    // Forgets the chosen child's progress and reloads it; the reload ends in the login screen's LoginDone.
    static void ClearChildData();

    // The child's progress documents are in the store (both loaded or prepared).
    static bool ProgressLoaded();
    // Steps waiting for a child's progress to load.
    static const std::vector<HeldStep>& HeldSteps();
    // The progress manager calls this whenever one of its loads has ended (in any way); with no load
    // left in flight and the progress loaded, the steps held for this child are recorded and saved.
    static void LoadEnded();

    static void ResetStatics();

private:
    static void ForgetChildProgress();
    // Puts one step into the loaded progress; false when it was in it already.
    static bool RecordStep(const std::string& experiment, const std::string& step);
};

}  // namespace arbook

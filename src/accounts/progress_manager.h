#pragma once
// Moves the chosen child's progress between the cloud documents and the account store (ParentData):
// the experiment list at creation, the two loads of a child's progress ("AppProgress", then
// "AppExpProgress"), and the saves after a newly completed step.
//
// A scene singleton on an object kept across scene loads: a later copy destroys its own object.
#include <functional>
#include <vector>

#include "platform/core/asset.h"
#include "platform/core/component.h"

namespace arbook {

namespace cloud {
class Query;
class DocumentSnapshot;
}  // namespace cloud

class ProgressManager : public Behaviour {
public:
    static inline Ref<ProgressManager> instance;

    Ref<TextAsset> expListText;  // the experiment list as JSON

    void Awake() override;
    // Sent to the background: the progress writes in flight finish first (within a bounded time), as the
    // app may never come back.
    void OnApplicationPause(bool paused) override;

    // Loads the overall progress document, or prepares a new one; `success` runs when that is done
    // (not after a failed or cancelled query). With no parent signed in or no child chosen there is
    // nothing to load: a warning, and `success` runs at once.
    void RetrieveChildsProgress(std::function<void()> success);
    // The step progress load, ending in the login manager's LoginDone.
    void RetrieveChildAppProgress();
    // Loads this app's step progress document, or prepares a new one. A stored "Experiments" text that
    // does not decode ends the load: `success` does not run.
    void RetrieveChildAppProgress(std::function<void()> success);
    // Both loads of the chosen child's progress, the overall one first, ending in LoginDone. Logs an
    // error when there is no progress manager.
    static void LoadChosenChild();
    // Writes the overall progress document with merge; the outcome is not looked at.
    static void SaveOverallProgress();
    // Writes the step progress (as the "Experiments" text) with merge, then raises the overall progress;
    // `saved` runs first once the write is in.
    static void SaveAppProgress(std::function<void()> saved = {});

    // Loads whose query has not answered yet.
    static int LoadsInFlight() { return loadsInFlight_; }
    static void ResetStatics();

private:
    static inline int loadsInFlight_ = 0;
    static void RunLoad(const cloud::Query& query,
                        std::function<bool(const std::vector<cloud::DocumentSnapshot>&)> onResult,
                        std::function<void()> success);
};

}  // namespace arbook

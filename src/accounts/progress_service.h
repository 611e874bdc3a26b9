#pragma once
// The way a completed step reaches the account store. Every recorder (RecordProgress) is given one and
// reports through it; unless it is given another (a test's, say) it is the account store's own:
//
//   item or VR scene -> RecordProgress -> ProgressService -> ParentData (the step and its percentages)
//     -> ProgressManager::SaveAppProgress -> the cloud store (or its queue of offline writes)
//
// Everything on the way runs on the main thread, within the call that reports the step.
#include <string>

namespace arbook {

class ProgressService {
public:
    virtual ~ProgressService() = default;

    // Steps count only while this holds (the store's: a parent is signed in); a recorder reports and
    // stages nothing otherwise.
    virtual bool Recording() const = 0;
    // Records one completed step of `experiment` for the chosen child and saves it when it is new.
    virtual void UpdateExperimentProgress(const std::string& experiment, const std::string& step) = 0;

    // The account store's service: ParentData records the step and the progress manager writes it. It
    // holds nothing of its own, so one serves the whole run.
    static ProgressService& AccountStore();
};

}  // namespace arbook

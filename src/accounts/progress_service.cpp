/*
 * Passes reported steps straight to ParentData and keeps no state.
 */
#include "accounts/progress_service.h"

#include "accounts/parent_data.h"

namespace arbook {
namespace {

class AccountStoreProgress final : public ProgressService {
public:
    bool Recording() const override { return ParentData::parent.has_value(); }
    void UpdateExperimentProgress(const std::string& experiment, const std::string& step) override {
        ParentData::UpdateExperimentProgress(experiment, step);
    }
};

}  // namespace

ProgressService& ProgressService::AccountStore() {
    // Built on the first call and kept until the program exits, so the pointers held by recorders
    // stay valid.
    static AccountStoreProgress service;
    return service;
}

}  // namespace arbook

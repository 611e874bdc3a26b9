#pragma once
// Registration of the accounts folder: ParentData, ProgressManager, RecordProgress,
// RecordProgressAssist, LoginManager, ChildBox, ExperimentMenuManager, the end-of-frame hook of the
// cloud-answer mode and the script action "accounts_sync".
namespace arbook {

class Registry;

void RegisterAccountsTypes(Registry& registry);
// Back to the start of a run: the account store (ParentData's statics, held steps), the instances of
// ProgressManager, RecordProgressAssist and LoginManager, the tracked cloud calls and the cloud-answer mode.
void ResetAccountsStatics();

}  // namespace arbook

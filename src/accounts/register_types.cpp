/*
 * Enters the accounts classes in the registry, tying text names to member pointers, and clears the
 * state these classes share. Registration also installs an exit handler that lets go of the cloud
 * handles in ParentData. ResetAccountsStatics is separate from that handler: it empties the
 * statics so that another run can begin in the same process.
 */
#include "accounts/register_types.h"

#include <cstdlib>

#include "accounts/child_box.h"
#include "accounts/cloud_calls.h"
#include "accounts/experiment_menu_manager.h"
#include "accounts/login_manager.h"
#include "accounts/parent_data.h"
#include "accounts/progress_manager.h"
#include "accounts/record_progress.h"
#include "platform/core/registry.h"

namespace arbook {

namespace {

// The account store keeps cloud handles for the whole run, and each handle keeps its app instance (and
// its worker thread) alive after cloud::App::DestroyAll. Dropping them at exit, before the statics made
// ahead of this registration go, lets the worker finish its queued calls while the main-thread queue
// they post to still exists, whatever order the compiler gives the static destructors.
void ReleaseCloudHandlesAtExit() {
    // Assigning an empty handle drops the store's own hold on the app instance.
    ParentData::auth = {};
    ParentData::db = {};
    ParentData::childProgressRef = {};
    ParentData::childAppProgressRef = {};
}

}  // namespace

void RegisterAccountsTypes(Registry& registry) {
    // A local static is initialised once, so repeated registration still installs one handler.
    // Exit handlers and static destructors run in reverse order, so statics completed before this
    // first call are still alive when the handler runs.
    static const bool releaseAtExit = std::atexit(ReleaseCloudHandlesAtExit) == 0;
    (void)releaseAtExit;
    // Listed without fields, as the members used here are static and belong to no single object.
    registry.Class<ParentData, Component>("ParentData");
    registry.Class<ProgressManager, Behaviour>("ProgressManager").Field("expListText", &ProgressManager::expListText);
    // The strings are the names members are known by as text. Renaming a C++ member is harmless
    // while its string stays; changing the string cuts off whatever refers to it.
    registry.Class<RecordProgress, Behaviour>("RecordProgress")
        .Field("appName", &RecordProgress::appName)
        .Field("expName", &RecordProgress::expName)
        .Field("stepNum", &RecordProgress::stepNum)
        .Method("RegisterStepCompletion", &RecordProgress::RegisterStepCompletion)
        .Method("SetFloaterProgress", &RecordProgress::SetFloaterProgress);
    // The recorder reference is left out because Awake fills it from the assist's own object.
    registry.Class<RecordProgressAssist, Behaviour>("RecordProgressAssist")
        .Method("TriggerSave", &RecordProgressAssist::TriggerSave);
    registry.Class<LoginManager, Behaviour>("LoginManager")
        .Field("emailIF", &LoginManager::emailIF)
        .Field("pwordIF", &LoginManager::pwordIF)
        .Field("errorMessage", &LoginManager::errorMessage)
        .Field("loginBtn", &LoginManager::loginBtn)
        .Field("childSelectBtn", &LoginManager::childSelectBtn)
        .Field("loginPanel", &LoginManager::loginPanel)
        .Field("childPanel", &LoginManager::childPanel)
        .Field("childListHolder", &LoginManager::childListHolder)
        .Field("selectedChild", &LoginManager::selectedChild)
        .Field("appName", &LoginManager::appName)
        .Field("loginBlocker", &LoginManager::loginBlocker)
        .Field("loadingBlocker", &LoginManager::loadingBlocker)
        .Field("switchingChild", &LoginManager::switchingChild)
        .Method("LoginParent", &LoginManager::LoginParent)
        .Method("SwitchChild", &LoginManager::SwitchChild)
        .Method("LoginDone", &LoginManager::LoginDone)
        .Method("FinishedSwitchingChild", &LoginManager::FinishedSwitchingChild)
        .Method("RecheckChild", &LoginManager::RecheckChild);
    registry.Class<ChildBox, Behaviour>("ChildBox")
        .Field("childNickTxt", &ChildBox::childNickTxt)
        .Field("bgImage", &ChildBox::bgImage)
        .Method("SelectChild", &ChildBox::SelectChild)
        .Method("SetBaseColor", &ChildBox::SetBaseColor)
        .Method("SetSelectedColor", &ChildBox::SetSelectedColor);
    registry.Class<ExperimentMenuManager, Behaviour>("ExperimentMenuManager")
        .Method("gotoARScene", &ExperimentMenuManager::gotoARScene)
        .Method("gotoARSceneChemestry", &ExperimentMenuManager::gotoARSceneChemestry)
        .Method("gotoScene", &ExperimentMenuManager::gotoScene);
    AccountCloudCalls::Register();
}

void ResetAccountsStatics() {
    ParentData::ResetStatics();
    ProgressManager::ResetStatics();
    // An emptied instance lets the next object's Awake take the place. If a live one were left
    // here, that Awake would destroy its own object instead.
    RecordProgressAssist::instance = {};
    LoginManager::instance = {};
    AccountCloudCalls::Reset();
}

}  // namespace arbook

/*
 * Drives the login screen as a chain of steps in which the answer of a cloud call starts the next
 * step. Start either lays out the children already known or connects to the cloud and looks for a
 * signed-in parent. A parent, found or newly signed in, leads to the app registration and the
 * child query, whose answer fills the rows and starts the progress load. Choosing another child
 * drops the old progress and loads again under a cover that LoginDone takes away. The results live
 * in the statics of ParentData and so outlast the screen.
 */
#include "accounts/login_manager.h"

#include "accounts/child_box.h"
#include "accounts/cloud_calls.h"
#include "accounts/parent_data.h"
#include "accounts/progress_manager.h"
#include "platform/cloud/app.h"
#include "platform/core/log.h"
#include "platform/core/prefs.h"

#include <cstdlib>
#include <optional>

namespace arbook {

namespace {

using cloud::QuerySnapshot;
using cloud::Task;
using cloud::User;
using cloud::ValueMap;

constexpr const char* kSecondary = "Secondary";

// The wait in seconds of the service's block ("... Try again in 4 seconds."), if the failure is one.
std::optional<long> ThrottleSeconds(const std::string& failure) {
    // Both phrases must be present, so another failure that happens to name a wait is not taken
    // for a block.
    if (failure.find("Too many failed sign-in attempts") == std::string::npos) return std::nullopt;
    const std::string lead = "Try again in ";
    const auto at = failure.find(lead);
    if (at == std::string::npos) return std::nullopt;
    // Points into the buffer of `failure` itself, which stays put for the whole parse.
    const char* start = failure.c_str() + at + lead.size();
    char* end = nullptr;
    const long seconds = std::strtol(start, &end, 10);
    // strtol leaves `end` at `start` when it finds no digits. For "Try again in 4 seconds." it
    // reads 4 and stops at the space.
    if (end == start || seconds < 0) return std::nullopt;
    return seconds;
}

// A continuation of the manager. It runs even when the screen has been left meanwhile, so the sign-in
// and the child list still reach the account store; the handle keeps the manager's memory, and every
// scene object it touches is checked first.
template <class F>
auto OnManager(LoginManager* manager, F body) {
    // The handle and the body are captured by value because the method that started the call has
    // returned by the time this runs.
    return [self = Ref<LoginManager>(manager), body](const auto& task) { body(*self, task); };
}

}  // namespace

// ParentData::UpdateOverallProgress takes the empty name to mean no app and saves nothing.
std::string LoginManager::AppName() { return instance.IsNull() ? std::string() : instance->appName; }

// An unset reference is passed over here, so callers can show and hide objects without checks of
// their own.
void LoginManager::SetShown(const Ref<GameObject>& go, bool shown) {
    if (go) go->SetActive(shown);
}

void LoginManager::ShowSignedIn(bool signedIn) {
    SetShown(loginBtn, !signedIn);
    SetShown(childSelectBtn, signedIn);
}

// Sets `instance` and gives the buttons a first state from the account store. On a first visit the
// store is still empty, so the sign-in button shows until CheckForExistingUser sets the buttons
// again.
void LoginManager::Awake() {
    cloud::App::DefaultInstance();
    instance = this;
    ShowSignedIn(ParentData::auth && ParentData::parent);
}

void LoginManager::Start() {
    // The store already holds the handles, so a later visit makes no new cloud set-up and no new
    // child query.
    if (ParentData::loginDone) {
        ShowKnownChildren();
        return;
    }
    // Creating the instance again returns the one made by an earlier visit of the screen.
    auto app = cloud::App::CreateFromSettings(kSecondary);
    // Both handles must be in place before the check: it reads the user from `auth`, and the
    // queries it starts go through `db`.
    ParentData::auth = app->GetAuth();
    ParentData::db = app->GetDatabase();
    CheckForExistingUser();
}

void LoginManager::CheckForExistingUser() {
    // Stored before the two queries below, as each of them returns at once when there is no
    // parent.
    ParentData::parent = ParentData::auth.CurrentUser();
    ShowSignedIn(ParentData::parent.has_value());
    if (ParentData::parent) {
        RetrieveAppList();
        RetrieveChildrenNicknames();
    } else {
        // With nobody signed in there is no progress load to wait for, so the start-up check ends
        // here.
        LoginDone();
    }
}

// Hides the last message, checks the fields in order and stops at the first one that fails. The
// rest happens in the continuation, so the method returns before the outcome is known.
void LoginManager::LoginParent() {
    Log::Info("login started");
    if (errorMessage) SetShown(Ref<GameObject>(errorMessage->gameObject()), false);
    const std::string email = emailIF ? emailIF->text() : std::string();
    const std::string password = pwordIF ? pwordIF->text() : std::string();
    if (!ParentData::parent) {
        if (email.empty()) {
            DisplayErrorPopup("", "Please enter a valid email.");
            return;
        }
        // Only a text with neither sign is turned away here; one that has either goes on to the
        // sign-in service.
        if (email.find('@') == std::string::npos && email.find('.') == std::string::npos) {
            DisplayErrorPopup("", "Please verify your email address");
            return;
        }
        // A count of 7 is refused and 8 passes, which matches the message.
        if (CharacterCount(password) <= 7) {
            DisplayErrorPopup("", "Please enter a password that is at least 8 characters.");
            return;
        }
    }
    Log::Info("before submit");
    AccountCloudCalls::Track(ParentData::auth.SignInWithEmailAndPasswordAsync(email, password))
        .ContinueWithOnMainThread(OnManager(this, [](LoginManager& self, const Task<User>& t) {
            Log::Info("submitted");
            // Cancellation and failure are both handled before Result() is read, because only a
            // completed sign-in has a user to give.
            if (t.IsCanceled()) {
                Log::Info("cancelled");
                return;
            }
            if (t.IsFaulted()) {
                Log::Info("faulted");
                self.LoginFailed(t.Exception());
                return;
            }
            // Must come before LoginSuccess, whose two queries take the user id from the stored
            // parent.
            ParentData::parent = t.Result();
            self.LoginSuccess();
        }));
}

void LoginManager::DisplayErrorPopup(const std::string& /*header*/, const std::string& message) {
    if (!errorMessage) return;
    // The text is set before the object is shown, so an older message does not appear first.
    errorMessage->SetText(message);
    SetShown(Ref<GameObject>(errorMessage->gameObject()), true);
}

// Picks the message by searching the failure text for fixed English phrases, so a change of the
// service's wording changes which branch is taken. A failure that matches none of them leaves the
// message hidden, as LoginParent left it. A wait of 4 gives "Too many attempts. Try again in 4 s."
void LoginManager::LoginFailed(const std::string& failure) {
    if (failure.find("There is no user record corresponding to this identifier") != std::string::npos) {
        DisplayErrorPopup("", "We were unable to locate the account, please verify your information or create your "
                              "account in the parent portal.");
    } else if (failure.find("password is invalid") != std::string::npos) {
        DisplayErrorPopup("", "The password is incorrect.");
    } else if (auto wait = ThrottleSeconds(failure)) {
        // Without this a parent who types the right password during a block would see no answer at all.
        DisplayErrorPopup("", "Too many attempts. Try again in " + std::to_string(*wait) + " s.");
    }
}

void LoginManager::LoginSuccess() {
    Log::Info("login success");
    RetrieveAppList();
    RetrieveChildrenNicknames();
}

// Makes sure the parent's "Apps" entry names this app. The continuation holds copies of the user
// id and app name and does not use the manager, so it does not depend on the screen.
void LoginManager::RetrieveAppList() {
    if (!ParentData::parent) return;
    const std::string userId = ParentData::parent->UserId;
    const std::string app = appName;
    AccountCloudCalls::Track(ParentData::db.Collection("Apps").WhereEqualTo("ParentId", userId).GetSnapshotAsync())
        .ContinueWithOnMainThread([userId, app](const Task<QuerySnapshot>& t) {
            if (t.IsCanceled() || t.IsFaulted()) return;
            const auto& docs = t.Result().Documents();
            if (!docs.empty()) {
                // A document that already has a field of this name is not written again; one that
                // lacks it gets just that field.
                for (const auto& d : docs)
                    if (!d.ToDictionary().contains(app)) RegisterNewApp(d.Reference(), ValueMap{{app, "owned"}});
                return;
            }
            // Document() without an id makes a reference with a new one. "ParentId" is written
            // too, since the query above finds the entry by that field on the next sign-in.
            RegisterNewApp(ParentData::db.Collection("Apps").Document(), ValueMap{{app, "owned"}, {"ParentId", userId}});
        });
}

void LoginManager::RegisterNewApp(const cloud::DocumentReference& appRef, ValueMap newAppReg) {
    // Merging keeps the fields of other apps and the "ParentId"; a plain set would replace the
    // whole document.
    AccountCloudCalls::Track(appRef.SetAsync(std::move(newAppReg), cloud::SetOptions::MergeAll));
}

// Asks for the parent's child documents and rebuilds the list from the answer. The list is emptied
// first, as the continuation only appends and a second sign-in would otherwise list children
// twice.
void LoginManager::RetrieveChildrenNicknames() {
    if (!ParentData::parent) return;
    ParentData::children.clear();
    const std::string remembered = Prefs::GetString(kLastSelectedChild);
    AccountCloudCalls::Track(
        ParentData::db.Collection("ChildInfo").WhereEqualTo("ParentId", ParentData::parent->UserId).GetSnapshotAsync())
        .ContinueWithOnMainThread(OnManager(this, [remembered](LoginManager& self,
                                                                                const Task<QuerySnapshot>& t) {
            // This failure alone sends the screen back to the sign-in. Other failures and a
            // cancelled call leave it as it is.
            if (t.IsFaulted() && t.Error() == cloud::ErrorCode::Unauthenticated) {
                self.SignInEnded();
                return;
            }
            if (t.IsCanceled() || t.IsFaulted()) return;
            const auto& docs = t.Result().Documents();
            if (docs.empty()) return;
            Log::Warning(std::to_string(docs.size()) + " child documents");
            for (std::size_t i = 0; i < docs.size(); ++i) {
                ChildData child;
                child.childDocId = docs[i].Id();
                // With no remembered choice the first document becomes the choice. It is stored
                // before PopulateChildList runs, because LayOutRows reads the preference again to
                // find the row to select.
                if (i == 0 && remembered.empty()) Prefs::SetString(kLastSelectedChild, child.childDocId);
                for (const auto& [field, value] : docs[i].ToDictionary()) {
                    Log::Info(field + ": " + value.ToText());
                    // A child enters the list only when this field turns up, so a document without
                    // it gets no row. The id was set before the loop and is therefore part of the
                    // copy that is pushed.
                    if (field == "ChildNick") {
                        child.childNickName = value.ToText();
                        ParentData::children.push_back(child);
                    }
                }
            }
            self.PopulateChildList();
        }));
}

void LoginManager::SignInEnded() {
    // The store ended the session (password reset, signed out elsewhere): the screen goes back to the
    // sign-in instead of waiting under its cover for children that will never come.
    Log::Info("The parent sign-in has ended; sign in again");
    // Only the parent and the children are dropped. The handles in `auth` and `db` stay, so
    // LoginParent can sign in again without a new set-up.
    ParentData::parent.reset();
    ParentData::children.clear();
    SetShown(childPanel, false);
    SetShown(loginPanel, true);
    ShowSignedIn(false);
    LoginDone();
}

// Pairs rows and children by index: with 5 rows and 3 children, rows 0 to 2 are filled and shown,
// and rows 3 and 4 are hidden. `selectRemembered` is true after a fresh query; a later visit
// passes false and lets RecheckChild mark the choice.
void LoginManager::LayOutRows(bool selectRemembered) {
    if (!childListHolder) return;
    const std::string remembered = Prefs::GetString(kLastSelectedChild);
    const auto& children = ParentData::children;
    // A copy: choosing a child may change the scene.
    const std::vector<Transform*> rows = childListHolder->children();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        Ref<GameObject> row(rows[i]->gameObject());
        if (!row) continue;
        if (i < children.size()) {
            Log::Info("Adding child");
            if (auto box = row->GetComponent<ChildBox>())
                box->SetupBox(children[i], selectRemembered && remembered == children[i].childDocId);
            SetShown(row, true);
        } else {
            SetShown(row, false);
        }
    }
}

// Fills the rows before the panel that holds them is shown, then starts the progress load.
void LoginManager::PopulateChildList() {
    Log::Info("Populating list");
    LayOutRows(true);
    SetShown(loginPanel, false);
    SetShown(childPanel, true);
    ShowSignedIn(true);
    ProgressManager::LoadChosenChild();
}

void LoginManager::ShowKnownChildren() {
    SetShown(loginBlocker, false);  // the check has finished in an earlier visit
    if (!ParentData::parent || ParentData::children.empty()) return;
    // Must run before RecheckChild, which passes over hidden rows. No row is selected here,
    // because the choice is already in ParentData::childDocumentId.
    LayOutRows(false);
    SetShown(loginPanel, false);
    SetShown(childPanel, true);
    RecheckChild();
}

// Makes a row's child the chosen one and loads its progress. A row or an id that is already chosen
// returns at once, so a repeated press starts no second load. `childBox` may be null: the id is
// then still stored, but no row is coloured.
void LoginManager::SetSelectedChild(Ref<GameObject> childBox, const std::string& childDocId) {
    if ((childBox && childBox == selectedChild) || childDocId == ParentData::childDocumentId) return;
    // The old row gets its base colour back while `selectedChild` still points to it.
    if (selectedChild)
        if (auto box = selectedChild->GetComponent<ChildBox>()) box->SetBaseColor();
    selectedChild = childBox;
    if (selectedChild)
        if (auto box = selectedChild->GetComponent<ChildBox>()) box->SetSelectedColor();
    // The preference, the id and the flag are all set before SwitchChild starts the load.
    // LoginDone needs the flag to take the loading cover away.
    Prefs::SetString(kLastSelectedChild, childDocId);
    ParentData::childDocumentId = childDocId;
    switchingChild = true;
    SwitchChild();
}

void LoginManager::SwitchChild() {
    // The cover goes up before the load starts, so that the end of the load finds it there to
    // hide.
    SetShown(loadingBlocker, true);
    ParentData::ClearChildData();
}

void LoginManager::LoginDone() {
    if (switchingChild) FinishedSwitchingChild();
    // A progress load that ends while a child is being chosen also ends the start-up check: without
    // this, every later visit of the screen would set the cloud up again and keep the login cover.
    ParentData::loginDone = true;
    SetShown(loginBlocker, false);
}

void LoginManager::FinishedSwitchingChild() { SetShown(loadingBlocker, false); }

// Colours the visible rows by comparing each with ParentData::childDocumentId. It also points
// `selectedChild` at the match, so that the next choice can set that row back to its base colour.
void LoginManager::RecheckChild() {
    if (!ParentData::auth || !ParentData::auth.CurrentUser()) return;
    if (!childListHolder) return;
    const auto& rows = childListHolder->children();
    Log::Info("Rechecking " + std::to_string(rows.size()) + " child rows");
    for (Transform* t : rows) {
        GameObject* row = t->gameObject();
        // LayOutRows hides rows that have no child in the present list, so they take no part in
        // the comparison.
        if (!row->activeSelf()) continue;
        auto box = row->GetComponent<ChildBox>();
        if (!box) continue;
        if (box->CheckId(ParentData::childDocumentId)) {
            box->SetSelectedColor();
            selectedChild = Ref<GameObject>(row);
        } else {
            box->SetBaseColor();
        }
    }
}

}  // namespace arbook

/*
 * Queries the cloud store for one parent, child and app, hands the answers to ParentData, and
 * writes the changed documents back. The two loads are chained by their success callbacks, and
 * RunLoad counts each one and reports its end to ParentData::LoadEnded, where held steps are
 * recorded. In the other direction SaveAppProgress writes the steps and then calls
 * ParentData::UpdateOverallProgress, which may come back to SaveOverallProgress. Queries and
 * writes go through AccountCloudCalls::Track. The documents themselves live in ParentData; only
 * the instance and the load count are kept here.
 */
#include "accounts/progress_manager.h"

#include <optional>

#include "accounts/cloud_calls.h"
#include "accounts/login_manager.h"
#include "accounts/parent_data.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace arbook {

namespace {

using cloud::QuerySnapshot;
using cloud::Task;
using cloud::Value;
using cloud::ValueMap;

// Who and what a load is for, taken when it starts.
struct LoadKey {
    // The result callbacks hold a copy, so a document prepared from an answer carries the same ids
    // as the query that was asked.
    std::string userId, childId, appName;
};

std::optional<LoadKey> KeyOfLoad(const char* what) {
    LoadKey key{ParentData::parent ? ParentData::parent->UserId : "", ParentData::childDocumentId, LoginManager::AppName()};
    // All three parts are needed to build the queries; the warning names the first one missing, in
    // the order parent, child, app.
    if (key.userId.empty() || key.childId.empty() || key.appName.empty()) {
        Log::Warning(std::string("No ") + what + " to load: " +
                     (key.userId.empty() ? "nobody is signed in" : key.childId.empty() ? "no child is chosen" : "no app name"));
        return std::nullopt;
    }
    return key;
}

}  // namespace

void ProgressManager::Awake() {
    // A later copy leaves before it reads its list, so it cannot replace the experiment list
    // already in ParentData.
    if (instance && instance.get() != this) {
        Destroy(gameObject());
        return;
    }
    instance = this;
    // Without a list ParentData::expListData stays as it was; while that is empty, RefusalOf
    // refuses every step.
    if (!expListText) {
        Log::Error("ProgressManager: no experiment list (expListText)");
    } else {
        std::string why;
        if (auto list = ExperimentListFromJsonText(expListText->text, &why))
            ParentData::expListData = std::move(*list);
        else
            Log::Error("ProgressManager: the experiment list " + expListText->path + " is not valid: " + why);
    }
    DontDestroyOnLoad(*gameObject());
}

// One progress query: counted while in flight; a cancelled or faulted query ends the load silently;
// `onResult` reads the documents and returns false to end the load without its success step.
void ProgressManager::RunLoad(const cloud::Query& query,
                              std::function<bool(const std::vector<cloud::DocumentSnapshot>&)> onResult,
                              std::function<void()> success) {
    // Counted before the query starts, so a step reported from here on is held instead of being
    // overwritten by the answer.
    ++loadsInFlight_;
    AccountCloudCalls::Track(query.GetSnapshotAsync())
        .ContinueWithOnMainThread([onResult, success, what = query.CollectionId()](const Task<QuerySnapshot>& t) {
            // The count drops first because the code below depends on it. The overall load goes
            // from 1 to 0, its success step starts the second load and makes it 1, and LoadEnded
            // waits. When the second answer brings it to 0, LoadEnded records the held steps.
            --loadsInFlight_;
            if (t.IsCanceled() || t.IsFaulted())
                Log::Warning("The child's progress (" + what + ") cannot be loaded (" +
                             (t.IsCanceled() ? std::string("cancelled") : t.Exception()) +
                             "); completed steps are kept on this device and saved once it loads");
            // The result is read only after a query that succeeded, and `success` runs only if
            // onResult accepted the documents.
            if (!t.IsCanceled() && !t.IsFaulted() && onResult(t.Result().Documents()) && success) success();
            // Runs after a failure too: if earlier progress is still loaded, steps held during the
            // failed reload can now be recorded.
            ParentData::LoadEnded();
        });
}

void ProgressManager::RetrieveChildsProgress(std::function<void()> success) {
    const auto found = KeyOfLoad("overall progress");
    // No load is counted here and LoadEnded is not called. Running `success` keeps the chain
    // going, so the login screen still reaches LoginDone when no child is chosen.
    if (!found) {
        if (success) success();
        return;
    }
    const LoadKey& key = *found;
    auto query = ParentData::db.Collection("AppProgress")
                     .WhereEqualTo("ParentId", key.userId)
                     .WhereEqualTo("ChildId", key.childId);
    RunLoad(query, [key](const std::vector<cloud::DocumentSnapshot>& docs) {
        if (!docs.empty()) {
            // Each call replaces the one before, so the last document returned is the one kept and
            // later written to.
            for (const auto& d : docs) ParentData::PopulateOverallProgress(d.ToDictionary(), d.Reference());
        } else {
            // Nothing is written at this point; the reference and the fields wait in ParentData
            // until a save.
            auto ref = ParentData::db.Collection("AppProgress").Document();
            Log::Info("New AppProgress document prepared: " + ref.Id());
            // The app's field starts at 0 because UpdateOverallProgress raises only a field that
            // is already there.
            ParentData::PopulateOverallProgress(
                ValueMap{{"ParentId", key.userId}, {"ChildId", key.childId}, {key.appName, 0}}, ref);
        }
        return true;
    }, success);
}

void ProgressManager::RetrieveChildAppProgress() {
    RetrieveChildAppProgress([] {
        // The login manager is looked up when the load ends, not when it starts, since it may be
        // gone by then.
        if (!LoginManager::instance.IsNull()) LoginManager::instance->LoginDone();
    });
}

void ProgressManager::RetrieveChildAppProgress(std::function<void()> success) {
    const auto found = KeyOfLoad("step progress");
    if (!found) {
        if (success) success();
        return;
    }
    const LoadKey& key = *found;
    auto query = ParentData::db.Collection("AppExpProgress")
                     .WhereEqualTo("ParentId", key.userId)
                     .WhereEqualTo("ChildId", key.childId)
                     .WhereEqualTo("AppId", key.appName);
    RunLoad(query, [key](const std::vector<cloud::DocumentSnapshot>& docs) {
        // The prepared fields have no "Experiments" entry; SaveAppProgress adds it. With no
        // documents the loop below does nothing and the load still counts as a success.
        if (docs.empty()) {
            auto ref = ParentData::db.Collection("AppExpProgress").Document();
            Log::Info("New AppExpProgress document prepared: " + ref.Id());
            ParentData::PopulateChildAppProgress(
                ValueMap{{"ParentId", key.userId}, {"ChildId", key.childId}, {"AppId", key.appName}}, ref,
                ExperimentProgressData{});
        }
        for (const auto& d : docs) {
            const ValueMap& fields = d.ToDictionary();
            // A document without an "Experiments" field keeps this fresh progress, with no steps
            // and both counters at 0.
            ExperimentProgressData progress;
            if (auto it = fields.find("Experiments"); it != fields.end()) {
                std::string why;
                auto decoded = ProgressFromJsonText(it->second.ToText(), &why);
                // Ends before this document reaches ParentData. Going on with fresh progress would
                // let the next save replace the stored text with nearly empty progress.
                if (!decoded) {
                    Log::Warning("AppExpProgress " + d.Id() + ": \"Experiments\" is not valid progress (" + why +
                                 "); the load ends here");
                    return false;
                }
                progress = std::move(*decoded);
            }
            ParentData::PopulateChildAppProgress(fields, d.Reference(), std::move(progress));
        }
        Log::Info("Progress of child " + key.childId + " loaded");
        return true;
    }, success);
}

void ProgressManager::LoadChosenChild() {
    // The callback keeps its own Ref and tests it again, as the manager may be gone when the first
    // query answers. The second load starts only from there, so LoginDone comes after both.
    Ref<ProgressManager> manager = instance;
    if (!manager) {
        Log::Error("No progress manager: the chosen child's progress is not loaded");
        return;
    }
    manager->RetrieveChildsProgress([manager] {
        if (manager) manager->RetrieveChildAppProgress();
    });
}

void ProgressManager::SaveOverallProgress() {
    // Nothing to write until a load has filled or prepared the document.
    if (!ParentData::childProgress || !ParentData::childProgressRef) return;
    AccountCloudCalls::Track(ParentData::childProgressRef.SetAsync(*ParentData::childProgress, cloud::SetOptions::MergeAll));
}

void ProgressManager::SaveAppProgress(std::function<void()> saved) {
    // When this returns early `saved` does not run, so held steps are not removed from the device.
    // Otherwise the "Experiments" text is rebuilt from the whole of expProgressData, so one write
    // covers all steps recorded so far.
    if (!ParentData::expProgressData || !ParentData::childAppProgress || !ParentData::childAppProgressRef) return;
    (*ParentData::childAppProgress)["Experiments"] = Value(ToJsonText(*ParentData::expProgressData));
    Log::Info("Saving the step progress");
    AccountCloudCalls::Track(
        ParentData::childAppProgressRef.SetAsync(*ParentData::childAppProgress, cloud::SetOptions::MergeAll))
        .ContinueWithOnMainThread([saved](const Task<void>& t) {
            // A failed write skips both calls below: held steps stay on the device, and the
            // overall figure does not get ahead of the stored steps.
            if (t.IsCanceled() || t.IsFaulted()) return;
            // Empty for a step saved directly; LoadEnded passes one that removes the held steps.
            if (saved) saved();
            ParentData::UpdateOverallProgress();
        });
}

void ProgressManager::ResetStatics() {
    instance = {};
    loadsInFlight_ = 0;
}

void ProgressManager::OnApplicationPause(bool paused) {
    // Acts only on the way to the background; coming back needs nothing.
    if (paused) AccountCloudCalls::FinishPending();
}

}  // namespace arbook

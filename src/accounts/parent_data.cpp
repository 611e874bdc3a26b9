/*
 * Takes a completed step from a recorder to the child's stored progress. UpdateExperimentProgress
 * refuses the step, holds it on the device or puts it into expProgressData through RecordStep, and
 * a new step goes on to ProgressManager::SaveAppProgress. When that write is in,
 * UpdateOverallProgress carries the new total into the overall document. The Populate methods take
 * in what a load has read, and LoadEnded then replays the held steps along the same path. The
 * state is static and shared with ProgressManager, so RecordStep may run only after RefusalOf and
 * ProgressLoaded have passed.
 */
#include "accounts/parent_data.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "accounts/login_manager.h"
#include "accounts/progress_manager.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace arbook {

namespace {

// A step was held while no load was in flight, since the last load that succeeded: said once.
bool& WarnedHeld() {
    static bool warned = false;
    return warned;
}

// A whole text as a 32-bit integer (an optional sign, then digits).
std::optional<std::int32_t> ParseInt32(const std::string& text) {
    std::int32_t value = 0;
    const char* first = text.data();
    const char* last = first + text.size();
    // from_chars takes a minus sign but no plus sign, so a plus is stepped over here: "+7" gives
    // 7.
    if (first != last && *first == '+') ++first;
    auto [end, ec] = std::from_chars(first, last, value);
    // The whole text must be used up: "12.5" stops at the point and gives none, as do an empty
    // text and a number beyond 32 bits.
    if (ec != std::errc() || end != last || first == last) return std::nullopt;
    return value;
}

// The refusal reason for a step whose percentages cannot be made, or "".
std::string RefusalOf(const std::string& experiment) {
    // An empty result is what lets RecordStep look up the total with at() and divide by both
    // totals without a zero.
    auto it = ParentData::expListData.ExperimentTotals.find(experiment);
    if (it == ParentData::expListData.ExperimentTotals.end()) return "the experiment is not in the experiment list";
    if (it->second <= 0) return "the experiment has " + std::to_string(it->second) + " steps in the experiment list";
    if (ParentData::expListData.TotalExperiments <= 0)
        return "the app has " + std::to_string(ParentData::expListData.TotalExperiments) + " steps in the experiment list";
    return "";
}

}  // namespace

void ParentData::Awake() { DontDestroyOnLoad(*gameObject()); }

// Replaces whatever was kept before, so when a query returns several documents the last one stays.
void ParentData::PopulateOverallProgress(cloud::ValueMap retrievedData, cloud::DocumentReference reference) {
    childProgress = std::move(retrievedData);
    childProgressRef = std::move(reference);
}

void ParentData::PopulateChildAppProgress(cloud::ValueMap appProgressData, cloud::DocumentReference reference,
                                          ExperimentProgressData epd) {
    // The decoded progress is replaced as a whole: a step recorded only in memory would be lost
    // here, which is why steps are held while a load is in flight.
    expProgressData = std::move(epd);
    childAppProgressRef = std::move(reference);
    childAppProgress = std::move(appProgressData);
}

bool ParentData::ProgressLoaded() {
    // Both documents and both references are needed: a step is saved to the first and may then
    // raise the second. With only one of the two loads done, steps are still held.
    return expProgressData && childAppProgress && childAppProgressRef && childProgress && childProgressRef;
}

const std::vector<HeldStep>& ParentData::HeldSteps() { return arbook::HeldSteps::All(); }

void ParentData::UpdateExperimentProgress(const std::string& experiment, const std::string& step) {
    if (!parent) return;
    const std::string refusal = RefusalOf(experiment);
    if (!refusal.empty()) {
        Log::Warning("Step \"" + step + "\" of \"" + experiment + "\" not recorded: " + refusal);
        return;
    }
    if (!ProgressLoaded() || ProgressManager::LoadsInFlight() > 0) {
        // A load in flight would replace the progress this step went into; record it once the load is
        // in. Kept on the device meanwhile: the load may fail, and the run may end first.
        HeldStep held{parent->UserId, childDocumentId, LoginManager::AppName(), experiment, step};
        const auto& all = arbook::HeldSteps::All();
        // A step equal to one already waiting is not added again, so repeating it on the page does
        // not grow the list.
        if (std::find(all.begin(), all.end(), held) == all.end()) {
            arbook::HeldSteps::Add(held);
            Log::Info("Step \"" + step + "\" of \"" + experiment + "\" held until the child's progress has loaded");
        }
        // With a load in flight the outcome is still open, so nothing is said yet; RunLoad logs
        // its own warning if the query fails.
        if (ProgressManager::LoadsInFlight() == 0 && !WarnedHeld()) {
            WarnedHeld() = true;
            Log::Warning("The child's progress has not loaded (the store cannot be reached, or no child is chosen): "
                         "completed steps are kept on this device and saved once it loads");
        }
        return;
    }
    // A step that was viewed before changes nothing and so causes no write.
    if (RecordStep(experiment, step)) ProgressManager::SaveAppProgress();
}

bool ParentData::RecordStep(const std::string& experiment, const std::string& step) {
    // Needs loaded progress and an empty RefusalOf for the experiment; both callers check this
    // first.
    ExperimentProgressData& data = *expProgressData;
    Experiment* e = data.Experiments.Find(experiment);
    if (e) {
        auto& viewed = e->ExperimentViewedList;
        // Leaves before any figure changes, so a repeated step cannot raise CurrentTotalCount.
        if (std::find(viewed.begin(), viewed.end(), step) != viewed.end()) return false;
        viewed.push_back(step);
    } else {
        // The 0 is only a placeholder; the percentage is worked out below for new and known
        // experiments alike.
        e = &data.Experiments.Set(experiment, Experiment{0, {step}});
    }
    const std::int32_t expTotal = expListData.ExperimentTotals.at(experiment);
    // The size is capped before the cast, so it cannot turn negative.
    const auto listLength = static_cast<std::int32_t>(
        std::min<std::size_t>(e->ExperimentViewedList.size(), std::numeric_limits<std::int32_t>::max()));
    // With "1" viewed and "2" just added in an experiment of 3 steps, 2 of 3 gives 66. If that is
    // the app's fifth step of 8, the count goes from 4 to 5 and TotalProgress becomes 62.
    e->TotalExperiments = Percentage(listLength, expTotal);
    // Stops at the largest value, as going past it would overflow a signed integer.
    if (data.CurrentTotalCount < std::numeric_limits<std::int32_t>::max()) ++data.CurrentTotalCount;
    data.TotalProgress = Percentage(data.CurrentTotalCount, expListData.TotalExperiments);
    Log::Info("Experiment \"" + experiment + "\": " + std::to_string(listLength) + " of " + std::to_string(expTotal) +
              " steps, " + std::to_string(e->TotalExperiments) + "%");
    Log::Info("App progress: " + std::to_string(data.CurrentTotalCount) + " of " +
              std::to_string(expListData.TotalExperiments) + " steps, " + std::to_string(data.TotalProgress) + "%");
    return true;
}

void ParentData::UpdateOverallProgress() {
    if (!childProgress || !expProgressData) return;
    const std::string app = LoginManager::AppName();
    auto field = childProgress->find(app);
    // An app without a field in the document is left out; the field is not added here.
    if (app.empty() || field == childProgress->end()) return;
    auto stored = ParseInt32(field->second.ToText());
    // The stored figure only goes up: with 40 stored and a TotalProgress of 62 it becomes 62,
    // while a stored 62 or 70 stays. A newly prepared 0 is first written once TotalProgress
    // reaches 1.
    if (!stored || *stored >= expProgressData->TotalProgress) return;
    Log::Info("saving progress");
    field->second = cloud::Value(expProgressData->TotalProgress);
    ProgressManager::SaveOverallProgress();
}

void ParentData::ForgetChildProgress() {
    // The parent and childDocumentId stay, so steps reported from now on are held for that child.
    childProgress.reset();
    childProgressRef = {};
    childAppProgress.reset();
    childAppProgressRef = {};
    expProgressData.reset();
}

void ParentData::ClearChildData() {
    // Forgetting comes first: if the reload fails, steps are held rather than added to the old
    // progress. The reload is for whatever childDocumentId holds at this point, so set it before
    // calling.
    ForgetChildProgress();
    ProgressManager::LoadChosenChild();
}

void ParentData::LoadEnded() {
    // After the overall load this returns early, because the success step has by then started the
    // step progress load and the count is back at 1.
    if (ProgressManager::LoadsInFlight() > 0 || !ProgressLoaded() || !parent) return;
    WarnedHeld() = false;
    // The steps held for this parent, app and child (or for whichever child loaded next), oldest first:
    // recorded together, saved in one write, and forgotten on the device once that write is in.
    std::vector<HeldStep> mine;
    // The matches are copied, since the list itself is changed later by Remove. An empty childId
    // was held before a child was chosen and matches the child now loaded.
    for (const auto& h : arbook::HeldSteps::All())
        if (h.parentId == parent->UserId && h.appId == LoginManager::AppName() &&
            (h.childId.empty() || h.childId == childDocumentId))
            mine.push_back(h);
    if (mine.empty()) return;
    bool recorded = false;
    // RecordStep stands left of the "or", so it runs for each accepted step even after one was
    // new. Refused steps stay in `mine` and are dropped with the others.
    for (const auto& h : mine) {
        const std::string refusal = RefusalOf(h.experiment);
        if (!refusal.empty())
            Log::Warning("Step \"" + h.step + "\" of \"" + h.experiment + "\" not recorded: " + refusal);
        else
            recorded = RecordStep(h.experiment, h.step) || recorded;
    }
    // Nothing new means each step was refused or already in the progress, so no write has to be
    // waited for.
    if (!recorded) return arbook::HeldSteps::Remove(mine);
    // The callback owns its copy of the list, as it runs after this method has returned. If the
    // write fails it does not run, and the steps stay held for the next load.
    ProgressManager::SaveAppProgress([mine] { arbook::HeldSteps::Remove(mine); });
}

void ParentData::ResetStatics() {
    loginDone = false;
    parent.reset();
    auth = {};
    db = {};
    childDocumentId.clear();
    children.clear();
    // Clears the two documents, their references and the decoded progress together.
    ForgetChildProgress();
    expListData = {};
    arbook::HeldSteps::Reset();
    WarnedHeld() = false;
}

}  // namespace arbook

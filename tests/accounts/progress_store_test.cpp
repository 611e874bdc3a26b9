// The account store and the progress manager against the embedded store, through the real cloud layer:
// loads, prepared documents, step arithmetic, saves, held steps, staged steps and failures.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "accounts/record_progress.h"
#include "accounts_fixture.h"
#include "platform/cloud/document_store.h"
#include "platform/core/asset.h"
#include "platform/core/engine.h"

using namespace arbook;
using namespace arbook::testing;
using cloud::Value;
using cloud::ValueMap;

namespace {

// The one parent that the fixture creates and signs in; the document helpers use it to find what
// was stored.
constexpr const char* kEmail = "parent@example.com";

// The persistent objects of a scene, a login manager that carries the app name, and an item.
constexpr const char* kStoreScene = R"({"format": 1, "scene": "Store", "objects": [
  {"id": "store", "name": "Store", "components": [
    {"type": "ParentData"},
    {"type": "ProgressManager", "fields": {"expListText": {"asset": "test/ExperimentList.json"}}},
    {"type": "RecordProgress"}, {"type": "RecordProgressAssist"}]},
  {"id": "login", "name": "Login", "components": [{"type": "LoginManager", "fields": {"appName": "ScienceBook"}}]},
  {"id": "item", "name": "Item", "components": [
    {"type": "RecordProgress", "fields": {"appName": "ScienceBook", "expName": "E", "stepNum": "1"}}]}]})";

// Sets up the persistent store objects without the login screen: a test chooses the child by id,
// starts the loads itself and records steps through the scene's item. The usual order is Load,
// then Step, then a look at both the memory and the stored documents.
class ProgressStoreTest : public AccountsTest {
protected:
    void SetUp() override {
        AccountsTest::SetUp();
        auto list = std::make_shared<TextAsset>();
        // The app total of 8 is above the sum 2 + 3 + 0 = 5 on purpose. Each step is then worth
        // 12.5 percent, which shows the truncation: 12, 25, 37. "Z" has no steps, for the tests of
        // refused steps.
        list->text = R"({"ExperimentTotals": {"E": 2, "F": 3, "Z": 0}, "TotalExperiments": 8})";
        // The asset and the scene texts have to be in place before the load below, because the
        // scene's progress manager refers to the list by this path.
        AssetDatabase::Put(typeid(TextAsset), "test/ExperimentList.json", list);
        Engine::Get().RegisterSceneText("Store", kStoreScene);
        Engine::Get().RegisterSceneText("Next", R"({"format": 1, "scene": "Next", "objects": []})");
        uid_ = CreateParent(kEmail);
        child_ = AddChild(kEmail, "Ann");
        // The login check ran earlier in this run: the login manager here only carries the app name.
        ParentData::loginDone = true;
        ASSERT_TRUE(Engine::Get().LoadSceneNow("Store"));
        SignInToStore(kEmail);
        // Stands in for pressing a child row. No load has run yet when a test starts, so steps are
        // held until the test calls Load.
        ParentData::childDocumentId = child_;
    }

    // The reload chain that choosing a child starts.
    void Load() {
        // Dropping the child's data also starts the reload: first the overall progress, then the
        // step progress.
        ParentData::ClearChildData();
        Settle();
    }
    // Records one step as the item in the scene would, then waits until the saves it causes have
    // ended. A test that needs the moment in between uses Item directly.
    void Step(const std::string& experiment, const std::string& step) {
        Item()->expName = experiment;
        Item()->stepNum = step;
        Item()->RegisterStepCompletion();
        Settle();
    }
    static Ref<RecordProgress> Item() { return GameObject::Find("Item")->GetComponent<RecordProgress>(); }

    // A document an earlier run (or the portal) stored for this parent.
    void Put(const std::string& collection, const std::string& id, ValueMap fields) {
        // The map is taken by value, so the parent's id is added to a copy and the caller's map
        // stays without it.
        fields["ParentId"] = uid_;
        cloud::InWriteTransaction(portal_->Store(), [&] { portal_->Store().PutDocument(collection, id, uid_, fields); });
    }
    // Expects exactly one document but does not stop the test when that fails; the empty map then
    // avoids reading an element that is not there.
    ValueMap OnlyDoc(const std::string& collection) {
        auto docs = Docs(collection, kEmail);
        EXPECT_EQ(docs.size(), 1u) << collection;
        return docs.empty() ? ValueMap{} : docs[0].fields;
    }
    // The fields of a step progress document for the fixture's child. The progress itself is kept
    // as JSON text inside the "Experiments" field.
    ValueMap ExpDoc(const std::string& experimentsText) {
        return {{"ChildId", child_}, {"AppId", kAppName}, {"Experiments", experimentsText}};
    }
    // The completed steps of an experiment in the account store.
    static std::vector<std::string> Viewed(const std::string& experiment) {
        // No loaded progress and an unknown experiment both give an empty list, so an empty result
        // alone does not show that a load has ended.
        if (!ParentData::expProgressData) return {};
        const Experiment* e = ParentData::expProgressData->Experiments.Find(experiment);
        return e ? e->ExperimentViewedList : std::vector<std::string>{};
    }
    // Both counters count log lines, so they add up over a test. Compare with an earlier count, or
    // from the start, to learn what one step wrote.
    static int Saves() { return LogCount("Saving the step progress"); }
    static int OverallSaves() { return LogCount("saving progress"); }

    std::string uid_, child_;
};

}  // namespace

// Follows the numbers of a new child from nothing to a finished experiment, in memory and in both
// stored documents.
TEST_F(ProgressStoreTest, ANewChildsStepsCreateBothDocumentsWithTheWorkedNumbers) {
    Load();
    ASSERT_TRUE(ParentData::ProgressLoaded());
    EXPECT_TRUE(Docs("AppProgress", kEmail).empty()) << "prepared documents are stored by the first save only";
    EXPECT_TRUE(Docs("AppExpProgress", kEmail).empty());

    struct Case {
        const char* step;
        int experimentPercent, count, total;
        int saves, overallSaves;  // after the step, counted from the start
    };
    // Step "1" is 1 of 2 for the experiment, 50, and 1 of 8 for the app, 12.5 cut to 12. Step "2"
    // makes them 100 and 25. The repeated step leaves even the save counts alone.
    const Case cases[] = {
        {"1", 50, 1, 12, 1, 1},
        {"1", 50, 1, 12, 1, 1},  // the same step again: nothing changes, nothing is written
        {"2", 100, 2, 25, 2, 2},
    };
    for (const auto& c : cases) {
        Step("E", c.step);
        ASSERT_TRUE(ParentData::expProgressData);
        const auto& d = *ParentData::expProgressData;
        ASSERT_TRUE(d.Experiments.Find("E")) << c.step;
        EXPECT_EQ(d.Experiments.Find("E")->TotalExperiments, c.experimentPercent) << c.step;
        EXPECT_EQ(d.CurrentTotalCount, c.count) << c.step;
        EXPECT_EQ(d.TotalProgress, c.total) << c.step;
        EXPECT_EQ(Saves(), c.saves) << c.step;
        EXPECT_EQ(OverallSaves(), c.overallSaves) << c.step;
        // The overall document holds the app's percentage under the app's name, not the number of
        // steps.
        EXPECT_EQ(OnlyDoc("AppProgress"), (ValueMap{{"ParentId", uid_}, {"ChildId", child_}, {kAppName, c.total}}));
    }
    EXPECT_EQ(OnlyDoc("AppExpProgress"),
              (ValueMap{{"ParentId", uid_}, {"ChildId", child_}, {"AppId", kAppName},
                        {"Experiments", R"({"Experiments":{"E":{"TotalExperiments":100,"ExperimentViewedList":["1","2"]}},)"
                                        R"("TotalProgress":25,"CurrentTotalCount":2})"}}));
    EXPECT_EQ(Log::Count(LogLevel::Info, "Experiment \"E\": 2 of 2 steps, 100%"), 1);
    EXPECT_EQ(Log::Count(LogLevel::Info, "App progress: 2 of 8 steps, 25%"), 1);
}

// Covers what a load makes of the stored document: none or one without experiments gives fresh
// data, readable text gives its data, and unreadable text ends the load without success, so that
// nothing is recorded over it.
TEST_F(ProgressStoreTest, LoadsTakeTheStoredDocumentOrAFreshOne) {
    const std::string stored = R"({"Experiments":{"F":{"TotalExperiments":33,"ExperimentViewedList":["a"]}},)"
                               R"("TotalProgress":12,"CurrentTotalCount":1})";
    ExperimentProgressData storedData;
    storedData.Experiments.Set("F", {33, {"a"}});
    storedData.TotalProgress = 12;
    storedData.CurrentTotalCount = 1;
    struct Case {
        const char* name;
        std::optional<ValueMap> doc;                  // the stored "AppExpProgress" document, if any
        std::optional<ExperimentProgressData> loaded;  // none: the load ends without running its success
    };
    const Case cases[] = {
        {"no document", std::nullopt, ExperimentProgressData{}},
        {"no Experiments", ValueMap{{"ChildId", child_}, {"AppId", kAppName}, {"Note", "kept"}}, ExperimentProgressData{}},
        {"stored text", ExpDoc(stored), storedData},
        {"a Progress field is ignored",
         [&] {
             // The extra "Progress" says 99, but the loaded total must stay 12, the value inside
             // "Experiments".
             auto m = ExpDoc(stored);
             m["Progress"] = R"({"TotalProgress":99})";
             return m;
         }(),
         storedData},
        {"not JSON", ExpDoc("{broken"), std::nullopt},
        {"JSON of another shape", ExpDoc(R"({"TotalProgress":"12"})"), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a child of its own; otherwise the query would also find the documents
        // that the cases before it stored.
        ParentData::childDocumentId = AddChild(kEmail, c.name);
        ValueMap doc;
        if (c.doc) {
            doc = *c.doc;
            // ExpDoc filled in the fixture's child, so the id is replaced with this case's child.
            doc["ChildId"] = ParentData::childDocumentId;
            Put("AppExpProgress", ParentData::childDocumentId, doc);
            // Put added the parent's id only to its own copy. It is added here too, so that the
            // comparison below covers every stored field.
            doc["ParentId"] = uid_;
        }
        // Cleared by hand so that a failed load is seen as missing data; what the case before had
        // loaded would otherwise still be there.
        ParentData::expProgressData.reset();
        ParentData::childAppProgress.reset();
        bool succeeded = false;
        // Starts the second half of the reload chain alone, so the overall progress plays no part
        // here.
        ProgressManager::instance->RetrieveChildAppProgress([&] { succeeded = true; });
        Settle();
        EXPECT_EQ(succeeded, c.loaded.has_value());
        EXPECT_EQ(ParentData::expProgressData, c.loaded);
        if (c.doc && c.loaded) {
            EXPECT_EQ(ParentData::childAppProgress, doc) << "every field as read";
        }
    }
}

// The overall value may have come from elsewhere and be ahead of this run's, so a step only ever
// raises it. The other fields of the document must come through the write unchanged.
TEST_F(ProgressStoreTest, TheOverallValueIsOnlyRaisedAndOtherFieldsStay) {
    // One step stored already: the next one makes the app's percentage 25.
    const std::string oneStep = R"({"Experiments":{"E":{"TotalExperiments":50,"ExperimentViewedList":["1"]}},)"
                                R"("TotalProgress":12,"CurrentTotalCount":1})";
    struct Case {
        Value stored;
        Value after;
    };
    // The step brings the app to 2 of 8, 25. Stored 25 and 40 stay as they are, 12 rises to 25,
    // and the text "12" is read as a number and replaced by the integer 25. The text "many" gives
    // no number to compare, so it is left alone.
    const Case cases[] = {
        {25, 25},     // the same number is not written again
        {40, 40},     // never lowered
        {12, 25},
        {"12", 25},   // read through its text, written as an integer
        {"many", "many"},  // not an integer text: not written
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.ToJson());
        ParentData::childDocumentId = AddChild(kEmail, "child");
        const std::string id = ParentData::childDocumentId;
        Put("AppExpProgress", id, {{"ChildId", id}, {"AppId", kAppName}, {"Experiments", oneStep}});
        Put("AppProgress", id, {{"ChildId", id}, {kAppName, c.stored}, {"OtherBook", 70}, {"Note", "from the portal"}});
        // Taken per case, because the counter runs on through the whole loop.
        const int before = OverallSaves();
        Load();
        Step("E", "2");
        ASSERT_TRUE(ParentData::expProgressData);
        // The step counts in the step progress in every case, also where the overall document is
        // not written.
        EXPECT_EQ(ParentData::expProgressData->TotalProgress, 25);
        EXPECT_EQ(OverallSaves() - before, c.after == c.stored ? 0 : 1);
        auto stored = portal_->Store().GetDocument("AppProgress", id);
        ASSERT_TRUE(stored);
        EXPECT_EQ(*stored, (ValueMap{{"ParentId", uid_}, {"ChildId", id}, {kAppName, c.after}, {"OtherBook", 70},
                                     {"Note", "from the portal"}}));
    }
}

// A document without "Experiments" loads as fresh data but keeps its identity: the first save goes
// into that same document and leaves "Note" in place.
TEST_F(ProgressStoreTest, AStepProgressDocumentWithoutExperimentsKeepsItsOtherFields) {
    Put("AppExpProgress", "stored", {{"ChildId", child_}, {"AppId", kAppName}, {"Note", "kept"}});
    Load();
    EXPECT_EQ(ParentData::expProgressData, ExperimentProgressData{});
    Step("E", "1");
    auto doc = portal_->Store().GetDocument("AppExpProgress", "stored");
    ASSERT_TRUE(doc);
    EXPECT_EQ((*doc)["Note"], Value("kept"));
    // The 21 characters compared are just the opening of the text, up to the brace of experiment
    // "E"; the numbers are tested elsewhere.
    EXPECT_EQ((*doc)["Experiments"].AsString().substr(0, 21), R"({"Experiments":{"E":{)");
    EXPECT_EQ(Docs("AppExpProgress", kEmail).size(), 1u);
}

// With two overall documents for one child, reading and writing must agree on one of them, or the
// value written would never be the one read.
TEST_F(ProgressStoreTest, OfTwoOverallDocumentsTheLastReturnedIsUsedAndWrittenBack) {
    Put("AppProgress", "aaaa", {{"ChildId", child_}, {kAppName, 0}});
    Put("AppProgress", "bbbb", {{"ChildId", child_}, {kAppName, 0}, {"OtherBook", 5}});
    Load();
    EXPECT_EQ(ParentData::childProgressRef.Id(), "bbbb");
    Step("E", "1");
    // The document not in use stays at 0, while "bbbb" goes to 12 and keeps its "OtherBook".
    EXPECT_EQ(*portal_->Store().GetDocument("AppProgress", "aaaa"),
              (ValueMap{{"ParentId", uid_}, {"ChildId", child_}, {kAppName, 0}}));
    EXPECT_EQ(*portal_->Store().GetDocument("AppProgress", "bbbb"),
              (ValueMap{{"ParentId", uid_}, {"ChildId", child_}, {kAppName, 12}, {"OtherBook", 5}}));
}

// A step can be staged in one scene and saved in another. This works because the store object
// outlives the scene change while the item that staged the step does not.
TEST_F(ProgressStoreTest, AStagedStepSurvivesTheSceneChangeAndIsSavedOnce) {
    Load();
    Item()->stepNum = "2";
    Item()->SetFloaterProgress();
    ASSERT_TRUE(Engine::Get().LoadSceneNow("Next"));  // the VR scene carries no assist of its own
    ASSERT_TRUE(RecordProgressAssist::instance);
    // The staged values were copied into the assist's own recorder, so they can still be read
    // after the item is gone.
    EXPECT_EQ(RecordProgressAssist::instance->floatingRecorder->appName, kAppName);

    RecordProgressAssist::instance->TriggerSave();
    // The second trigger finds step "2" recorded already and changes nothing, hence the single
    // save.
    RecordProgressAssist::instance->TriggerSave();
    Settle();
    EXPECT_EQ(Saves(), 1);
    EXPECT_EQ(Viewed("E"), std::vector<std::string>{"2"});

    // Another assist (a copy of the store object in a later scene) destroys its own object.
    auto first = RecordProgressAssist::instance;
    // Loading the scene again brings a second store object. The first must win with its staged
    // step intact, and the counts below show that the newcomer is gone.
    ASSERT_TRUE(Engine::Get().LoadSceneNow("Store"));
    EXPECT_EQ(RecordProgressAssist::instance, first);
    EXPECT_EQ(first->floatingRecorder->stepNum, "2");
    EXPECT_EQ(Engine::Get().FindObjectsOfType<RecordProgressAssist>().size(), 1u);
    EXPECT_EQ(Engine::Get().FindObjectsOfType<ProgressManager>().size(), 1u);
}

// Without a parent there is no account to record for, so steps are dropped and not held; holding
// them could credit them to whoever signs in next.
TEST_F(ProgressStoreTest, NothingIsRecordedOrWrittenWhileNobodyIsSignedIn) {
    Load();
    auto before = ParentData::expProgressData;
    // Only the parent is removed. The progress stays loaded, so the missing sign-in is the one
    // thing that can stop the steps.
    ParentData::parent.reset();
    // With the experiment filled in, the step number is what shows whether staging took place: it
    // must still be empty at the end.
    RecordProgressAssist::instance->floatingRecorder->expName = "E";
    // All three ways in are tried for each step: direct completion, staging, and saving what was
    // staged.
    for (const char* step : {"1", "2", "1"}) {
        Item()->stepNum = step;
        Item()->RegisterStepCompletion();
        Item()->SetFloaterProgress();
        RecordProgressAssist::instance->TriggerSave();
    }
    Settle();
    EXPECT_EQ(ParentData::expProgressData, before);
    EXPECT_TRUE(ParentData::HeldSteps().empty());
    EXPECT_EQ(RecordProgressAssist::instance->floatingRecorder->stepNum, "") << "nothing was staged";
    EXPECT_EQ(Saves(), 0);
    EXPECT_TRUE(Docs("AppExpProgress", kEmail).empty());
    EXPECT_TRUE(Docs("AppProgress", kEmail).empty());
}

// A step is refused when its percentage would need a division by zero or a total that is not
// known. Each refusal gives one warning and changes nothing.
TEST_F(ProgressStoreTest, StepsWithoutADefinedPercentageAreRefusedWithOneWarning) {
    Load();
    struct Case {
        const char* experiment;
        const char* list;  // the experiment list, or nullptr for the fixture's
        const char* reason;
    };
    const Case cases[] = {
        {"Nope", nullptr, "the experiment is not in the experiment list"},
        {"Z", nullptr, "the experiment has 0 steps in the experiment list"},
        {"E", R"({"ExperimentTotals": {"E": 2}, "TotalExperiments": 0})", "the app has 0 steps in the experiment list"},
    };
    for (const auto& c : cases) {
        // Replaces the list that the scene loaded. The replacement stays for the rest of the test,
        // so the case that needs it comes last.
        if (c.list) ParentData::expListData = *ExperimentListFromJsonText(c.list);
        Log::Clear();
        Step(c.experiment, "1");
        EXPECT_EQ(Log::Count(LogLevel::Warning, std::string("Step \"1\" of \"") + c.experiment + "\" not recorded: " + c.reason),
                  1);
        EXPECT_EQ(Log::Entries().size(), 1u) << c.experiment;
        EXPECT_EQ(ParentData::expProgressData, ExperimentProgressData{});
        // Refused steps are not held either: waiting would not give them a percentage.
        EXPECT_TRUE(ParentData::HeldSteps().empty());
    }
    EXPECT_TRUE(Docs("AppExpProgress", kEmail).empty());
}

// Steps that arrive while no progress is loaded must be neither lost nor counted twice. They wait
// in the account store and are recorded when the last running load has ended.
TEST_F(ProgressStoreTest, StepsBeforeOrDuringALoadAreHeldAndRecordedOnceItEnds) {
    // Before any load: held.
    Step("E", "1");
    EXPECT_EQ(ParentData::HeldSteps().size(), 1u);
    EXPECT_TRUE(Docs("AppExpProgress", kEmail).empty());

    // Two overlapping loads (as at start-up), with a step between their starts and ends.
    ParentData::ClearChildData();
    // This is the second chain; clearing the child data has just started the first. Both go from
    // the overall progress to the step progress.
    ProgressManager::instance->RetrieveChildsProgress([] { ProgressManager::instance->RetrieveChildAppProgress(); });
    Item()->stepNum = "2";
    Item()->RegisterStepCompletion();
    Frames(1);  // the overall loads answer; the step progress loads are in flight
    // Proves that the overlap is real; with a single load the rest of the test would show nothing
    // about two.
    ASSERT_EQ(ProgressManager::LoadsInFlight(), 2);
    Item()->RegisterStepCompletion();  // held once only
    EXPECT_EQ(ParentData::HeldSteps().size(), 2u);
    Settle();

    EXPECT_TRUE(ParentData::HeldSteps().empty());
    // Step "1" from before the loads and step "2" from during them are both recorded, in the order
    // in which they were held.
    EXPECT_EQ(Viewed("E"), (std::vector<std::string>{"1", "2"}));
    ASSERT_TRUE(ParentData::expProgressData);
    EXPECT_EQ(ParentData::expProgressData->TotalProgress, 25);
    // Both loads prepared a document, but only one may be stored, and it must be the one that the
    // account store refers to.
    ASSERT_EQ(Docs("AppExpProgress", kEmail).size(), 1u);
    EXPECT_EQ(Docs("AppExpProgress", kEmail)[0].id, ParentData::childAppProgressRef.Id()) << "the last load's document";
    EXPECT_EQ(OnlyDoc("AppProgress")[kAppName], Value(25));
}

// With a server store out of reach, the step's saves are accepted locally: the progress code goes on as
// if they were stored, and they are, in order, once the store answers again.
TEST_F(ProgressStoreTest, WithTheServerOutOfReachAStepIsAcceptedLocallyAndStoredLater) {
    Load();
    faults_->ActAsRemote();
    // A thousand faults outlast any tries made during the step, so the store stays out of reach
    // until the faults are cleared.
    faults_->InjectNext(1000, cloud::FaultKind::Fault, cloud::FaultScope::Writes);
    Step("E", "1");
    EXPECT_TRUE(ParentData::HeldSteps().empty()) << "the save counts as done";
    EXPECT_EQ(Viewed("E"), (std::vector<std::string>{"1"}));
    // Nothing has reached the store yet, though the progress code already treats the save as done.
    // The pending write below is what makes up the difference.
    EXPECT_TRUE(Docs("AppExpProgress", kEmail).empty());
    auto app = cloud::App::GetInstance("Secondary");
    ASSERT_TRUE(app);
    EXPECT_GE(app->GetDatabase().PendingWrites(), 1u);

    faults_->Clear();
    // Waits at most 3000 rounds of 10 ms, about 30 seconds plus the time of the frames. The frames
    // let the cloud layer work, and the sleep gives real time to pass between them.
    for (int i = 0; i < 3000 && app->GetDatabase().PendingWrites() > 0; ++i) {
        Frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(app->GetDatabase().PendingWrites(), 0u);
    auto stored = ProgressFromJsonText(OnlyDoc("AppExpProgress")["Experiments"].AsString());
    ASSERT_TRUE(stored);
    ASSERT_TRUE(ParentData::expProgressData);
    // What arrives late must equal what the memory has held since the step, with the overall
    // percentage to match.
    EXPECT_EQ(*stored, *ParentData::expProgressData);
    EXPECT_EQ(OnlyDoc("AppProgress")[kAppName], Value(ParentData::expProgressData->TotalProgress));
}

// A failed save keeps the step in memory, and each save writes the whole progress, so the next one
// that succeeds brings the store up to date.
TEST_F(ProgressStoreTest, AFailedWriteLosesNothingAndTheNextStepWritesEverything) {
    Load();
    faults_->InjectNext(1, cloud::FaultKind::Fault, cloud::FaultScope::Writes);
    Step("E", "1");
    // The one fault was spent on the step progress. Had the overall document been written as well,
    // that write would have gone through and shown up below.
    EXPECT_EQ(faults_->Remaining(), 0);
    EXPECT_TRUE(Docs("AppExpProgress", kEmail).empty());
    EXPECT_TRUE(Docs("AppProgress", kEmail).empty()) << "the overall document waits for a stored step";

    // A cancelled write is treated like a failed one: step "a" stays in memory and nothing is
    // stored.
    faults_->InjectNext(1, cloud::FaultKind::Cancel, cloud::FaultScope::Writes);
    Step("F", "a");
    EXPECT_TRUE(Docs("AppExpProgress", kEmail).empty());

    Step("F", "b");
    auto stored = ProgressFromJsonText(OnlyDoc("AppExpProgress")["Experiments"].AsString());
    ASSERT_TRUE(stored);
    ASSERT_TRUE(ParentData::expProgressData);
    EXPECT_EQ(*stored, *ParentData::expProgressData);
    // All three steps are there: "1" of "E" from the failed save, "a" of "F" from the cancelled
    // one, and "b". The app then stands at 3 of 8, 37.5 cut to 37.
    EXPECT_EQ(stored->CurrentTotalCount, 3);
    EXPECT_EQ(OnlyDoc("AppProgress")[kAppName], Value(37));
}

// Checks the list that ships with the content, not the fixture's, so a slip in editing it shows up
// here.
TEST_F(ProgressStoreTest, TheContentsExperimentListIsValidAndAddsUp) {
    auto text = AssetDatabase::Load<TextAsset>("resources/ExperimentList.json");
    ASSERT_TRUE(text);
    std::string why;
    auto list = ExperimentListFromJsonText(text->text, &why);
    ASSERT_TRUE(list) << why;
    int sum = 0;
    for (const auto& [name, total] : list->ExperimentTotals) {
        // A total of 0 would load without complaint, but every step of that experiment would then
        // be refused.
        EXPECT_GT(total, 0) << name;
        sum += total;
    }
    // Stricter than the reader, which warns only when the total is below the sum. A total above it
    // would keep a finished app short of 100 percent.
    EXPECT_EQ(list->TotalExperiments, sum);
}

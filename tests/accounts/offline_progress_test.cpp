// A child's progress while the store is out of reach, through the account code and the real cloud layer,
// on the embedded store (its writes held off by fault injection, as a server's would be) and on a real
// PostgreSQL server stopped and started again: a reload while steps wait in the local queue, steps made
// while the progress cannot load at all, and a damaged record in the queue file.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "accounts/record_progress.h"
#include "accounts_fixture.h"
#include "platform/cloud/outbox.h"
#include "platform/core/asset.h"
#include "platform/core/engine.h"
#include "support/postgres_server.h"

using namespace arbook;
using namespace arbook::testing;
using cloud::Value;
using cloud::testing::kAppPassword;
using cloud::testing::PostgresTestServer;
using cloud::ValueMap;

namespace {

constexpr const char* kEmail = "offline@example.com";

constexpr const char* kStoreScene = R"({"format": 1, "scene": "Store", "objects": [
  {"id": "store", "name": "Store", "components": [
    {"type": "ParentData"},
    {"type": "ProgressManager", "fields": {"expListText": {"asset": "test/ExperimentList.json"}}}]},
  {"id": "login", "name": "Login", "components": [{"type": "LoginManager", "fields": {"appName": "ScienceBook"}}]},
  {"id": "item", "name": "Item", "components": [
    {"type": "RecordProgress", "fields": {"appName": "ScienceBook", "expName": "E", "stepNum": "1"}}]}]})";

enum class StoreKind { Embedded, Postgres };

class OfflineProgressTest : public AccountsTest, public ::testing::WithParamInterface<StoreKind> {
protected:
    void SetUp() override {
        AccountsTest::SetUp();
        if (Server()) {
            server_ = PostgresTestServer::Shared();
            if (!server_) GTEST_SKIP() << PostgresTestServer::SkipReason();
            const std::string schema = server_->NewSchema();
            setenv(cloud::kDbPasswordVariable, kAppPassword, 1);
            std::ofstream(data_.path() / "cloud" / "settings.json")
                << R"({"Store": {"Backend": "postgres", "Connection": ")" << server_->App(schema).conninfo
                << R"(", "PortalConnection": ")" << server_->Owner(schema).conninfo
                << R"(", "TestOnlyFastPasswordHashing": true}})";
            settings_ = cloud::CloudSettings::Load();
            ASSERT_TRUE(settings_.Ok()) << settings_.Error();
            portal_ = cloud::Portal::Open(settings_, "Secondary");
        }
        CreateParent(kEmail);
        child_ = AddChild(kEmail, "Ann");
        SignInBefore(kEmail);
        StartRun();
    }
    void TearDown() override {
        if (server_ && stopped_) server_->Start();
        AccountsTest::TearDown();
        unsetenv(cloud::kDbPasswordVariable);
    }
    bool Server() const { return GetParam() == StoreKind::Postgres; }

    // A run of the app with the parent signed in and the child chosen, as the login screen leaves it.
    void StartRun() {
        auto list = std::make_shared<TextAsset>();
        list->text = R"({"ExperimentTotals": {"E": 4, "F": 4}, "TotalExperiments": 8})";
        AssetDatabase::Put(typeid(TextAsset), "test/ExperimentList.json", list);
        Engine::Get().RegisterSceneText("Store", kStoreScene);
        ParentData::loginDone = true;
        ASSERT_TRUE(Engine::Get().LoadSceneNow("Store"));
        ParentData::auth = Secondary()->GetAuth();
        ParentData::db = Secondary()->GetDatabase();
        ParentData::parent = ParentData::auth.CurrentUser();
        ASSERT_TRUE(ParentData::parent);
        ParentData::childDocumentId = child_;
    }
    // The next run of the app on this phone (the store stays as it is: out of reach or not).
    void NextRun() {
        Restart(/*keepSignIn=*/true);
        if (!Server()) Apply();
        StartRun();
    }

    // Writes stop reaching the store: the server goes down, or (embedded) every write faults as a
    // server's would; queries still answer on the embedded store.
    void WritesOutOfReach() {
        writesOut_ = true;
        if (Server() && !stopped_) {
            server_->Stop();
            stopped_ = true;
        }
        Apply();
    }
    // Nothing reaches the store, not even a load.
    void StoreOutOfReach() {
        allOut_ = true;
        WritesOutOfReach();
    }
    // The server is up again (the embedded store's writes stay out of reach until StoreBack).
    void QueriesBack() {
        if (Server() && stopped_) {
            server_->Start();
            stopped_ = false;
        }
    }
    void StoreBack() {
        writesOut_ = allOut_ = false;
        QueriesBack();
        if (!Server()) faults_->Clear();
    }
    void Apply() {
        if (Server() || !writesOut_) return;
        faults_->ActAsRemote();
        faults_->InjectNext(1000000, cloud::FaultKind::Fault, allOut_ ? cloud::FaultScope::AllCalls : cloud::FaultScope::Writes);
    }
    std::size_t Pending() { return Secondary()->GetDatabase().PendingWrites(); }
    void AllSent() {
        for (int i = 0; i < 6000 && Pending() > 0; ++i) {
            Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_EQ(Pending(), 0u);
        Settle();
    }

    // The chosen child's progress loaded again (choosing another child and this one again does that),
    // until a load has gone through: right after a server restart, the first call may meet the lost link.
    void Reload() {
        for (int i = 0; i < 20; ++i) {
            ParentData::ClearChildData();
            Settle();
            if (ParentData::ProgressLoaded()) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        FAIL() << "the progress did not load";
    }
    void Step(const std::string& experiment, const std::string& step) {
        auto item = GameObject::Find("Item")->GetComponent<RecordProgress>();
        item->expName = experiment;
        item->stepNum = step;
        item->RegisterStepCompletion();
        Settle();
    }

    // The stored step progress documents: each one's completed steps, "E:1 E:2 F:a".
    std::vector<std::string> StoredProgress() {
        std::vector<std::string> out;
        if (Server()) portal_ = cloud::Portal::Open(settings_, "Secondary");  // its link went with the restart
        for (const auto& d : Docs("AppExpProgress", kEmail)) {
            std::string steps;
            auto p = ProgressFromJsonText(d.fields.at("Experiments").AsString());
            if (!p) {
                out.push_back("(not valid)");
                continue;
            }
            for (const auto& [name, e] : p->Experiments)
                for (const auto& s : e.ExperimentViewedList) steps += (steps.empty() ? "" : " ") + name + ":" + s;
            out.push_back(steps);
        }
        return out;
    }

    PostgresTestServer* server_ = nullptr;
    bool stopped_ = false, writesOut_ = false, allOut_ = false;
    std::string child_;
};

INSTANTIATE_TEST_SUITE_P(Stores, OfflineProgressTest, ::testing::Values(StoreKind::Embedded, StoreKind::Postgres),
                         [](const auto& info) { return info.param == StoreKind::Embedded ? "embedded" : "postgres"; });

}  // namespace

TEST_P(OfflineProgressTest, AReloadWhileStepsWaitInTheQueueKeepsThemInTheOneDocument) {
    Reload();
    // A new document, still only in the queue; then a document the store has, with queued steps on top.
    WritesOutOfReach();
    Step("E", "1");
    Step("E", "2");
    ASSERT_GE(Pending(), 2u);
    QueriesBack();
    Reload();  // before the queue has gone out
    EXPECT_EQ(ParentData::expProgressData->CurrentTotalCount, 2) << "the reload sees the queued steps";
    Step("F", "a");
    StoreBack();
    AllSent();
    EXPECT_EQ(StoredProgress(), std::vector<std::string>{"E:1 E:2 F:a"}) << "one document, every step";

    WritesOutOfReach();
    Step("F", "b");
    QueriesBack();
    Reload();
    Step("F", "c");
    StoreBack();
    AllSent();
    EXPECT_EQ(StoredProgress(), std::vector<std::string>{"E:1 E:2 F:a F:b F:c"}) << "no acknowledged step lost";
    EXPECT_EQ(ParentData::expProgressData->CurrentTotalCount, 5);
}

TEST_P(OfflineProgressTest, StepsMadeWhileTheProgressCannotLoadAreKeptAndSavedInALaterRun) {
    StoreOutOfReach();
    NextRun();  // started offline: the saved sign-in stays, the progress does not load
    ParentData::ClearChildData();
    Settle();
    ASSERT_FALSE(ParentData::ProgressLoaded());
    EXPECT_EQ(Log::Count(LogLevel::Warning, "The child's progress (AppProgress) cannot be loaded (", true), 1);
    Log::Clear();
    for (const char* s : {"1", "2", "3"}) Step("E", s);
    EXPECT_EQ(Log::Count(LogLevel::Warning, "The child's progress has not loaded", true), 1)
        << "one warning while the progress cannot load, not one per step";
    EXPECT_EQ(ParentData::HeldSteps().size(), 3u);
    EXPECT_TRUE(std::filesystem::exists(HeldSteps::File())) << "held steps are kept on the device";

    StoreBack();
    NextRun();  // the run ends with the steps only held; the next one is online
    Reload();
    AllSent();
    EXPECT_EQ(StoredProgress(), std::vector<std::string>{"E:1 E:2 E:3"});
    EXPECT_EQ(ParentData::expProgressData->CurrentTotalCount, 3);
    EXPECT_TRUE(ParentData::HeldSteps().empty());
    EXPECT_FALSE(std::filesystem::exists(HeldSteps::File())) << "saved steps leave the device's list";
}

TEST_P(OfflineProgressTest, ADamagedRecordInTheQueueLosesNoStepOfTheChild) {
    Reload();
    WritesOutOfReach();
    for (int i = 1; i <= 40; ++i) Step(i % 2 ? "E" : "F", std::to_string(i));
    ASSERT_GE(Pending(), 40u);
    cloud::App::DestroyAll();  // the run ends; the queue is read when the next one starts
    const auto file = cloud::OutboxFile(data_.path(), "Secondary");
    std::string bytes;
    {
        std::ifstream in(file, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    std::size_t at = 0;
    for (int r = 0; r < 4; ++r) {  // the fifth record
        std::uint32_t n = 0;
        for (int i = 0; i < 4; ++i) n |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
        at += 20 + n;
    }
    bytes[at + 3] = '\x7f';  // its length now runs past the end of the file
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    StoreBack();
    NextRun();
    AllSent();
    auto stored = StoredProgress();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(std::count(stored[0].begin(), stored[0].end(), ':'), 40) << "the later records carry every step";
    EXPECT_EQ(Log::Count(LogLevel::Error, "Cloud: the local write queue", true), 1);
}

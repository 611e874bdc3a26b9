// The built command end to end: `arbook admin` makes a parent with two children, `arbook play` signs
// in on the login screen with the content's demo script and records a step, and a second run keeps the
// sign-in and the chosen child.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/engine_fixture.h"
#include "support/run_arbook.h"

using namespace arbook::testing;

namespace {

constexpr const char* kEmail = "parent@example.com";

class AccountsScenario : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(dir_.path() / "cloud");
        WriteFile((dir_.path() / "cloud" / "settings.json").string(), R"({"Store": {"TestOnlyFastPasswordHashing": true}})");
    }
    CommandResult Admin(std::vector<std::string> args, const std::string& input = "") {
        args.insert(args.begin(), {"admin", "--data", Data(), "--content", ARBOOK_CONTENT_DIR});
        return RunArbook(args, input);
    }
    CommandResult Play(const std::string& script) {
        return RunArbook({"play", "--content", ARBOOK_CONTENT_DIR, "--scene", "Login", "--headless", "--seconds", "2.5",
                          "--dt", "0.05", "--script", script, "--data", Data(), "--dump", Data() + "/dump.json"});
    }
    std::string Data() const { return dir_.path().string(); }
    // The child id that `add-child` printed: "... (child id ID) to ...".
    static std::string ChildId(const CommandResult& r) {
        auto at = r.output.find("(child id ");
        return at == std::string::npos ? "" : r.output.substr(at + 10, 20);
    }
    TempDir dir_;
};

TEST_F(AccountsScenario, ASignedInParentsChildRecordsAStepThatTheNextRunKeeps) {
    ASSERT_EQ(Admin({"create-parent", kEmail}, "demo password 1\n").exitCode, 0);
    auto mia = Admin({"add-child", kEmail, "Mia"});
    auto leo = Admin({"add-child", kEmail, "Leo"});
    ASSERT_EQ(mia.exitCode, 0) << mia.output;
    ASSERT_EQ(leo.exitCode, 0) << leo.output;
    // Rows follow the child query, which returns documents by id: the demo picks the second row.
    const std::string chosen = std::max(ChildId(mia), ChildId(leo));

    auto run = Play(std::string(ARBOOK_CONTENT_DIR) + "/scripts/accounts_demo.json");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_FALSE(run.Has("[error]")) << run.output;
    EXPECT_TRUE(run.Has("[info] login success\n"));
    EXPECT_TRUE(run.Has("[warning] 2 child documents\n"));
    EXPECT_EQ(run.Count("[info] Adding child\n"), 2);
    EXPECT_TRUE(run.Has("[info] ChildNick: Mia\n"));
    EXPECT_TRUE(run.Has("[info] ChildNick: Leo\n"));
    EXPECT_TRUE(run.Has("[info] Progress of child " + chosen + " loaded\n")) << run.output;
    EXPECT_TRUE(run.Has("[info] Experiment \"Safari\": 1 of 3 steps, 33%\n"));
    EXPECT_EQ(run.Count("[info] Saving the step progress\n"), 1) << "two saves of one staged step write once";
    auto dump = ReadJsonFile(Data() + "/dump.json");
    ASSERT_FALSE(dump.is_discarded());
    EXPECT_EQ(dump["active"]["scene"], "ExperimentMenu");
    ASSERT_EQ(dump["persistent"].size(), 1u) << "the menu's copy of the account store removed itself";
    EXPECT_EQ(dump["persistent"][0]["name"], "AccountStore");

    auto progress = Admin({"list-progress", kEmail});
    ASSERT_EQ(progress.exitCode, 0) << progress.output;
    EXPECT_TRUE(progress.Has(R"("ChildId":")" + chosen + R"(","ParentId")")) << progress.output;
    EXPECT_TRUE(progress.Has(R"("ScienceBook":4})")) << progress.output;
    EXPECT_TRUE(progress.Has(R"(\"Safari\":{\"TotalExperiments\":33,\"ExperimentViewedList\":[\"1\"]})"))
        << progress.output;
    EXPECT_TRUE(progress.Has("2 progress documents"));

    // The next run: nobody types anything; the remembered sign-in and child come back.
    const std::string script = Data() + "/again.json";
    WriteFile(script, R"({"format": 1, "actions": [
        {"at": 0, "do": "accounts_sync"},
        {"at": 1.0, "do": "set", "object": "AccountStore", "component": "RecordProgress", "field": "expName", "value": "Safari"},
        {"at": 1.0, "do": "set", "object": "AccountStore", "component": "RecordProgress", "field": "stepNum", "value": "2"},
        {"at": 1.0, "do": "call", "object": "AccountStore", "component": "RecordProgressAssist", "method": "TriggerSave"},
        {"at": 2.45, "do": "accounts_sync", "on": false},
        {"at": 2.45, "do": "set", "object": "AccountStore", "component": "RecordProgress", "field": "stepNum", "value": "3"},
        {"at": 2.45, "do": "call", "object": "AccountStore", "component": "RecordProgressAssist", "method": "TriggerSave"}]})");
    auto again = Play(script);
    ASSERT_EQ(again.exitCode, 0) << again.output;
    EXPECT_FALSE(again.Has("login started"));
    EXPECT_EQ(again.Count("[info] Progress of child " + chosen + " loaded\n"), 2) << again.output;
    EXPECT_TRUE(again.Has("[info] Experiment \"Safari\": 2 of 3 steps, 66%\n"));
    auto after = Admin({"list-progress", kEmail});
    // The last step, completed in the run's last frame, was still in flight when the run ended: its write,
    // and the overall progress that follows it, both finish before the process exits.
    EXPECT_TRUE(after.Has(R"(\"ExperimentViewedList\":[\"1\",\"2\",\"3\"])")) << after.output;
    EXPECT_TRUE(after.Has(R"("ScienceBook":12})")) << after.output;
    EXPECT_TRUE(after.Has("2 progress documents")) << "the stored documents were found again";
}

}  // namespace

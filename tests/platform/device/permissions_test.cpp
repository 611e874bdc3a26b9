// The permission service: synchronous requests, configurable answers, and the script action kind.
#include <gtest/gtest.h>

#include "platform/core/registry.h"
#include "platform/core/script_actions.h"
#include "platform/device/permissions.h"

namespace arbook {
namespace {

class PermissionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Answers, statuses and the list of requests are static. They are cleared before each test
        // and again after it, so nothing leaks into tests of other fixtures in the same program.
        ResetPermissionStatics();
        RegisterPermissionTypes(Registry::Get());
    }
    void TearDown() override { ResetPermissionStatics(); }
};

using Results = std::vector<PermissionResult>;
constexpr auto kGranted = PermissionResult::Granted;
constexpr auto kDenied = PermissionResult::Denied;

TEST_F(PermissionsTest, OneCallAnswersEveryPermissionInOrder) {
    // Only the camera gets an answer. The storage permission has none set and is granted, so the
    // default answer is yes.
    Permissions::SetAnswer(Permissions::kCamera, false);
    const std::vector<std::string> asked = {Permissions::kWriteExternalStorage, Permissions::kCamera};
    EXPECT_EQ(Permissions::Request(asked), (Results{kGranted, kDenied}));
    // Two permissions asked for in one call are recorded as one request, with the names in the
    // order given.
    ASSERT_EQ(Permissions::Requests().size(), 1u);
    EXPECT_EQ(Permissions::Requests()[0], asked);
    EXPECT_EQ(Permissions::Check(Permissions::kWriteExternalStorage), PermissionStatus::Granted);
    // A refusal can be asked again; the user may change their mind.
    EXPECT_EQ(Permissions::Check(Permissions::kCamera), PermissionStatus::ShouldAsk);
    Permissions::SetAnswer(Permissions::kCamera, true);
    EXPECT_EQ(Permissions::Request(Permissions::kCamera), kGranted);
    EXPECT_EQ(Permissions::Check(Permissions::kCamera), PermissionStatus::Granted);
}

TEST_F(PermissionsTest, StatusDecidesBeforeTheAnswer) {
    struct Case {
        PermissionStatus status;
        bool answer;
        PermissionResult result;
        PermissionStatus after;
    };
    // Each row sets the status, then the answer, then requests. A Denied status wins over a "yes"
    // answer and stays Denied, while a refused ShouldAsk stays open for another try. Granted with
    // a "no" answer has no row, because setting that answer already changes the status; it is
    // checked after the loop.
    const Case cases[] = {
        {PermissionStatus::ShouldAsk, true, kGranted, PermissionStatus::Granted},
        {PermissionStatus::ShouldAsk, false, kDenied, PermissionStatus::ShouldAsk},
        {PermissionStatus::Denied, true, kDenied, PermissionStatus::Denied},  // denied for good: not asked
        {PermissionStatus::Granted, true, kGranted, PermissionStatus::Granted},
    };
    for (const Case& c : cases) {
        // All rows use the same name "p", so what the last row left behind has to go first.
        Permissions::Reset();
        Permissions::SetStatus("p", c.status);
        Permissions::SetAnswer("p", c.answer);
        EXPECT_EQ(Permissions::Request("p"), c.result) << static_cast<int>(c.status) << c.answer;
        EXPECT_EQ(Permissions::Check("p"), c.after) << static_cast<int>(c.status) << c.answer;
    }
    // Answering no withdraws a permission already granted.
    Permissions::Reset();
    EXPECT_EQ(Permissions::Request("p"), kGranted);
    Permissions::SetAnswer("p", false);
    // The status changes as soon as the answer is set, before any new request. It goes back to
    // ShouldAsk and not to Denied, so the user can still be asked.
    EXPECT_EQ(Permissions::Check("p"), PermissionStatus::ShouldAsk);
    EXPECT_EQ(Permissions::Request("p"), kDenied);
}

TEST_F(PermissionsTest, ScriptActionSetsTheAnswer) {
    const ScriptActionKind* kind = ScriptActions::Find("permission");
    ASSERT_NE(kind, nullptr);
    std::string error;
    // In turn: no name, no answer, an answer that is not a boolean, and "for_good" together with a
    // yes. "for_good" makes a refusal final, so it has no meaning with a grant.
    for (const char* bad : {R"({"do": "permission", "granted": false})",
                            R"({"do": "permission", "name": "android.permission.CAMERA"})",
                            R"({"do": "permission", "name": "android.permission.CAMERA", "granted": "no"})",
                            R"({"do": "permission", "name": "x", "granted": true, "for_good": true})"})
        EXPECT_FALSE(kind->check(nlohmann::json::parse(bad), error)) << bad;

    auto action = nlohmann::json::parse(R"({"do": "permission", "name": "android.permission.CAMERA", "granted": false})");
    ASSERT_TRUE(kind->check(action, error)) << error;
    ASSERT_TRUE(kind->run(action, error)) << error;
    // An unset permission would be granted, so this refusal proves that the action reached the
    // same name as kCamera.
    EXPECT_EQ(Permissions::Request(Permissions::kCamera), kDenied);

    action["for_good"] = true;
    // The && keeps run from being called on an action that check has refused.
    ASSERT_TRUE(kind->check(action, error) && kind->run(action, error)) << error;
    // With "for_good" the status is Denied right after the action, without another request. A
    // plain refusal would leave ShouldAsk.
    EXPECT_EQ(Permissions::Check(Permissions::kCamera), PermissionStatus::Denied);
}

}  // namespace
}  // namespace arbook

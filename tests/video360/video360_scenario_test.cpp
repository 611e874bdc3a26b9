// A signed-in parent's child on the 360 video page, through `arbook play`: the savanna video chosen, watched
// to its end in the 360 video scene, back on the same page in the AR scene, and the step the page staged
// ("Earth" step "2") is in the store.
#include <gtest/gtest.h>

#include "support/signed_in_parent.h"

using namespace arbook::testing;

namespace {

TEST(Video360Scenario, AVideoWatchedToItsEndIsAStoredStepAndTheChildIsBackOnThePage) {
    SignedInParent parent;
    ASSERT_TRUE(parent.created);
    auto run = parent.Play("video360_portal.json", 20);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_FALSE(run.Has("[error]")) << run.output;
    const std::string& out = run.output;
    EXPECT_EQ(run.Count("[info] Into VR: \"360Video\"\n"), 1) << out;
    EXPECT_EQ(run.Count("[info] Experiment \"Earth\": 1 of 2 steps, 50%\n"), 1) << out;
    EXPECT_EQ(run.Count("[info] Back from VR: \"ARTest\"\n"), 1) << out;
    EXPECT_EQ(run.Count("[info] 360 video page intro\n"), 1) << "the page does not replay its intro";
    EXPECT_EQ(run.Count("[info] Turning on Video360Page\n"), 1) << out;
    EXPECT_LT(out.find("Into VR"), out.find("\"Earth\": 1 of 2"));
    EXPECT_LT(out.find("\"Earth\": 1 of 2"), out.find("Back from VR"));

    auto dump = parent.Dump();
    EXPECT_EQ(dump["active"]["scene"], "ARTest");
    EXPECT_NE(parent.StoredExperimentProgress().find(R"(\"Earth\":{\"TotalExperiments\":50,\"ExperimentViewedList\":[\"2\"]})"),
              std::string::npos)
        << parent.StoredExperimentProgress();
}

}  // namespace

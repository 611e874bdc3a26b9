// A signed-in parent's child through the lab portal, with `arbook play`: the lab scene plays the chosen
// experiment's video to its end, saves the step the portal staged ("Lab" step "1") and leads back to the
// same page of the AR scene.
#include <gtest/gtest.h>

#include "support/signed_in_parent.h"

using namespace arbook::testing;

namespace {

TEST(LabScenario, TheLabVideoWatchedToItsEndIsAStoredStep) {
    SignedInParent parent;
    ASSERT_TRUE(parent.created);
    auto run = parent.Play("lab_portal.json", 18);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_FALSE(run.Has("[error]")) << run.output;
    const std::string& out = run.output;
    EXPECT_EQ(run.Count("[info] Into VR: \"LabVR\"\n"), 1) << out;
    EXPECT_EQ(run.Count("[info] Experiment \"Lab\": 1 of 4 steps, 25%\n"), 1) << out;
    EXPECT_EQ(run.Count("[info] Back from VR: \"ARTest\"\n"), 1) << out;
    EXPECT_EQ(run.Count("[info] Turning on LabPortalPage\n"), 1) << out;
    EXPECT_LT(out.find("\"Lab\": 1 of 4"), out.find("Back from VR"));
    EXPECT_EQ(parent.Dump()["active"]["scene"], "ARTest");
    EXPECT_NE(parent.StoredExperimentProgress().find(R"(\"Lab\":{\"TotalExperiments\":25,\"ExperimentViewedList\":[\"1\"]})"),
              std::string::npos)
        << parent.StoredExperimentProgress();
}

}  // namespace

// A signed-in parent's child on the 360 video page, through `arbook play`: the savanna video chosen, watched
// to its end in the 360 video scene, back on the same page in the AR scene, and the step the page staged
// ("Earth" step "2") is in the store.
#include <gtest/gtest.h>

#include "support/portal_round.h"

using namespace arbook::testing;

namespace {

TEST(Video360Scenario, AVideoWatchedToItsEndIsAStoredStepAndTheChildIsBackOnThePage) {
    CommandResult run;
    ExpectPortalRound({"video360_portal.json", 20, "360Video", "Experiment \"Earth\": 1 of 2 steps, 50%",
                       "Video360Page", R"(\"Earth\":{\"TotalExperiments\":50,\"ExperimentViewedList\":[\"2\"]})"},
                      &run);
    EXPECT_EQ(run.Count("[info] 360 video page intro\n"), 1) << "the page does not replay its intro";
}

}  // namespace

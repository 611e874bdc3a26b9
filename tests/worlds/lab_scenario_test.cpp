// A signed-in parent's child through the lab portal, with `arbook play`: the lab scene plays the chosen
// experiment's video to its end, saves the step the portal staged ("Lab" step "1") and leads back to the
// same page of the AR scene.
#include <gtest/gtest.h>

#include "support/portal_round.h"

using namespace arbook::testing;

namespace {

TEST(LabScenario, TheLabVideoWatchedToItsEndIsAStoredStep) {
    ExpectPortalRound({"lab_portal.json", 18, "LabVR", "Experiment \"Lab\": 1 of 4 steps, 25%", "LabPortalPage",
                       R"(\"Lab\":{\"TotalExperiments\":25,\"ExperimentViewedList\":[\"1\"]})"});
}

}  // namespace

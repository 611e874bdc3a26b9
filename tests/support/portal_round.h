#pragma once
// A signed-in parent's child through a portal page with `arbook play`: into the VR scene, the staged step saved
// while there, back on the same page of the AR scene, and the step in the store.
#include <gtest/gtest.h>

#include <string>

#include "support/signed_in_parent.h"

namespace arbook::testing {

struct PortalRound {
    std::string script;   // content/scripts
    float seconds;        // long enough to be back in the AR scene
    std::string scene;    // the VR scene
    std::string step;     // the progress line, e.g. "Experiment \"Lab\": 1 of 4 steps, 25%"
    std::string page;     // the page turned on again
    std::string stored;   // what the stored "ExperimentProgress" holds afterwards
};

inline void ExpectPortalRound(const PortalRound& p, CommandResult* result = nullptr) {
    SignedInParent parent;
    ASSERT_TRUE(parent.created);
    auto run = parent.Play(p.script, p.seconds);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_FALSE(run.Has("[error]")) << run.output;
    const std::string& out = run.output;
    EXPECT_EQ(run.Count("[info] Into VR: \"" + p.scene + "\"\n"), 1) << out;
    EXPECT_EQ(run.Count("[info] " + p.step + "\n"), 1) << out;
    EXPECT_EQ(run.Count("[info] Back from VR: \"ARTest\"\n"), 1) << out;
    EXPECT_EQ(run.Count("[info] Turning on " + p.page + "\n"), 1) << out;
    EXPECT_LT(out.find("Into VR"), out.find(p.step));
    EXPECT_LT(out.find(p.step), out.find("Back from VR"));
    EXPECT_EQ(parent.Dump()["active"]["scene"], "ARTest");
    EXPECT_NE(parent.StoredExperimentProgress().find(p.stored), std::string::npos) << parent.StoredExperimentProgress();
    if (result) *result = run;
}

}  // namespace arbook::testing

// The way into VR and back, run from the content scenes through `arbook play`: AR page, portal, VR scene,
// back button, the same AR page (whose intro does not play again), in each viewing mode.
#include <gtest/gtest.h>

#include "support/engine_fixture.h"
#include "support/run_arbook.h"

using namespace arbook::testing;
using nlohmann::json;

namespace {

// Plays the content scenes through the command line and checks the log and the dumped scene state.
// Play runs a script from ARTest for a given number of seconds and returns both as a PlayRun; Find
// and Field then pick objects and component values out of the dump. A dump shows only the moment a
// run ends, so a test looks at several moments by playing the same script again for longer. The
// log covers the whole run, which is why counts of messages can show that something happened just
// once.
json Field(const json* object, const std::string& type, const std::string& field) {
    // Lets the result of Find be passed straight in: a missing object gives JSON null, which
    // differs from the values expected here, so the check fails without dereferencing null.
    if (!object) return nullptr;
    // The object is const, and operator[] on const JSON needs the key to exist, so both contains
    // tests must come before the lookup.
    for (const auto& c : (*object)["components"])
        if (c["type"] == type && c.contains("fields") && c["fields"].contains(field)) return c["fields"][field];
    return nullptr;
}

struct PlayRun {
    CommandResult result;
    json state;
    // Searches the dump held in state, so use the pointer only while this PlayRun is alive.
    const json* Find(const std::string& name) const { return FindDumpedObject(state["active"]["objects"], name); }
    std::string Scene() const { return state["active"]["scene"].get<std::string>(); }
};

PlayRun Play(const TempDir& dir, const std::string& script, float seconds, std::vector<std::string> extra = {}) {
    // The name depends only on the seconds: 11 gives state-11.000000.json. Two runs of equal
    // length in one directory share a file, which works because each dump is read into memory
    // before Play returns.
    const std::string dump = (dir.path() / ("state-" + std::to_string(seconds) + ".json")).string();
    std::vector<std::string> args{"play", "--content", ARBOOK_CONTENT_DIR, "--data", dir.path().string(), "--scene",
                                  "ARTest", "--headless", "--dt", "0.02", "--seconds", std::to_string(seconds),
                                  "--script", (std::filesystem::path(ARBOOK_CONTENT_DIR) / "scripts" / script).string(),
                                  "--dump", dump};
    args.insert(args.end(), extra.begin(), extra.end());
    // The command has to finish first, since it writes the dump that the next line reads.
    PlayRun r{RunArbook(args), {}};
    r.state = ReadJsonFile(dump);
    return r;
}

TEST(VrScenario, PortalIntoVrAndBackToTheSamePageWithoutItsIntro) {
    TempDir dir;
    // In the VR scene: the mono camera in full-screen mode, the back button shown and armed.
    PlayRun inVr = Play(dir, "vr_portal.json", 11);
    ASSERT_EQ(inVr.result.exitCode, 0) << inVr.result.output;
    EXPECT_EQ(inVr.Scene(), "VRTest");
    EXPECT_EQ(inVr.Find("MonoCamera")->at("active"), true);
    EXPECT_EQ(inVr.Find("StereoCamera")->at("active"), false);
    EXPECT_EQ(Field(inVr.Find("VrBackButton"), "VrBackButton", "isShowing"), true);
    EXPECT_EQ(inVr.Find("Button")->at("active"), true);

    // The same script from the beginning, now long enough to include the trip back.
    PlayRun r = Play(dir, "vr_portal.json", 15);
    ASSERT_EQ(r.result.exitCode, 0) << r.result.output;
    const std::string& out = r.result.output;
    EXPECT_EQ(r.result.Count("[info] Portal page intro\n"), 1);  // the intro played once, before the trip
    EXPECT_EQ(r.result.Count("[info] Into VR: \"VRTest\"\n"), 1);
    EXPECT_EQ(r.result.Count("[info] VR test scene started\n"), 1);
    EXPECT_EQ(r.result.Count("[info] VR test scene: narration\n"), 1);
    EXPECT_EQ(r.result.Count("[info] Back from VR: \"ARTest\"\n"), 1);
    // Once for each visit to the AR page.
    EXPECT_EQ(r.result.Count("[info] trackable = PortalPage\n"), 2);
    // Back on the page: its experiences turn on at once, the portal is offered again.
    EXPECT_EQ(r.result.Count("[info] Turning on PortalPage\n"), 1);
    EXPECT_LT(out.find("Into VR"), out.find("VR test scene started"));
    // Together with the count of one above, this shows that the message belongs to the return and
    // was not logged on the first visit. The counts also rule out a missing message, for which
    // find would return npos and could still pass as the later one.
    EXPECT_LT(out.find("Back from VR"), out.find("Turning on PortalPage"));
    EXPECT_EQ(r.Scene(), "ARTest");
    EXPECT_EQ(r.Find("Portal")->at("active"), true);
    EXPECT_EQ(r.result.Count("[error]"), 0) << out;
}

TEST(VrScenario, MixedModeCountsDownOnTheWayInAndOnTheWayOut) {
    TempDir dir;
    PlayRun in = Play(dir, "vr_portal_mixed.json", 12);
    ASSERT_EQ(in.result.exitCode, 0) << in.result.output;
    EXPECT_EQ(in.Scene(), "ARTest");  // still counting down in front of the camera view
    EXPECT_EQ(in.Find("VRWarning")->at("active"), true);
    EXPECT_EQ(Field(in.Find("Count1"), "Text", "text"), "5");
    EXPECT_EQ(Field(in.Find("Count2"), "Text", "text"), "5");

    PlayRun vr = Play(dir, "vr_portal_mixed.json", 22);
    ASSERT_EQ(vr.result.exitCode, 0) << vr.result.output;
    EXPECT_EQ(vr.Scene(), "VRTest");
    EXPECT_EQ(vr.Find("StereoCamera")->at("active"), true);  // stereo in the headset
    EXPECT_EQ(vr.Find("MonoCamera")->at("active"), false);
    EXPECT_EQ(vr.Find("VRWarning")->at("active"), true);  // "take the phone out"
    // Counting from 7, a 5 shows between 2 and 3 s into the countdown, so it began at about 19 to
    // 20 s. It ends by about 27 s, and with the 0.5 s fade the AR page is back before the 28 s run
    // stops.
    EXPECT_EQ(Field(vr.Find("Count1"), "Text", "text"), "5");
    EXPECT_EQ(vr.Find("VrBackButton")->at("active"), false);

    PlayRun back = Play(dir, "vr_portal_mixed.json", 28);
    ASSERT_EQ(back.result.exitCode, 0) << back.result.output;
    EXPECT_EQ(back.Scene(), "ARTest");
    EXPECT_EQ(back.result.Count("[info] Portal page intro\n"), 1);
    EXPECT_EQ(back.result.Count("[info] Turning on PortalPage\n"), 1);
    // The page has been loaded afresh, so the warning from the way in is off again.
    EXPECT_EQ(back.Find("VRWarning")->at("active"), false);
    EXPECT_EQ(back.result.Count("[error]"), 0) << back.result.output;
}

TEST(VrScenario, HeadsetModeDrawsTheArViewIntoTheStereoRig) {
    TempDir dir;
    PlayRun r = Play(dir, "vr_portal.json", 0.5f, {"--mode", "headset"});
    ASSERT_EQ(r.result.exitCode, 0) << r.result.output;
    EXPECT_EQ(r.Find("StereoRig")->at("active"), true);
    // The dump writes a texture as a reference to its asset, so the whole JSON object is compared.
    EXPECT_EQ(Field(r.Find("ARCamera"), "Camera", "targetTexture"), json({{"asset", "rendertextures/ARStereo"}}));

    PlayRun full = Play(dir, "vr_portal.json", 0.5f, {"--mode", "fullscreen"});
    EXPECT_EQ(full.Find("StereoRig")->at("active"), false);

    // Calls RunArbook directly, without a dump, as only the exit code and the message matter for a
    // rejected mode.
    auto bad = RunArbook({"play", "--content", ARBOOK_CONTENT_DIR, "--scene", "ARTest", "--headless", "--frames", "1",
                          "--mode", "stereo"});
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_TRUE(bad.Has("--mode must be fullscreen, headset or mixed, not \"stereo\"")) << bad.output;
}

}  // namespace

// `arbook play` and `arbook demo` as a user runs them.
#include <gtest/gtest.h>

#include "platform/video/ffmpeg_clip.h"
#include "support/engine_fixture.h"
#include "support/run_arbook.h"

using namespace arbook::testing;

namespace {

TEST(Play, RunsAContentSceneWithAScriptAndDumpsItsState) {
    TempDir dir;
    std::string script = (dir.path() / "s.json").string();
    WriteFile(script, R"({"format": 1, "actions": [
        {"at": 0.5, "do": "call", "object": "Greeter", "component": "LogMessage", "method": "Say", "arg": "hello"},
        {"at": 1.0, "do": "activate", "object": "Page/Note"},
        {"at": 1.5, "do": "set", "object": "greeter", "component": "LogMessage", "field": "message", "value": "bye"},
        {"at": 1.5, "do": "deactivate", "object": "Page"}]})");
    std::string dump = (dir.path() / "dump.json").string();
    auto r = RunArbook({"play", "--content", ARBOOK_CONTENT_DIR, "--scene", "Demo", "--headless", "--seconds", "2",
                        "--dt", "0.05", "--script", script, "--dump", dump, "--data", dir.path().string()});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(r.Has("[info] Demo scene started\n"));
    EXPECT_TRUE(r.Has("[info] hello\n"));
    EXPECT_TRUE(r.Has("[info] The note was switched on\n"));
    // Lines come in time order: the note after the call at 0.5.
    EXPECT_LT(r.output.find("hello"), r.output.find("The note was switched on"));
    auto state = ReadJsonFile(dump);
    ASSERT_FALSE(state.is_discarded());
    EXPECT_EQ(state["frames"], 40);
    EXPECT_EQ(state["active"]["scene"], "Demo");
    const auto& objects = state["active"]["objects"];
    EXPECT_EQ(objects[0]["components"][0]["fields"]["message"], "bye");
    EXPECT_EQ(objects[1]["name"], "Page");
    EXPECT_EQ(objects[1]["active"], false);
    EXPECT_EQ(objects[1]["children"][0]["active"], true);
}

// For scenario authors: --stamp puts the frame and game time before each line, and --frames N dumps the
// state after exactly N frames (an action due before frame N+1 is not applied).
TEST(Play, StampedLinesAndADumpAfterExactlyTheFramesAsked) {
    TempDir dir;
    std::string script = (dir.path() / "s.json").string();
    WriteFile(script, R"({"format": 1, "actions": [
        {"at": 0.5, "do": "log", "text": "half a second"},
        {"at": 1.0, "do": "log", "text": "one second"},
        {"at": 1.5, "do": "deactivate", "object": "Page"}]})");
    std::string dump = (dir.path() / "dump.json").string();
    auto r = RunArbook({"play", "--content", ARBOOK_CONTENT_DIR, "--scene", "Demo", "--headless", "--frames", "3",
                        "--dt", "0.5", "--stamp", "--script", script, "--dump", dump, "--data", dir.path().string()});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // Before frame 2 runs, one frame and 0.5 s have passed.
    EXPECT_TRUE(r.Has("1 0.500 [info] half a second\n")) << r.output;
    EXPECT_TRUE(r.Has("2 1.000 [info] one second\n")) << r.output;
    EXPECT_TRUE(r.Has("[warning] Script: 1 action(s) after the end of the run were not used")) << r.output;
    auto state = ReadJsonFile(dump);
    ASSERT_FALSE(state.is_discarded());
    EXPECT_EQ(state["frames"], 3);
    EXPECT_EQ(state["active"]["objects"][1]["active"], true) << "the action due at 1.5 s was not applied";
}

TEST(Play, BadInputIsAClearErrorWithExitCodeTwo) {
    TempDir dir;
    struct Case {
        const char* what;
        std::string script;  // empty: no script
        std::vector<std::string> extra;
        const char* expected;
    };
    const Case cases[] = {
        {"unknown scene", "", {"--scene", "Nowhere"}, "unknown scene \"Nowhere\""},
        {"unknown action", R"({"format": 1, "actions": [
{"at": 1, "do": "fly"}]})", {}, "s.json:2: unknown action \"fly\""},
        {"action without time", R"({"format": 1, "actions": [{"do": "log", "text": "x"}]})", {},
         "an action needs \"at\""},
        {"action missing its object", R"({"format": 1, "actions": [{"at": 0, "do": "activate"}]})", {},
         "\"activate\": needs \"object\""},
        {"not json", "{oops", {}, "s.json: line 1: syntax error"},
        {"an include out of its folder", R"({"format": 1, "actions": [{"at": 0, "do": "include", "script": "../s.json"}]})",
         {}, "\"include\" needs \"script\": a plain file name"},
        {"an include of itself", R"({"format": 1, "actions": [{"at": 0, "do": "include", "script": "s.json"}]})", {},
         "\"include\": \"s.json\" includes itself"},
        {"an include of no file", R"({"format": 1, "actions": [{"at": 0, "do": "include", "script": "none.json"}]})", {},
         "\"include\": cannot read"},
        {"bad dt", "", {"--dt", "0"}, "--dt must be in (0, 1] seconds"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"play", "--content", ARBOOK_CONTENT_DIR, "--headless", "--frames", "2",
                                      "--data", dir.path().string()};
        if (!c.script.empty()) {
            std::string path = (dir.path() / "s.json").string();
            WriteFile(path, c.script);
            args.insert(args.end(), {"--script", path});
        }
        bool hasScene = false;
        for (auto& e : c.extra) hasScene |= e == "--scene";
        if (!hasScene) args.insert(args.end(), {"--scene", "Demo"});
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        auto r = RunArbook(args);
        EXPECT_EQ(r.exitCode, 2) << c.what << "\n" << r.output;
        EXPECT_TRUE(r.Has(c.expected)) << c.what << "\n" << r.output;
    }
}

// An included script's actions run later by the include's time, and say which file they came from.
TEST(Play, AnIncludedScriptRunsLaterByTheIncludesTime) {
    TempDir dir;
    WriteFile((dir.path() / "part.json").string(), R"({"format": 1, "actions": [
        {"at": 0, "do": "log", "text": "part begins"},
        {"at": 0.5, "do": "activate", "object": "Ghost"}]})");
    const std::string script = (dir.path() / "s.json").string();
    WriteFile(script, R"({"format": 1, "actions": [
        {"at": 0.5, "do": "log", "text": "before"},
        {"at": 1, "do": "include", "script": "part.json"}]})");
    auto r = RunArbook({"play", "--content", ARBOOK_CONTENT_DIR, "--scene", "Demo", "--headless", "--frames", "4",
                        "--dt", "0.5", "--stamp", "--script", script, "--data", dir.path().string()});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(r.Has("1 0.500 [info] before\n")) << r.output;
    EXPECT_TRUE(r.Has("2 1.000 [info] part begins\n")) << r.output;
    EXPECT_TRUE(r.Has("3 1.500 [error] Script " + (dir.path() / "part.json").string() + ":3: \"activate\" failed"))
        << r.output;
}

TEST(Play, AFailingActionIsLoggedAndTheRunGoesOn) {
    TempDir dir;
    std::string script = (dir.path() / "s.json").string();
    WriteFile(script, R"({"format": 1, "actions": [
        {"at": 0, "do": "activate", "object": "Ghost"},
        {"at": 0.1, "do": "call", "object": "Greeter", "component": "LogMessage", "method": "Shout"},
        {"at": 0.2, "do": "log", "text": "still running"}]})");
    auto r = RunArbook({"play", "--content", ARBOOK_CONTENT_DIR, "--scene", "Demo", "--headless", "--seconds", "1",
                        "--script", script, "--data", dir.path().string()});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(r.Has("\"activate\" failed: no object \"Ghost\"")) << r.output;
    EXPECT_TRUE(r.Has("LogMessage has no method \"Shout\"")) << r.output;
    EXPECT_TRUE(r.Has("[info] still running"));
}

TEST(Demo, RunsHeadlessAndWritesItsState) {
    TempDir dir;
    auto r = RunArbook({"demo", "--content", ARBOOK_CONTENT_DIR, "--out", dir.path().string()});
    if (r.exitCode == 2 && r.Has("no OpenGL ES")) GTEST_SKIP() << "no OpenGL ES through EGL here for the pictures";
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(r.Has("Demo scene started"));
    EXPECT_TRUE(r.Has("[info] Menu scene started"));  // the AR leg ends back at the menu
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "Demo-dump.json"));
    EXPECT_EQ(ReadJsonFile((dir.path() / "ARTest-dump.json").string())["active"]["scene"], "Menu");
    // The portal leg goes into VR and comes back to the AR scene.
    EXPECT_TRUE(r.Has("[info] Back from VR: \"ARTest\""));
    EXPECT_EQ(ReadJsonFile((dir.path() / "VRPortal-dump.json").string())["active"]["scene"], "ARTest");
    // The pictures of the tour and their contact sheet.
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "shots/ARTest/ar-model.png"));
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "shots/Login/login-fields.png"));
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "contact.png"));
    // And the gallery of every scene (scene_gallery_test.cpp looks at its pictures).
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "scenes.png"));
    // The tour's video: every leg, at the recorder's rate of game time.
    arbook::FfmpegClipReader video;
    std::string error;
    ASSERT_TRUE(video.Open(dir.path() / "tour.mp4", error)) << error;
    EXPECT_EQ(video.width(), 960);
    EXPECT_NEAR(video.duration(), 3 + 2.5 + 10 + 15, 0.2);
    EXPECT_TRUE(r.Has("== arbook demo: the tour's video")) << r.output;
}

// --record: the screen as a video, with the scene's video clip decoded for real (the showcase plays one).
TEST(Play, RecordWritesTheScreenAsAVideo) {
    TempDir dir;
    const auto file = dir.path() / "run.mp4";
    auto r = RunArbook({"play", "--content", ARBOOK_CONTENT_DIR, "--scene", "Showcase", "--headless", "--seconds", "1",
                        "--data", dir.path().string(), "--record", file.string()});
    if (r.exitCode == 2 && r.Has("no OpenGL ES")) GTEST_SKIP() << "no OpenGL ES through EGL here for the pictures";
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(r.Has("[info] Recorded 25 frames (1 s) into " + file.string())) << r.output;
    EXPECT_FALSE(r.Has("cannot be played")) << r.output;
    arbook::FfmpegClipReader video;
    std::string error;
    ASSERT_TRUE(video.Open(file, error)) << error;
    arbook::SharedPixels pixels;
    double t = 0;
    int frames = 0;
    while (video.Next(pixels, t, error)) ++frames;
    EXPECT_EQ(frames, 25);
    auto bad = RunArbook({"play", "--content", ARBOOK_CONTENT_DIR, "--scene", "Showcase", "--headless", "--seconds", "1",
                          "--data", dir.path().string(), "--record", (dir.path() / "run.avi").string()});
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_TRUE(bad.Has("a recording is an .mp4 file")) << bad.output;
}

}  // namespace

namespace {

// The showcase scene puts every platform service on stage: sound, video, timeline, animation, animator,
// particles, meshes and materials, UI controls, the tracker's components and a tween path.
TEST(Play, ShowcaseSceneRunsEveryPlatformService) {
    TempDir dir;
    std::string dump = (dir.path() / "dump.json").string();
    auto r = RunArbook({"play", "--content", ARBOOK_CONTENT_DIR, "--scene", "Showcase", "--headless", "--seconds",
                        "3", "--dt", "0.02", "--script", std::string(ARBOOK_CONTENT_DIR) + "/scripts/showcase.json",
                        "--dump", dump, "--data", dir.path().string()});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_FALSE(r.Has("[error]")) << r.output;
    EXPECT_FALSE(r.Has("[warning]")) << r.output;
    // In time order: UI input from the script, timeline events at 0.5 and 1.5 s, animation events, the
    // video's end at 2 s.
    const char* expected[] = {"Showcase scene started", "Button pressed", "Name entered", "Timeline says hello",
                              "Viewing mode chosen", "Animation event: the wave is half done", "Timeline says bye",
                              "Video finished"};
    std::size_t at = 0;
    for (const char* line : expected) {
        auto found = r.output.find(std::string("[info] ") + line, at);
        ASSERT_NE(found, std::string::npos) << line << "\n" << r.output;
        at = found;
    }
    EXPECT_EQ(r.Count("Animation event: the wave is half done"), 2);  // the clip's own play, then the animator's
    auto state = ReadJsonFile(dump);
    const auto& canvas = state["active"]["objects"][10];
    ASSERT_EQ(canvas["name"], "Canvas");
    EXPECT_EQ(canvas["children"][3]["name"], "NameField");
    EXPECT_EQ(canvas["children"][3]["components"][1]["fields"]["text"], "Mia");
    EXPECT_EQ(canvas["children"][4]["components"][1]["fields"]["value"], 2);
}

}  // namespace

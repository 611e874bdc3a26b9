// `arbook play` and `arbook demo` as a user runs them.
#include <gtest/gtest.h>

#include "platform/video/ffmpeg_clip.h"
#include "support/engine_fixture.h"
#include "support/run_arbook.h"

using namespace arbook::testing;

namespace {

// Runs the program from start to end and judges it by what it leaves behind: the exit code, the
// log lines in its output and the JSON dump of the final state. The script covers four kinds of
// action, call, activate, set and deactivate, each with its own trace in one of these.
TEST(Play, RunsAContentSceneWithAScriptAndDumpsItsState) {
    TempDir dir;
    std::string script = (dir.path() / "s.json").string();
    WriteFile(script, R"({"format": 1, "actions": [
        {"at": 0.5, "do": "call", "object": "Greeter", "component": "LogMessage", "method": "Say", "arg": "hello"},
        {"at": 1.0, "do": "activate", "object": "Page/Note"},
        {"at": 1.5, "do": "set", "object": "greeter", "component": "LogMessage", "field": "message", "value": "bye"},
        {"at": 1.5, "do": "deactivate", "object": "Page"}]})");
    std::string dump = (dir.path() / "dump.json").string();
    // Two seconds in steps of 0.05 make the 40 frames checked below. The last actions are due at
    // 1.5 s, so all four are applied before the state is dumped.
    auto r = RunArbook({"play", "--content", ARBOOK_CONTENT_DIR, "--scene", "Demo", "--headless", "--seconds", "2",
                        "--dt", "0.05", "--script", script, "--dump", dump, "--data", dir.path().string()});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(r.Has("[info] Demo scene started\n"));
    EXPECT_TRUE(r.Has("[info] hello\n"));
    EXPECT_TRUE(r.Has("[info] The note was switched on\n"));
    // Lines come in time order: the note after the call at 0.5.
    EXPECT_LT(r.output.find("hello"), r.output.find("The note was switched on"));
    auto state = ReadJsonFile(dump);
    // Stop here when the dump is not valid JSON, as the lookups below would have nothing to read.
    ASSERT_FALSE(state.is_discarded());
    EXPECT_EQ(state["frames"], 40);
    EXPECT_EQ(state["active"]["scene"], "Demo");
    const auto& objects = state["active"]["objects"];
    // The dump is read by position, so these checks depend on the order of the objects in the Demo
    // scene: another root object placed before these two would shift the indices.
    EXPECT_EQ(objects[0]["components"][0]["fields"]["message"], "bye");
    EXPECT_EQ(objects[1]["name"], "Page");
    EXPECT_EQ(objects[1]["active"], false);
    // The dump shows each object's own switch, not whether its parents are on. The note was
    // activated at 1.0 s and stays true although Page, its parent, was deactivated at 1.5 s.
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
    // Three frames of 0.5 s begin at 0, 0.5 and 1.0 s. The deactivation at 1.5 s would belong to a
    // fourth frame, so it must be left over.
    auto r = RunArbook({"play", "--content", ARBOOK_CONTENT_DIR, "--scene", "Demo", "--headless", "--frames", "3",
                        "--dt", "0.5", "--stamp", "--script", script, "--dump", dump, "--data", dir.path().string()});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // Before frame 2 runs, one frame and 0.5 s have passed.
    EXPECT_TRUE(r.Has("1 0.500 [info] half a second\n")) << r.output;
    EXPECT_TRUE(r.Has("2 1.000 [info] one second\n")) << r.output;
    // A leftover action is only a warning and the exit code stays 0; the count is 1 because the
    // two log actions were used.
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
        {"a start with an unknown member", R"({"format": 1, "start": {"scen": "Demo"}, "actions": []})", {},
         "s.json:1: unknown member \"scen\" in \"start\""},
        {"a start's camera out of the content folder", R"({"format": 1, "start": {"camera": "synthetic:../x.json"},
"actions": []})", {}, "s.json:1: \"start\": \"camera\" is synthetic:PATH or a video PATH of the content folder"},
        {"a start's account without a password", R"({"format": 1, "start": {"accounts": [{"parent": "p@example.com"}]},
"actions": []})", {}, "an account needs \"password\""},
        {"a start's dt out of range", R"({"format": 1, "start": {"dt": 2}, "actions": []})", {},
         "\"start\": \"dt\" is in (0, 1] seconds"},
        {"headless and real time", "", {"--realtime"}, "give --headless or --realtime, not both"},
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
    // The fourth frame begins at 1.5 s, just late enough for the last included action; with three
    // frames it would be left over.
    auto r = RunArbook({"play", "--content", ARBOOK_CONTENT_DIR, "--scene", "Demo", "--headless", "--frames", "4",
                        "--dt", "0.5", "--stamp", "--script", script, "--data", dir.path().string()});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(r.Has("1 0.500 [info] before\n")) << r.output;
    EXPECT_TRUE(r.Has("2 1.000 [info] part begins\n")) << r.output;
    // The error must point to part.json and its own line, not to the include line in s.json.
    EXPECT_TRUE(r.Has("3 1.500 [error] Script " + (dir.path() / "part.json").string() + ":3: \"activate\" failed"))
        << r.output;
}

// A script names its own start; what the command line gives wins, and an included script's start is not read.
TEST(Play, AScriptCarriesItsStartAndTheCommandLineWins) {
    TempDir dir;
    WriteFile((dir.path() / "part.json").string(), R"({"format": 1, "start": {"scene": "Nowhere", "seconds": 50},
        "actions": [{"at": 0, "do": "log", "text": "part"}]})");
    const std::string script = (dir.path() / "s.json").string();
    WriteFile(script, R"({"format": 1, "start": {"scene": "Demo", "headless": true, "dt": 0.5, "seconds": 1.5},
        "actions": [{"at": 0, "do": "include", "script": "part.json"}]})");
    const std::string dump = (dir.path() / "dump.json").string();
    auto run = [&](std::vector<std::string> extra) {
        std::vector<std::string> args{"play", "--content", ARBOOK_CONTENT_DIR, "--data", dir.path().string(), "--stamp",
                                      "--script", script, "--dump", dump};
        args.insert(args.end(), extra.begin(), extra.end());
        auto r = RunArbook(args);
        EXPECT_EQ(r.exitCode, 0) << r.output;
        return ReadJsonFile(dump);
    };
    auto own = run({});
    EXPECT_EQ(own["active"]["scene"], "Demo");
    EXPECT_EQ(own["frames"], 3);  // 1.5 s in steps of 0.5 s, headless
    auto given = run({"--dt", "0.25", "--frames", "2", "--scene", "Showcase"});
    EXPECT_EQ(given["active"]["scene"], "Showcase");
    EXPECT_EQ(given["frames"], 2);
    EXPECT_FLOAT_EQ(given["time"].get<float>(), 0.5f);
}

// A script that names accounts gets them in a data folder of its own when none is given, or in a given one
// that has no parent yet; a store in use keeps its own accounts.
TEST(Play, AScriptsAccountsAreMadeOnlyInAFreshStore) {
    TempDir dir;
    const std::string script = (dir.path() / "s.json").string();
    WriteFile(script, R"({"format": 1, "start": {"scene": "Demo", "headless": true, "seconds": 0.1,
        "accounts": [{"parent": "parent@example.com", "password": "demo password 1", "children": ["Mia", "Leo"]}]},
        "actions": []})");
    const std::string data = (dir.path() / "data").string();
    auto play = [&](std::vector<std::string> extra) {
        std::vector<std::string> args{"play", "--content", ARBOOK_CONTENT_DIR, "--script", script};
        args.insert(args.end(), extra.begin(), extra.end());
        auto r = RunArbook(args);
        EXPECT_EQ(r.exitCode, 0) << r.output;
        return r;
    };
    auto alone = play({});
    EXPECT_TRUE(alone.Has("[info] Script: a fresh data folder for its accounts, removed at the end: ")) << alone.output;
    EXPECT_TRUE(alone.Has("[info] Script: parent parent@example.com made with 2 children")) << alone.output;

    auto first = play({"--data", data});
    EXPECT_TRUE(first.Has("[info] Script: parent parent@example.com made with 2 children")) << first.output;
    auto children = RunArbook({"admin", "--data", data, "--content", ARBOOK_CONTENT_DIR, "list-children",
                               "parent@example.com"});
    EXPECT_TRUE(children.Has("\tMia\n") && children.Has("\tLeo\n") && children.Has("2 children")) << children.output;
    // Again in the same folder: it is in use now, nothing is made twice.
    auto again = play({"--data", data});
    EXPECT_FALSE(again.Has("made with")) << again.output;
    EXPECT_FALSE(again.Has("[warning] Script:")) << again.output;
    // Another parent's store is never given the script's parent and its known password.
    WriteFile(script, R"({"format": 1, "start": {"scene": "Demo", "headless": true, "seconds": 0.1,
        "accounts": [{"parent": "other@example.com", "password": "demo password 1"}]}, "actions": []})");
    auto other = play({"--data", data});
    EXPECT_TRUE(other.Has("[warning] Script: the data folder's store has parents already, so the script's parent "
                          "other@example.com was not made there")) << other.output;
    auto parents = RunArbook({"admin", "--data", data, "--content", ARBOOK_CONTENT_DIR, "list-parents"});
    EXPECT_TRUE(parents.Has("1 parent\n")) << parents.output;
}

// Unlike the bad scripts above, these actions are well formed and fail only when they run, because
// the scene lacks the object or the component lacks the method. That is logged, and the exit code
// stays 0.
TEST(Play, AFailingActionIsLoggedAndTheRunGoesOn) {
    TempDir dir;
    std::string script = (dir.path() / "s.json").string();
    // The log action comes after both failures, so its line shows that neither of them stopped the
    // script.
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
    // Decoding the file and counting its pictures checks the video itself; the log line above only
    // says what the recorder believes it wrote.
    arbook::SharedPixels pixels;
    double t = 0;
    int frames = 0;
    while (video.Next(pixels, t, error)) ++frames;
    EXPECT_EQ(frames, 25);
    // The same run with another file extension must be refused. The message tells this exit code 2
    // from the one for a missing OpenGL ES.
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
    // The 3 s, 150 frames of 0.02 s, leave room for the latest expected event, the end of the
    // video at 2 s.
    auto r = RunArbook({"play", "--content", ARBOOK_CONTENT_DIR, "--scene", "Showcase", "--headless", "--seconds",
                        "3", "--dt", "0.02", "--script", std::string(ARBOOK_CONTENT_DIR) + "/scripts/showcase.json",
                        "--dump", dump, "--data", dir.path().string()});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_FALSE(r.Has("[error]")) << r.output;
    // This also keeps the script within the run: an action due after 3 s would be reported as
    // unused, which is a warning.
    EXPECT_FALSE(r.Has("[warning]")) << r.output;
    // In time order: UI input from the script, timeline events at 0.5 and 1.5 s, animation events, the
    // video's end at 2 s.
    const char* expected[] = {"Showcase scene started", "Button pressed", "Name entered", "Timeline says hello",
                              "Viewing mode chosen", "Animation event: the wave is half done", "Timeline says bye",
                              "Video finished"};
    // Each search starts where the last line was found, so a line that appears only earlier is not
    // accepted, while other output in between is. The position is the start of the match, not its
    // end: a text listed twice would match the same line again, which is why the repeated
    // animation event is counted separately below.
    std::size_t at = 0;
    for (const char* line : expected) {
        auto found = r.output.find(std::string("[info] ") + line, at);
        // Must stop the test, since a failed search gives no position from which to look for the
        // next line.
        ASSERT_NE(found, std::string::npos) << line << "\n" << r.output;
        at = found;
    }
    EXPECT_EQ(r.Count("Animation event: the wave is half done"), 2);  // the clip's own play, then the animator's
    auto state = ReadJsonFile(dump);
    const auto& canvas = state["active"]["objects"][10];
    // Confirms that index 10 is still the canvas before its children are read by position; an
    // object added to the scene then fails here, by name, and not in a puzzling lookup further
    // down.
    ASSERT_EQ(canvas["name"], "Canvas");
    EXPECT_EQ(canvas["children"][3]["name"], "NameField");
    EXPECT_EQ(canvas["children"][3]["components"][1]["fields"]["text"], "Mia");
    EXPECT_EQ(canvas["children"][4]["components"][1]["fields"]["value"], 2);
}

// The state of a component of a dumped object found by name: its "state" member (null when none).
nlohmann::json DumpedState(const nlohmann::json& dump, const std::string& object, const std::string& type) {
    const nlohmann::json* o = FindDumpedObject(dump["active"]["objects"], object);
    if (!o) return nullptr;
    for (const auto& c : (*o)["components"])
        if (c["type"] == type) return c.value("state", nlohmann::json());
    return nullptr;
}

// The dump says what plays and what is shown: the toolkit's sounds (a fade under way too), a particle system
// with its live particles, an AudioSource with its clip and volume, what pictures materials and images show.
TEST(Play, TheDumpShowsSoundsParticlesAndPictures) {
    TempDir dir;
    const std::string back = (dir.path() / "back.json").string();
    WriteFile(back, R"({"format": 1, "actions": [
        {"at": 4.0, "do": "call", "object": "cave", "component": "CaveVRExperience", "method": "GoBack"}]})");
    auto play = [&](const std::string& scene, float seconds, std::vector<std::string> extra) {
        const std::string dump = (dir.path() / (scene + ".json")).string();
        std::vector<std::string> args{"play", "--content", ARBOOK_CONTENT_DIR, "--data", dir.path().string(),
                                      "--scene", scene, "--headless", "--dt", "0.02", "--seconds",
                                      std::to_string(seconds), "--dump", dump};
        args.insert(args.end(), extra.begin(), extra.end());
        auto r = RunArbook(args);
        EXPECT_EQ(r.exitCode, 0) << r.output;
        return ReadJsonFile(dump);
    };

    // The cave a fifth of a second after the back action: its music fades, its drips fall.
    auto cave = play("CaveVR", 4.2f, {"--script", back});
    const nlohmann::json* music = nullptr;
    for (const auto& s : cave["sounds"])
        if (s["item"] == "CaveMusic") music = &s;
    ASSERT_TRUE(music) << cave["sounds"];
    EXPECT_EQ((*music)["fading"], true);
    EXPECT_EQ((*music)["loop"], true);
    EXPECT_GT((*music)["gain"].get<float>(), 0.0f);
    EXPECT_LT((*music)["gain"].get<float>(), 0.6f);  // the item's volume, turned down by the fade
    const auto drip = DumpedState(cave, "Drip", "ParticleSystem");
    EXPECT_EQ(drip["playing"], true) << drip;
    EXPECT_GT(drip["particles"].get<int>(), 0) << drip;

    auto room = play("VRVideoRoom", 2, {});
    const auto source = DumpedState(room, "VideoRoom", "AudioSource");
    EXPECT_EQ(source["playing"], true) << source;
    EXPECT_EQ(source["clip"], "audio/menuMusic");
    EXPECT_FLOAT_EQ(source["volume"].get<float>(), 1.0f);
    EXPECT_EQ(DumpedState(room, "Welcome", "RawImage")["shows"]["external"], "VideoPlayer");

    auto ar = play("ARTest", 0.5f, {"--mode", "headset"});
    EXPECT_EQ(DumpedState(ar, "LeftEye", "RawImage")["shows"],
              (nlohmann::json{{"renderTexture", "rendertextures/ARStereo"}, {"size", {960, 540}}}));
    const auto print = DumpedState(ar, "Print", "MeshRenderer");
    ASSERT_EQ(print["materials"].size(), 1u) << print;
    EXPECT_EQ(print["materials"][0]["material"], "materials/Page1Print");
    EXPECT_EQ(print["materials"][0]["textures"]["_MainTex"]["asset"], "images/Page1");
}

}  // namespace

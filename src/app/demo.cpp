/*
 * Runs the whole tour in one process and leaves its results in the output folder. It first creates
 * a parent account in an emptied store, then plays each leg headless through RunPlay while a
 * single screen recording runs across them all. The legs share that store, which is how the login
 * leg finds its parent, but the engine and statics are reset between them. Afterwards the pictures
 * gathered from the legs become a contact sheet, followed by the gallery of scenes. The first
 * failing step ends the tour with its non-zero code.
 */
#include "app/demo.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <vector>

#include <iostream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/admin.h"
#include "app/contact_sheet.h"
#include "app/play.h"
#include "app/registration.h"
#include "app/scene_gallery.h"
#include "platform/core/engine.h"
#include "platform/core/json_lines.h"
#include "platform/video/screen_recorder.h"

namespace arbook::app {
namespace {

// `script` is a file name inside the content's scripts folder. `seconds` is game time and `dt` the
// length of one frame: the first leg's 3 s at 1/50 s come to 150 frames.
struct Leg {
    const char* title;
    const char* scene;
    const char* script;
    float seconds;
    float dt;
    // Needed when two legs play the same scene: without a name of its own, the second ARTest leg
    // would overwrite the first one's dump and clear its pictures.
    const char* dump = nullptr;  // the final state's file name; default "<scene>-dump"
};

// The tour, leg by leg; each leg is a headless run of the app on its own scene and script.
const std::vector<Leg> kLegs = {
    {"a small scene that logs what it does", "Demo", "demo.json", 3, 1.0f / 50},
    {"the login screen: a parent signs in, picks a child, and a step is recorded", "Login", "accounts_demo.json",
     2.5f, 1.0f / 30},
    {"the AR scene: a page found, its intro, a dwell click, a page with a choice, back to the menu", "ARTest",
     "demo_ar.json", 10, 1.0f / 50},
    {"a portal page: the vortex, the VR scene, its back button and the same page again without its intro",
     "ARTest", "vr_portal.json", 15, 1.0f / 50, "VRPortal-dump"},
};

// Calls the admin command in-process as if typed in a shell. `input` takes the place of standard
// input, and since it is marked as no terminal, a password is read from it as one line without a
// prompt.
int Admin(const std::vector<std::string>& args, const std::string& input) {
    std::vector<std::string> words{"admin"};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of `words`, so `words` must be complete before this loop
    // and stay unchanged until RunAdmin returns.
    for (auto& w : words) argv.push_back(w.data());
    std::istringstream in(input);
    return RunAdmin(static_cast<int>(argv.size()), argv.data(), AdminIo{in, std::cout, std::cerr, false});
}

// The pictures a leg's script asks for ("shot" actions), with their captions, in script order.
std::vector<SheetEntry> ShotsOf(const std::filesystem::path& script, const std::filesystem::path& folder) {
    std::vector<SheetEntry> out;
    nlohmann::json j;
    std::string error;
    // A script that cannot be read or has no actions gives an empty list and no message.
    if (!ReadJsonFile(script, j, error) || !j.is_object() || !j.contains("actions")) return out;
    for (const auto& a : j["actions"]) {
        if (a.value("do", "") != "shot") continue;
        const std::string name = a.value("name", "");
        // The path is only where the picture is expected, and nothing here checks that it exists;
        // RunDemo does. A shot without a caption is captioned with its name.
        out.push_back({folder / (name + ".png"), a.value("caption", name)});
    }
    return out;
}

// The parent the login leg signs in as: the e-mail and password its script types.
bool DemoParent(const std::filesystem::path& script, std::string& email, std::string& password) {
    // Reading the login from the script keeps the account created beforehand and the one typed on
    // the login screen the same. If a field is typed into more than once, the last text counts.
    nlohmann::json j;
    std::string error;
    if (!ReadJsonFile(script, j, error) || !j.is_object() || !j.contains("actions")) return false;
    for (const auto& a : j["actions"]) {
        if (a.value("do", "") != "type") continue;
        if (a.value("object", "") == "emailField") email = a.value("text", "");
        if (a.value("object", "") == "passwordField") password = a.value("text", "");
    }
    return !email.empty() && !password.empty();
}

// The parent portal's side: an account with two children in the demo's own store.
int SetUpAccounts(const std::string& content, const std::string& data) {
    std::string email, password;
    if (!DemoParent(std::filesystem::path(content) / "scripts" / "accounts_demo.json", email, password)) {
        std::fprintf(stderr, "arbook demo: the login script names no parent to create\n");
        return 2;
    }
    std::printf("\n== arbook demo: the parent portal creates %s with two children\n", email.c_str());
    std::fflush(stdout);
    std::vector<std::string> where{"--data", data, "--content", content};
    // Puts the store and content options ahead of the subcommand, giving for example `--data D
    // --content C add-child EMAIL Mia`.
    auto with = [&](std::vector<std::string> args) {
        args.insert(args.begin(), where.begin(), where.end());
        return args;
    };
    // The parent comes first because the children are added under its e-mail. The line break ends
    // the one line the password is read as.
    if (int rc = Admin(with({"create-parent", email}), password + "\n"); rc != 0) return rc;
    for (const char* child : {"Mia", "Leo"})
        if (int rc = Admin(with({"add-child", email, child}), ""); rc != 0) return rc;
    return 0;
}

// Every scene after its opening: OUT/scenes.png, its pictures and index in OUT/scenes/.
int Gallery(const std::string& content, const std::string& out) {
    const auto sheet = std::filesystem::path(out) / "scenes.png";
    std::string error;
    if (!WriteSceneGallery(content, std::filesystem::path(out) / "scenes", sheet, error)) {
        std::fprintf(stderr, "arbook demo: no gallery of the scenes: %s\n", error.c_str());
        return 2;
    }
    std::printf("\n== arbook demo: every scene after its opening on %s\n", sheet.string().c_str());
    return 0;
}

}  // namespace

int RunDemo(int argc, char** argv) {
    CLI::App cli{"arbook demo: a scripted headless tour"};
    std::string content = "content";
    std::string out = "demo-out";
    bool scenesOnly = false;
    cli.add_option("--content", content, "content folder");
    cli.add_option("--out", out, "folder for the dumps and the demo's data");
    cli.add_flag("--scenes-only", scenesOnly, "only the gallery of every scene (OUT/scenes.png)");
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return cli.exit(e) == 0 ? 0 : 2;
    }
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    if (scenesOnly) return Gallery(content, out);
    // A fresh store each time: the tour creates its own parent.
    const std::string data = (std::filesystem::path(out) / "data").string();
    // On a first run the folder is not there yet, which remove_all does not count as an error.
    // Left in place, an earlier run's store would already hold this parent.
    std::filesystem::remove_all(data, ec);
    if (int rc = SetUpAccounts(content, data); rc != 0) return rc;
    // One video of the whole tour, leg after leg.
    const auto video = std::filesystem::path(out) / "tour.mp4";
    std::string recordError;
    // Started only after the accounts are set up, so each later way out of the leg loop has a
    // recording to stop.
    if (!ScreenRecorder::Start(video, recordError)) {
        std::fprintf(stderr, "arbook demo: no video: %s\n", recordError.c_str());
        return 2;
    }
    int leg = 0;
    std::vector<SheetEntry> sheet;
    for (const Leg& l : kLegs) {
        ++leg;
        std::printf("\n== arbook demo %d/%zu: %s\n", leg, kLegs.size(), l.title);
        std::fflush(stdout);
        PlayOptions o;
        o.content = content;
        o.data = data;
        o.scene = l.scene;
        o.headless = true;
        o.seconds = l.seconds;
        o.dt = l.dt;
        // Play sets this flag from the command line; options filled in by hand have to set it
        // themselves.
        o.dtGiven = true;
        o.script = (std::filesystem::path(content) / "scripts" / l.script).string();
        o.dump = (std::filesystem::path(out) / ((l.dump ? std::string(l.dump) : std::string(l.scene) + "-dump") + ".json")).string();
        // The pictures' folder is the dump's name without its ending: "VRPortal-dump" is cut at
        // position 8 and gives "VRPortal". Without a dump name it is the scene's name.
        const std::string legName = l.dump ? std::string(l.dump).substr(0, std::string(l.dump).rfind("-dump")) : l.scene;
        const auto shots = std::filesystem::path(out) / "shots" / legName;
        // Pictures left by an earlier run would otherwise pass the check below as taken in this
        // one.
        std::filesystem::remove_all(shots, ec);
        o.shots = shots.string();
        int rc = RunPlay(o);
        // Each leg starts from a fresh app, as if launched anew.
        Engine::Reset();
        // The reset comes before the check of `rc`, so a failed leg is cleaned up as well.
        ResetAllStatics();
        if (rc != 0) {
            // The recording is closed on this path too, but the leg's own code is returned,
            // whatever Stop reports.
            ScreenRecorder::Stop(recordError);
            return rc;
        }
        std::printf("== final state in %s, pictures in %s\n", o.dump.c_str(), o.shots.c_str());
        for (auto& e : ShotsOf(o.script, shots)) {
            // WriteContactSheet fails on a picture it cannot read, so a missing one is named here
            // and left out, and the tour goes on.
            if (std::filesystem::exists(e.picture, ec)) sheet.push_back(std::move(e));
            else std::printf("== picture %s was not taken\n", e.picture.string().c_str());
        }
        // Shows what the leg just stored. DemoParent's result needs no check, as SetUpAccounts has
        // already read the same script successfully, and the listing's code does not end the tour.
        if (std::string(l.scene) == "Login") {
            std::string email, password;
            DemoParent(std::filesystem::path(content) / "scripts" / "accounts_demo.json", email, password);
            std::printf("\n== arbook demo: the progress stored for %s\n", email.c_str());
            std::fflush(stdout);
            Admin({"--data", data, "--content", content, "list-progress", email}, "");
        }
    }
    const int recorded = ScreenRecorder::framesWritten();
    if (!ScreenRecorder::Stop(recordError)) {
        std::fprintf(stderr, "arbook demo: the video is not complete: %s\n", recordError.c_str());
        return 2;
    }
    std::printf("\n== arbook demo: the tour's video %s (%d frames, %d fps)\n", video.string().c_str(), recorded,
                ScreenRecorder::kFps);
    const auto contact = std::filesystem::path(out) / "contact.png";
    std::string error;
    if (!WriteContactSheet(sheet, contact, error)) {
        std::fprintf(stderr, "arbook demo: no contact sheet: %s\n", error.c_str());
        return 2;
    }
    std::printf("\n== arbook demo: %zu pictures on the contact sheet %s\n", sheet.size(), contact.string().c_str());
    if (int rc = Gallery(content, out); rc != 0) return rc;
    std::printf("\narbook demo: done\n");
    return 0;
}

}  // namespace arbook::app

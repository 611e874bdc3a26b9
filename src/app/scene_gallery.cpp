/*
 * Plays each scene of the content folder briefly in this one process, then keeps its last picture
 * and notes which button labels were on the screen. Each pass sets up a PlayOptions, calls
 * RunPlay, reads the engine's final state, and only then resets the engine and the statics for the
 * next scene. The pictures and notes build up in two lists, which become the contact sheet and
 * index.json after the last scene. The first scene that fails ends the whole gallery.
 */
#include "app/scene_gallery.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/contact_sheet.h"
#include "app/play.h"
#include "app/registration.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/screen.h"
#include "platform/core/transform.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_draw.h"

namespace arbook::app {
namespace {

// A few seconds of each scene in coarse steps: enough for its opening, quick on a small machine.
constexpr float kOpeningSeconds = 2;
// A two-second opening is about ten steps of this length.
constexpr float kOpeningDt = 0.2f;

// Scenes whose opening is shorter: the splash is covered again from 2 s on.
const std::map<std::string, float> kShortOpening = {{"Splash", 1.5f}};

// Scenes whose own scenario starts in them and shows them within the opening.
const std::map<std::string, std::string> kOwnScenario = {
    {"Demo", "demo.json"}, {"PhotoBooth", "photo_booth.json"}, {"Showcase", "showcase.json"}};

// Every other scene: the phone held upright, as a child holds it, so a world shows what lies ahead.
constexpr const char* kUpright = R"({"format": 1, "actions": [{"at": 0, "do": "gyro", "attitude": [-90, 0, 180]}]})";

// The nearest active canvas, from the object itself upwards, decides; disabled ones are passed
// over. A button in a world-space canvas is thus left out even if a screen canvas lies further up,
// and one with no active canvas is left out too.
bool OnScreenCanvas(const GameObject& go) {
    for (Transform* t = go.transform(); t; t = t->parent())
        if (auto c = t->gameObject()->GetComponent<Canvas>(); c && c->isActiveAndEnabled())
            return c->renderMode != RenderMode::WorldSpace;
    return false;
}

// The labels of the buttons on the screen now: their text and the label's rectangle in screen pixels.
nlohmann::json ButtonLabels() {
    nlohmann::json out = nlohmann::json::array();
    const float sw = static_cast<float>(Screen::width()), sh = static_cast<float>(Screen::height());
    for (const auto& button : Engine::Get().FindObjectsOfType<Button>()) {
        GameObject* go = button->gameObject();
        // A label is listed only if it could be seen: the button active and enabled on a screen
        // canvas, its text enabled, not empty and not fully transparent.
        if (!go || !go->activeInHierarchy() || !button->isActiveAndEnabled() || !OnScreenCanvas(*go)) continue;
        auto label = go->GetComponentInChildren<Text>();
        if (!label || !label->isActiveAndEnabled() || label->text.empty() || label->color.a <= 0) continue;
        auto rect = label->gameObject()->GetComponent<RectTransform>();
        if (!rect) continue;
        const Rect r = ScreenRectOf(*rect);
        // Clips the label to the screen. One at x = -20 with width 100 gives x0 = 0 and x1 = 80,
        // so it is listed as 80 wide; one wholly outside gives a negative size and is skipped
        // below.
        const float x0 = std::max(0.0f, r.x), y0 = std::max(0.0f, r.y);
        const float x1 = std::min(sw, r.x + r.width), y1 = std::min(sh, r.y + r.height);
        if (x1 - x0 < 1 || y1 - y0 < 1) continue;  // off the screen
        out.push_back({{"button", go->Path()}, {"text", label->text}, {"rect", {x0, y0, x1 - x0, y1 - y0}}});
    }
    return out;
}

}  // namespace

bool WriteSceneGallery(const std::string& content, const std::filesystem::path& folder,
                       const std::filesystem::path& sheet, std::string& error) {
    std::error_code ec;
    // Everything already in the folder is deleted, so it must be one kept for the gallery alone.
    // This also keeps pictures of scenes that no longer exist from staying behind.
    std::filesystem::remove_all(folder, ec);
    std::filesystem::create_directories(folder, ec);
    const auto upright = folder / "upright.json";
    std::ofstream(upright) << kUpright << "\n";
    std::vector<std::string> scenes;
    // With an error code, a missing "scenes" folder gives an empty listing instead of an
    // exception, and the check below reports it.
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(content) / "scenes", ec))
        if (e.path().extension() == ".json") scenes.push_back(e.path().stem().string());
    // Directory order is unspecified; sorting keeps the index and the sheet in the same order from
    // run to run.
    std::sort(scenes.begin(), scenes.end());
    if (scenes.empty()) {
        error = "no scenes in " + (std::filesystem::path(content) / "scenes").string();
        return false;
    }
    nlohmann::json index = nlohmann::json::array();
    std::vector<SheetEntry> entries;
    for (const std::string& scene : scenes) {
        std::printf("\n== arbook demo: the scene %s\n", scene.c_str());
        std::fflush(stdout);
        const auto shots = folder / "shots" / scene;
        PlayOptions o;
        o.content = content;
        // The scenes share this data folder. It lies inside the folder emptied above, so nothing
        // from an earlier gallery is in it.
        o.data = (folder / "data").string();
        o.scene = scene;
        o.headless = true;
        o.quiet = true;
        const auto shorter = kShortOpening.find(scene);
        o.seconds = shorter != kShortOpening.end() ? shorter->second : kOpeningSeconds;
        o.dt = kOpeningDt;
        const auto own = kOwnScenario.find(scene);
        o.script = own != kOwnScenario.end() ? (std::filesystem::path(content) / "scripts" / own->second).string()
                                             : upright.string();
        o.shots = shots.string();
        const int rc = RunPlay(o);
        // The active scene and the labels are read from the live engine, so this has to come
        // before Engine::Reset.
        nlohmann::json entry{{"scene", scene}, {"active", Engine::Get().ActiveScene().name}, {"labels", ButtonLabels()}};
        Engine::Reset();
        ResetAllStatics();
        // Checked after the resets, so a failed scene also leaves the engine and the statics reset
        // for the caller.
        if (rc != 0) {
            error = "the scene " + scene + " did not run (exit code " + std::to_string(rc) + ")";
            return false;
        }
        const auto picture = folder / (scene + ".png");
        // A run that left no last.png shows up here as a copy error.
        std::filesystem::copy_file(shots / "last.png", picture, std::filesystem::copy_options::overwrite_existing, ec);
        if (ec) {
            error = "the scene " + scene + " left no picture: " + ec.message();
            return false;
        }
        entry["picture"] = picture.filename().string();
        // Copied out before entry is moved into the index below. A scene A that led on to B is
        // captioned "A -> B".
        const std::string active = entry["active"];
        entries.push_back({picture, active == scene ? scene : scene + " -> " + active});
        index.push_back(std::move(entry));
    }
    // Written before the sheet, so the index is there even when the sheet fails.
    std::ofstream(folder / "index.json") << index.dump(1) << "\n";
    return WriteContactSheet(entries, sheet, error, 320, 6);
}

}  // namespace arbook::app

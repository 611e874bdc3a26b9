// The app in a browser page. The page's address says what to run, as the play command's options do:
//   ?script=scripts/menus.json  run that scenario (docs/play.md); the log and the dump go to the console
//   ?scene=NAME                 start in this scene;  ?mode=headset  the viewing mode;  ?stamp=1  stamped log
//   ?realtime=1                 a script that says headless runs in real time, drawn on the canvas
//   ?shots=1                    draw with WebGL 2 and keep the script's pictures (as --shots) in /shots; the
//                               page's Module.shot(NAME) gives one as PNG bytes once the run has ended
//   ?server=1                   the store is the page's own `arbook serve` (kept in the data folder's cloud
//                               settings for later visits; ?server=0 goes back to the content's store)
// Without a script it runs until the page closes. Each frame is one of the browser's animation frames. The
// content is /content (fetched with the page); the data folder /data is kept in the browser's IndexedDB
// (the page's shell loads and saves it).
#include <emscripten.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "app/play.h"

namespace {

constexpr const char* kDump = "/tmp/dump.json";
constexpr const char* kShots = "/shots";

std::string QueryValue(const char* name) {
    // A pointer fits the int of the wasm32 call.
    char* v = reinterpret_cast<char*>(EM_ASM_INT({
        const value = new URLSearchParams(window.location.search).get(UTF8ToString($0));
        return value === null ? 0 : allocateUTF8(value);
    }, name));
    if (!v) return "";
    std::string out(v);
    std::free(v);
    return out;
}

// The page's origin ("https://host[:port]"), which serves the API beside the page (`arbook serve --web`).
std::string PageOrigin() {
    char* v = reinterpret_cast<char*>(EM_ASM_INT({ return allocateUTF8(window.location.origin); }));
    std::string out(v);
    std::free(v);
    return out;
}

// The data folder's cloud settings, laid over the content's: the store named by ?server.
void ChooseStore(const std::string& server) {
    const std::filesystem::path file = "/data/cloud/settings.json";
    std::error_code ec;
    if (server == "0") {
        std::filesystem::remove(file, ec);
    } else if (server == "1") {
        std::filesystem::create_directories(file.parent_path(), ec);
        std::ofstream(file) << nlohmann::json{{"Store", {{"Backend", "server"}, {"Url", PageOrigin()}}}}.dump(2) << "\n";
    }
}

struct Page {
    arbook::app::PlayOptions options;
    arbook::app::PlayRunPtr run;
};
Page g_page;

void Ended(int rc) {
    std::fflush(stdout);
    if (!g_page.options.dump.empty()) {
        std::ifstream f(kDump);
        std::stringstream text;
        text << f.rdbuf();
        // One console message, so a reader of the console takes the dump whole.
        EM_ASM({ console.log('arbook dump:\n' + UTF8ToString($0)); }, text.str().c_str());
    }
    if (!g_page.options.shots.empty())
        EM_ASM({
            const folder = UTF8ToString($0);
            Module.shot = name => FS.readFile(folder + '/' + name + '.png');
        }, kShots);
    EM_ASM({ console.log('arbook play ended: ' + $0); }, rc);
    EM_ASM({ if (Module.onRunEnded) Module.onRunEnded($0); }, rc);
}

void Frame() {
    if (arbook::app::PlayFrame(*g_page.run)) return;
    emscripten_cancel_main_loop();
    const int rc = arbook::app::FinishPlay(*g_page.run);
    g_page.run.reset();
    Ended(rc);
}

}  // namespace

int main() {
    arbook::app::PlayOptions& o = g_page.options;
    // The content is /content, named from / as the desktop's runs name theirs ("content"): the same log lines.
    if (chdir("/") != 0) return 1;
    o.content = "content";
    o.data = "/data";
    ChooseStore(QueryValue("server"));
    o.script = QueryValue("script");
    if (!o.script.empty() && o.script.front() != '/') o.script = o.content + "/" + o.script;
    o.scene = QueryValue("scene");
    o.mode = QueryValue("mode");
    o.stamp = QueryValue("stamp") == "1";
    o.realtime = QueryValue("realtime") == "1";
    if (QueryValue("shots") == "1") o.shots = kShots;
    // The browser paces the frames; a page without a script runs until it closes.
    o.fps = 0;
    if (o.script.empty()) o.seconds = arbook::app::kMaxPlaySeconds;
    else o.dump = kDump;
    const int rc = arbook::app::StartPlay(o, g_page.run);
    if (rc >= 0) {
        g_page.run.reset();  // a fresh data folder for the script's accounts goes with it
        Ended(rc);
        return rc;
    }
    // The browser's animation frames run the frames from here on; main returns to the page at once.
    emscripten_set_main_loop(Frame, 0, 0);
    return 0;
}

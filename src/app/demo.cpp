#include "app/demo.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "app/play.h"
#include "app/registration.h"
#include "platform/core/engine.h"

namespace arbook::app {
namespace {

struct Leg {
    const char* title;
    const char* scene;
    const char* script;
    float seconds;
};

// The tour, leg by leg; each leg is a headless run of the app on its own scene and script.
const std::vector<Leg> kLegs = {
    {"a small scene that logs what it does", "Demo", "demo.json", 3},
    {"the AR scene: a page found, its intro, a dwell click, a page with a choice, back to the menu", "ARTest",
     "demo_ar.json", 10},
};

}  // namespace

int RunDemo(int argc, char** argv) {
    CLI::App cli{"arbook demo: a scripted headless tour"};
    std::string content = "content";
    std::string out = "demo-out";
    cli.add_option("--content", content, "content folder");
    cli.add_option("--out", out, "folder for the dumps and the demo's data");
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return cli.exit(e) == 0 ? 0 : 2;
    }
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    int leg = 0;
    for (const Leg& l : kLegs) {
        ++leg;
        std::printf("\n== arbook demo %d/%zu: %s\n", leg, kLegs.size(), l.title);
        std::fflush(stdout);
        PlayOptions o;
        o.content = content;
        o.data = (std::filesystem::path(out) / "data").string();
        o.scene = l.scene;
        o.headless = true;
        o.seconds = l.seconds;
        o.dt = 1.0f / 50.0f;
        o.script = (std::filesystem::path(content) / "scripts" / l.script).string();
        o.dump = (std::filesystem::path(out) / (std::string(l.scene) + "-dump.json")).string();
        int rc = RunPlay(o);
        // Each leg starts from a fresh app, as if launched anew.
        Engine::Reset();
        ResetAllStatics();
        if (rc != 0) return rc;
        std::printf("== final state in %s\n", o.dump.c_str());
    }
    std::printf("\narbook demo: done\n");
    return 0;
}

}  // namespace arbook::app

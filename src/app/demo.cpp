#include "app/demo.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>

#include "app/play.h"

namespace arbook::app {

int RunDemo(int argc, char** argv) {
    CLI::App cli{"arbook demo: a scripted headless tour"};
    std::string content = "content";
    std::string out = "demo-out";
    cli.add_option("--content", content, "content folder");
    cli.add_option("--out", out, "folder for the dump, the pictures and the demo's data");
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return cli.exit(e) == 0 ? 0 : 2;
    }
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    PlayOptions o;
    o.content = content;
    o.data = (std::filesystem::path(out) / "data").string();
    o.scene = "Demo";
    o.headless = true;
    o.seconds = 3;
    o.dt = 1.0f / 30.0f;
    o.script = (std::filesystem::path(content) / "scripts" / "demo.json").string();
    o.dump = (std::filesystem::path(out) / "demo-dump.json").string();
    std::printf("arbook demo: scene \"%s\", %.0f s headless, script %s\n", o.scene.c_str(), o.seconds, o.script.c_str());
    int rc = RunPlay(o);
    if (rc == 0) std::printf("arbook demo: done; final state in %s\n", o.dump.c_str());
    return rc;
}

}  // namespace arbook::app

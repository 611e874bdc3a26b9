/*
 * Turns the process's arguments into one command and returns its exit code. The first argument
 * picks the command, and the remaining ones are handed on shifted by one place, so that the
 * command's name sits where a parser expects the program's name. The demo, admin, serve and
 * tracker commands receive their arguments unparsed; play is parsed here into a PlayOptions, which
 * RunPlay then carries out. Usage errors found here give 2, and a request for help gives 0.
 */
#include "app/command.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/admin.h"
#include "app/demo.h"
#include "app/play.h"
#include "app/serve.h"
#include "app/tracker_tool.h"

namespace arbook::app {
namespace {

const char* kUsage =
    "usage: arbook <command> [options]\n"
    "  play    run the app from a content folder (arbook play --help)\n"
    "  demo    the scripted headless tour\n"
    "  admin   manage parent accounts and children in the store (arbook admin --help)\n"
    "  serve   the cloud project as an HTTPS server for the devices (arbook serve --help)\n"
    "  tracker build tracker data from page pictures (arbook tracker build --help)\n";

// Binds each option to a field of `o`, so an option left out keeps the default PlayOptions gives
// it. `o` must outlive the parse, because the parser writes through the references it was given.
int Play(int argc, char** argv) {
    CLI::App cli{"arbook play: run the app from a content folder"};
    PlayOptions o;
    cli.add_option("--content", o.content, "content folder (default: content)");
    cli.add_option("--data", o.data, "data folder (default: $ARBOOK_DATA or ~/.local/share/arbook)");
    cli.add_option("--scene", o.scene, "start in this scene instead of the content's start scene");
    cli.add_option("--mode", o.mode, "viewing mode: fullscreen, headset or mixed (default: fullscreen)");
    cli.add_flag("--headless", o.headless, "fixed steps and the test backends: no window, no sound device, no camera");
    cli.add_flag("--realtime", o.realtime, "run in real time even when the script's start says headless");
    cli.add_option("--frames", o.frames, "number of frames to run");
    cli.add_option("--seconds", o.seconds, "seconds of game time to run (default 10)");
    cli.add_option("--dt", o.dt, "headless: seconds per frame (default 1/60)");
    cli.add_option("--fps", o.fps, "real time: frames per second to pace to (default 60; 0: unpaced)");
    cli.add_option("--script", o.script, "timed input (docs/play.md)");
    cli.add_option("--camera", o.camera,
                   "recognise pages in camera frames: synthetic:SCRIPT, a video FILE or /dev/videoN (docs/tracker.md)");
    cli.add_option("--calibration", o.calibration, "camera.json for a real camera (default: the content's camera.json)");
    cli.add_option("--dump", o.dump, "write the final scene state as JSON");
    cli.add_option("--shots", o.shots, "draw with OpenGL ES and write pictures of the screen into this folder");
    cli.add_option("--record", o.record, "draw with OpenGL ES and record the screen into this .mp4 file");
    cli.add_option("--shot-every", o.shotEvery, "with --shots: a picture every N frames too")->check(CLI::NonNegativeNumber);
    cli.add_flag("--quiet", o.quiet, "do not print the log");
    cli.add_flag("--stamp", o.stamp, "start each log line with the frame number and the game time");
    cli.footer("In a window:\n"
               "  click            a tap: presses the UI button under the mouse (logs: Clicked \"PATH\")\n"
               "  drag             looks around (the phone's gyroscope turns with the mouse)\n"
               "  V                the next viewing mode: full screen, headset, mixed\n"
               "  Escape, Back     back: out of a VR world, else the AR scene's back button\n"
               "  Ctrl+Q           closes the window and ends the run, as the close button does");
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // CLI11 reports a request for help as a ParseError too. exit() prints the help or the
        // error text and returns 0 only for the former; its various error codes are all folded
        // into 2, the code RunCommand uses for bad usage.
        return cli.exit(e) == 0 ? 0 : 2;
    }
    // A value alone cannot tell "left at its default" from "typed with the default's value":
    // `--seconds 10` and no `--seconds` could look the same. These flags keep that difference for
    // RunPlay, and can only be read after the parse.
    o.framesGiven = cli.count("--frames") > 0;
    o.secondsGiven = cli.count("--seconds") > 0;
    o.dtGiven = cli.count("--dt") > 0;
    return RunPlay(o);
}

}  // namespace

int RunCommand(int argc, char** argv) {
    // With no command the usage text is an error message, so it goes to stderr with code 2; asked
    // for below, the same text goes to stdout with code 0.
    if (argc < 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    std::string cmd = argv[1];
    // For `arbook play --dt 0.02`, argc is 4 here; Play gets 3 and an argv that starts at "play".
    if (cmd == "play") return Play(argc - 1, argv + 1);
    if (cmd == "demo") return RunDemo(argc - 1, argv + 1);
    if (cmd == "admin") return RunAdmin(argc - 1, argv + 1);
    if (cmd == "serve") return RunServe(argc - 1, argv + 1);
    if (cmd == "tracker") return RunTracker(argc - 1, argv + 1);
    if (cmd == "--help" || cmd == "-h" || cmd == "help") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    std::fprintf(stderr, "arbook: unknown command \"%s\"\n%s", cmd.c_str(), kUsage);
    return 2;
}

}  // namespace arbook::app

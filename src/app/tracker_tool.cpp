/*
 * Turns the words of the tracker command line into one of two jobs. RunTracker parses them and
 * hands over to Build, which learns a model from each page picture and writes the models into one
 * file, or to Check, which loads such a file into the process-wide tracker and runs pictures or
 * videos through it. Both jobs return the process's exit code.
 */
#include "app/tracker_tool.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/tracker/image_backend.h"
#include "platform/tracker/page_model.h"
#include "platform/tracker/page_pose.h"
#include "platform/tracker/tracker.h"
#include "platform/tracker/tracker_check.h"
#include "platform/tracker/tracker_file.h"

namespace arbook::app {
namespace {

struct PageArg {
    std::string picture, name;
    double width = 0;
};

// PICTURE:NAME:WIDTH_M, split from the right so picture paths may hold colons.
bool ParsePageArg(const std::string& s, PageArg& out, std::string& error) {
    // For "a:b.png:cover:0.21" last is the colon before 0.21 and middle the one before cover, so
    // the picture is "a:b.png". A colon at position 0 ends the search, because last - 1 would wrap
    // round to npos and find the same colon again.
    const auto last = s.rfind(':');
    const auto middle = last == std::string::npos || last == 0 ? std::string::npos : s.rfind(':', last - 1);
    if (middle == std::string::npos || middle == 0) {
        error = "\"" + s + "\" is not PAGE.png:NAME:WIDTH_M";
        return false;
    }
    out.picture = s.substr(0, middle);
    out.name = s.substr(middle + 1, last - middle - 1);
    const std::string width = s.substr(last + 1);
    char* end = nullptr;
    // strtod stops at the first character it cannot use, so end shows whether the whole text was a
    // number: "0.21m" leaves end on the m and is refused below.
    out.width = std::strtod(width.c_str(), &end);
    if (out.name.empty()) {
        error = "\"" + s + "\": the page name is empty";
        return false;
    }
    // strtod also accepts "inf" and "nan", hence the finite test; widths over 10 metres are
    // refused too.
    if (width.empty() || *end != '\0' || !std::isfinite(out.width) || out.width <= 0 || out.width > 10) {
        error = "\"" + s + "\": the width must be in metres, above 0 (e.g. 0.21)";
        return false;
    }
    return true;
}

void Progress(bool terminal, std::size_t done, std::size_t total, const std::string& name) {
    if (!terminal) return;
    constexpr int kBar = 30;
    // Whole steps, rounded down: 1 of 4 pages gives 30 * 1 / 4 = 7 marks. The max keeps a total of
    // 0 from dividing by zero.
    const int filled = static_cast<int>(kBar * done / std::max<std::size_t>(1, total));
    // The carriage return redraws the same line, and the name is padded and cut to 24 characters
    // so that a short name wipes out a longer one before it.
    std::fprintf(stderr, "\r[%s%s] %zu/%zu %-24.24s", std::string(filled, '#').c_str(),
                 std::string(kBar - filled, ' ').c_str(), done, total, name.c_str());
    if (done == total) std::fputc('\n', stderr);
    std::fflush(stderr);
}

// All arguments are checked before the first picture is read, so a typing mistake costs no
// learning time. A page that fails later is only counted, so one run reports every refused page,
// and the file is written only if there was none.
int Build(const std::string& outPath, const std::vector<std::string>& pageArgs) {
    std::vector<PageArg> pages;
    std::set<std::string> names;
    for (const std::string& s : pageArgs) {
        PageArg p;
        std::string error;
        if (!ParsePageArg(s, p, error)) {
            std::fprintf(stderr, "arbook tracker build: %s\n", error.c_str());
            return 2;
        }
        if (!names.insert(p.name).second) {
            std::fprintf(stderr, "arbook tracker build: the page name \"%s\" is given twice\n", p.name.c_str());
            return 2;
        }
        pages.push_back(p);
    }
    const bool terminal = isatty(fileno(stderr));
    std::vector<PageModel> models;
    int refused = 0;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const PageArg& p = pages[i];
        Progress(terminal, i, pages.size(), p.name);
        cv::Mat picture = ReadPicture(p.picture);
        if (picture.empty()) {
            // Ends the progress line first, or the message would be stuck to the bar.
            if (terminal) std::fputc('\n', stderr);
            std::fprintf(stderr, "arbook tracker build: page \"%s\": cannot read the picture \"%s\"\n", p.name.c_str(),
                         p.picture.c_str());
            ++refused;
            continue;
        }
        // The height comes from the picture's proportions: 0.21 m wide and 1000 x 1414 px gives
        // 0.21 * 1414 / 1000 = 0.297 m. The double on the left keeps this from being a
        // whole-number division.
        const cv::Size2f metres(static_cast<float>(p.width), static_cast<float>(p.width * picture.rows / picture.cols));
        PageModel model;
        std::string error;
        if (!BuildPageModel(picture, p.name, metres, model, error)) {
            if (terminal) std::fputc('\n', stderr);
            std::fprintf(stderr, "arbook tracker build: %s\n", error.c_str());
            ++refused;
            continue;
        }
        models.push_back(std::move(model));
    }
    Progress(terminal, pages.size(), pages.size(), "done");
    if (refused > 0) {
        std::fprintf(stderr, "arbook tracker build: %d page(s) refused; nothing written\n", refused);
        return 1;
    }
    std::string error;
    if (!WriteTrackerFile(outPath, models, error)) {
        std::fprintf(stderr, "arbook tracker build: cannot write \"%s\": %s\n", outPath.c_str(), error.c_str());
        return 1;
    }
    std::printf("Tracker data \"%s\" built: %zu page(s)\n", outPath.c_str(), models.size());
    for (const PageModel& m : models)
        std::printf("  %s: %dx%d px, %.3f x %.3f m, %zu features, texture %.2f\n", m.name.c_str(), m.imageSize().width,
                    m.imageSize().height, m.sizeMetres.width, m.sizeMetres.height, m.keypoints.size(), m.textureScore);
    // What could not be learnt well: the page is built, but some views of it may not be recognised.
    for (const PageModel& m : models)
        for (const std::string& w : m.warnings)
            std::fprintf(stderr, "arbook tracker build: warning: page \"%s\": %s\n", m.name.c_str(), w.c_str());
    return 0;
}

int Check(const std::string& pages, const std::vector<std::string>& frames, const std::string& outDir,
          const std::string& calibrationPath) {
    CameraCalibration calibration;
    std::string error;
    if (!calibrationPath.empty() && !LoadCameraCalibration(calibrationPath, calibration, error)) {
        std::fprintf(stderr, "arbook tracker check: %s\n", error.c_str());
        return 2;
    }
    Log::SetEcho(true);  // a page that cannot be learnt says why
    Tracker& tracker = Tracker::Instance();
    auto owned = std::make_unique<ImageTrackerBackend>(/*lockstep=*/true);
    // Taken before the move, which leaves owned empty; CheckFrames needs the backend by its own
    // type while the tracker owns it.
    ImageTrackerBackend& backend = *owned;
    tracker.SetBackend(std::move(owned));
    tracker.AddTrackerData(pages, false);
    tracker.LoadTrackerData();
    if (tracker.Database().targets().empty()) {
        std::fprintf(stderr, "arbook tracker check: no page could be loaded from \"%s\"\n", pages.c_str());
        return 1;
    }
    const int unreadable = CheckFrames(backend, frames, calibration, outDir, [](const FrameCheck& c) {
        if (!c.error.empty()) std::fprintf(stderr, "arbook tracker check: %s\n", c.error.c_str());
        // A frame with an error and no pages is done with its error line and gets no "no page"
        // line; one with both gets the error and its pages.
        if (c.pages.empty() && !c.error.empty()) return;
        if (c.pages.empty()) std::printf("%s: no page\n", c.label.c_str());
        for (const PageSighting& p : c.pages) {
            std::printf("%s: %s", c.label.c_str(), p.name.c_str());
            for (const auto& corner : p.corners) std::printf(" (%.1f, %.1f)", corner.x, corner.y);
            std::printf("\n");
        }
    });
    tracker.SetBackend(nullptr);
    return unreadable > 0 ? 1 : 0;
}

}  // namespace

int RunTracker(int argc, char** argv) {
    CLI::App cli{"arbook tracker: tracker data tools"};
    cli.require_subcommand(1);
    std::string out;
    std::vector<std::string> pageArgs;
    CLI::App* build = cli.add_subcommand("build", "build a tracker data file from page pictures");
    build->add_option("--out", out, "the tracker data file to write")->required();
    build->add_option("pages", pageArgs, "PAGE.png:NAME:WIDTH_M (width of the printed page in metres)")->required();
    std::string pages, checkOut = "tracker-check", calibration;
    std::vector<std::string> frames;
    CLI::App* check = cli.add_subcommand("check", "recognise pages in pictures or videos; print and draw what is found");
    check->add_option("pages", pages, "tracker data file (JSON or built)")->required();
    check->add_option("frames", frames, "pictures or videos to look at")->required();
    check->add_option("--out", checkOut, "folder for the pictures with the found pages outlined (default tracker-check)");
    check->add_option("--calibration", calibration, "camera.json of the camera that took them (default: 60-degree lens)");
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // exit prints the help or the error and gives 0 for a help request; the library's various
        // error codes all become 2.
        return cli.exit(e) == 0 ? 0 : 2;
    }
    if (*check) return Check(pages, frames, checkOut, calibration);
    // Exactly one subcommand is required, so if it was not check it was build.
    return Build(out, pageArgs);
}

}  // namespace arbook::app

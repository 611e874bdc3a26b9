// Draws the content's printed pages: make_pages OUT_DIR [--prints DIR] NAME:SEED[:VARIANT] ...
// writes OUT_DIR/NAME.png for each page (see platform/tracker/page_art.h). With --prints, a page whose picture
// DIR/NAME.png exists (what the page shows in the app) carries it in its middle, on a plain margin, inside the
// busy art that makes the page recognisable. The same seeds and prints give the same files.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/tracker/page_art.h"

namespace {

// The print at 72% of the page's width, its aspect kept, centred.
void PlacePrint(cv::Mat& page, const cv::Mat& print) {
    const int w = page.cols * 72 / 100;
    const int h = std::min(page.rows * 80 / 100, w * print.rows / print.cols);
    const cv::Rect area((page.cols - w) / 2, (page.rows - h) / 2, w, h);
    const int margin = page.cols / 40;
    cv::rectangle(page, cv::Rect(area.x - margin, area.y - margin, w + 2 * margin, h + 2 * margin),
                  cv::Scalar(235, 245, 250), cv::FILLED);
    cv::Mat scaled;
    cv::resize(print, scaled, area.size(), 0, 0, cv::INTER_AREA);
    scaled.copyTo(page(area));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: make_pages OUT_DIR [--prints DIR] NAME:SEED[:VARIANT] ...\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    std::filesystem::create_directories(out);
    std::filesystem::path prints;
    int first = 2;
    if (std::string(argv[2]) == "--prints") {
        if (argc < 5) {
            std::fprintf(stderr, "make_pages: --prints needs a folder and at least one page\n");
            return 2;
        }
        prints = argv[3];
        first = 4;
    }
    for (int i = first; i < argc; ++i) {
        std::string arg = argv[i];
        auto colon = arg.find(':');
        if (colon == std::string::npos || colon == 0) {
            std::fprintf(stderr, "make_pages: \"%s\" is not NAME:SEED\n", arg.c_str());
            return 2;
        }
        arbook::PageArtOptions options;
        std::string rest = arg.substr(colon + 1);
        auto second = rest.find(':');
        if (second != std::string::npos) options.variant = static_cast<std::uint32_t>(std::stoul(rest.substr(second + 1)));
        const auto seed = static_cast<std::uint32_t>(std::stoul(rest.substr(0, second)));
        const std::string name = arg.substr(0, colon);
        cv::Mat page = arbook::DrawPageArt(seed, options);
        if (!prints.empty() && std::filesystem::exists(prints / (name + ".png"))) {
            const cv::Mat print = cv::imread((prints / (name + ".png")).string(), cv::IMREAD_COLOR);
            if (print.empty()) {
                std::fprintf(stderr, "make_pages: cannot read the print of %s\n", name.c_str());
                return 1;
            }
            PlacePrint(page, print);
        }
        const auto path = out / (name + ".png");
        if (!cv::imwrite(path.string(), page, {cv::IMWRITE_PNG_COMPRESSION, 9})) {
            std::fprintf(stderr, "make_pages: cannot write %s\n", path.string().c_str());
            return 1;
        }
        std::printf("%s\n", path.string().c_str());
    }
    return 0;
}

// Draws the content's printed pages: make_pages OUT_DIR NAME:SEED ...
// writes OUT_DIR/NAME.png for each page (see platform/tracker/page_art.h). The same seeds give the same files.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <opencv2/imgcodecs.hpp>

#include "platform/tracker/page_art.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: make_pages OUT_DIR NAME:SEED[:VARIANT] ...\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    std::filesystem::create_directories(out);
    for (int i = 2; i < argc; ++i) {
        std::string spec = argv[i];
        auto colon = spec.find(':');
        if (colon == std::string::npos || colon == 0) {
            std::fprintf(stderr, "make_pages: \"%s\" is not NAME:SEED\n", spec.c_str());
            return 2;
        }
        arbook::PageArtOptions options;
        std::string rest = spec.substr(colon + 1);
        auto second = rest.find(':');
        if (second != std::string::npos) options.variant = static_cast<std::uint32_t>(std::stoul(rest.substr(second + 1)));
        const auto seed = static_cast<std::uint32_t>(std::stoul(rest.substr(0, second)));
        const auto path = out / (spec.substr(0, colon) + ".png");
        if (!cv::imwrite(path.string(), arbook::DrawPageArt(seed, options), {cv::IMWRITE_PNG_COMPRESSION, 9})) {
            std::fprintf(stderr, "make_pages: cannot write %s\n", path.string().c_str());
            return 1;
        }
        std::printf("%s\n", path.string().c_str());
    }
    return 0;
}

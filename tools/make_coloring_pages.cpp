// Draws the content's coloring pages: make_coloring_pages OUT_DIR
// writes OUT_DIR/ColoringHouse.png and ColoringRocket.png (the printed outlines) and ColoringHouseColored.png
// and ColoringRocketColored.png (the same pages colored in, as the synthetic camera films them).
#include <cstdio>
#include <filesystem>
#include <string>

#include <opencv2/imgcodecs.hpp>

#include "coloring_art.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_coloring_pages OUT_DIR\n");
        return 2;
    }
    using arbook::coloring_art::Drawing;
    const std::filesystem::path out = argv[1];
    std::filesystem::create_directories(out);
    struct Page {
        const char* name;
        std::uint32_t seed;
        Drawing drawing;
    };
    for (const Page& page : {Page{"ColoringHouse", 31, Drawing::House}, Page{"ColoringRocket", 37, Drawing::Rocket}})
        for (bool colored : {false, true}) {
            const auto path = out / (std::string(page.name) + (colored ? "Colored" : "") + ".png");
            if (!cv::imwrite(path.string(), arbook::coloring_art::PagePicture(page.seed, page.drawing, colored),
                             {cv::IMWRITE_PNG_COMPRESSION, 9})) {
                std::fprintf(stderr, "make_coloring_pages: cannot write %s\n", path.string().c_str());
                return 1;
            }
            std::printf("%s\n", path.string().c_str());
        }
    return 0;
}

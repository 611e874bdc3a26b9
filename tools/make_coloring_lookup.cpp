// Makes a coloring model's lookup texture (tools/coloring_lookup.h) from the model's texture layout and the
// printed coloring page: make_coloring_lookup MODEL.gltf PAGE.png OUT.png [SIZE]
// The model's texture space is the page's drawing (the square in the page's middle); SIZE (default 256) is
// the lookup's side in texels. Prints, per part of the model, how much of it samples its own printed
// region and how much takes the nearest one.
#include <cstdio>
#include <filesystem>
#include <string>

#include <opencv2/imgcodecs.hpp>

#include "coloring_art.h"
#include "coloring_lookup.h"
#include "platform/render/model.h"

int main(int argc, char** argv) {
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: make_coloring_lookup MODEL.gltf PAGE.png OUT.png [SIZE]\n");
        return 2;
    }
    namespace lookup = arbook::coloring_lookup;
    const int size = argc == 5 ? std::atoi(argv[4]) : 256;
    if (size < 2 || size > 4096) {
        std::fprintf(stderr, "make_coloring_lookup: SIZE must be 2 to 4096 texels, not \"%s\"\n", argv[4]);
        return 2;
    }
    std::string error;
    auto model = arbook::Model::LoadFile(argv[1], error);
    if (!model) {
        std::fprintf(stderr, "make_coloring_lookup: %s\n", error.c_str());
        return 1;
    }
    const cv::Mat page = cv::imread(argv[2], cv::IMREAD_COLOR);
    if (page.empty()) {
        std::fprintf(stderr, "make_coloring_lookup: cannot read the page %s\n", argv[2]);
        return 1;
    }
    const cv::Mat drawing = page(arbook::coloring_art::DrawingRect(page.size()));
    const cv::Mat targets = lookup::DrawingTargets(drawing, size);
    if (targets.empty()) {
        std::fprintf(stderr, "make_coloring_lookup: %s has no printed region wider than the lines\n", argv[2]);
        return 1;
    }
    for (const auto& node : model->nodes)
        for (const auto& part : node.parts) {
            const lookup::Coverage c =
                lookup::Cover(lookup::Triangles(part.mesh->uv(), part.mesh->triangles()), targets);
            std::printf("%s: %d texels, %d%% on its printed region, the rest from the nearest one%s\n",
                        node.name.c_str(), c.texels, c.texels ? 100 * c.printed / c.texels : 0,
                        c.outside ? " (some corners outside the texture, clamped)" : "");
        }
    const std::filesystem::path out = argv[3];
    if (out.has_parent_path()) std::filesystem::create_directories(out.parent_path());
    if (!cv::imwrite(out.string(), lookup::Encode(targets), {cv::IMWRITE_PNG_COMPRESSION, 9})) {
        std::fprintf(stderr, "make_coloring_lookup: cannot write %s\n", out.string().c_str());
        return 1;
    }
    std::printf("%s\n", out.string().c_str());
    return 0;
}

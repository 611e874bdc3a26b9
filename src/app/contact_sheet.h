#pragma once
// One picture of many: the demo's shots side by side, each scaled down and captioned underneath
// (DejaVu Sans through FreeType), written as a PNG.
#include <filesystem>
#include <string>
#include <vector>

namespace arbook::app {

struct SheetEntry {
    std::filesystem::path picture;  // a PNG
    std::string caption;
};

// False with the reason when a picture cannot be read or the sheet cannot be written.
bool WriteContactSheet(const std::vector<SheetEntry>& entries, const std::filesystem::path& out, std::string& error,
                       int thumbWidth = 480, int columns = 3);

}  // namespace arbook::app

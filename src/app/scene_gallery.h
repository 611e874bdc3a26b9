#pragma once
// The gallery of every scene: each scene of the content started alone (through its own scenario where it has one),
// pictured after its opening, on one captioned sheet. Beside the sheet, FOLDER/index.json says per scene the
// picture, the scene shown at the end (a scene may lead on to another) and the labels of the UI buttons on the
// screen with their rectangles, so that a check can look for them in the picture.
#include <filesystem>
#include <string>

namespace arbook::app {

// Pictures and index.json into `folder`, the sheet into `sheet`. False with the reason when a scene does not run
// or the sheet cannot be written.
bool WriteSceneGallery(const std::string& content, const std::filesystem::path& folder,
                       const std::filesystem::path& sheet, std::string& error);

}  // namespace arbook::app

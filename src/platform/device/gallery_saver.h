#pragma once
// Saving photos to the gallery: PNG bytes into an album folder under the pictures folder
// (Paths::Data()/"Pictures" unless set). Every "{0}" in the file name becomes one number, one more than
// the highest already used by that name in the album (1 for the first), so an earlier photo is never
// overwritten; a name without "{0}" that is already taken gets " 2", " 3", ... before its extension.
// Album and file names are single plain names: one that would leave the pictures folder is refused.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace arbook {

struct GallerySaveResult {
    bool ok = false;
    std::filesystem::path path;  // the saved file
    std::string error;
};

class GallerySaver {
public:
    static std::filesystem::path PicturesFolder();
    static void SetPicturesFolder(std::filesystem::path dir);

    // Failures are logged as errors too. The callback, if any, gets the error text ("" on success).
    static GallerySaveResult SaveImageToGallery(const std::vector<std::uint8_t>& bytes, const std::string& album,
                                                const std::string& fileName,
                                                const std::function<void(const std::string& error)>& done = {});
    // A new empty file in the album, named as SaveImageToGallery names one (for a video written into it).
    static GallerySaveResult ReserveFile(const std::string& album, const std::string& fileName);
    static void Reset();
};

}  // namespace arbook

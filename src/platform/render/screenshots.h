#pragma once
// Pictures of what the screen shows, written as PNG files into one folder: every N frames (frame_NNNNNN.png)
// and by name when asked (the `shot` script action: {"do": "shot", "name": "found"} writes found.png).
// A picture is taken after the frame's cameras have drawn. The screen has no transparency: pictures
// are written opaque.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/render/color32.h"

namespace arbook {

class Screenshots {
public:
    // Start writing into `folder` (made if missing); every > 0 also writes every that many frames.
    // False with the reason when the folder cannot be made.
    static bool Start(const std::filesystem::path& folder, int every, std::string& error);
    static void Stop();
    static bool active();
    // The next picture after this frame's drawing is NAME.png. False for a name that is not a plain file name.
    static bool Request(const std::string& name, std::string& error);
    // A plain file name: letters, digits, '-', '_' and '.', not starting with '.', at most 64 characters.
    static bool ValidName(const std::string& name);
    // Pictures written so far (paths), in order.
    static const std::vector<std::filesystem::path>& written();
    // The screen as it is now, into a PNG file (WritePicture); false with the reason.
    static bool WriteScreen(const std::filesystem::path& file, std::string& error, std::string* cause = nullptr);
    // Pixels (rows from the bottom) into a PNG file, under a temporary name renamed once complete, so that
    // a full disk leaves no cut picture; the file is 0644 whatever the umask. False with the reason, and
    // in `cause` the reason alone, the same for every file (for WriteFailures).
    static bool WritePicture(const std::filesystem::path& file, int width, int height, std::vector<Color32> pixels,
                             std::string& error, std::string* cause = nullptr);
    // A picture that could not be written: one error line per cause (WriteFailures).
    static void ReportFailure(const std::string& name, const std::string& error, const std::string& cause);

    // Put the picture step after the cameras' drawing and the `shot` action in (RegisterRenderTypes does).
    static void Install();
};

}  // namespace arbook

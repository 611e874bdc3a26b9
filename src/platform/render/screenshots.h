#pragma once
// Pictures of what the screen shows, written as PNG files into one folder: every N frames (frame_NNNNNN.png)
// and by name when asked (the `shot` script action: {"do": "shot", "name": "found"} writes found.png).
// A picture is taken after the frame's cameras have drawn. The screen has no transparency: pictures
// are written opaque.
#include <filesystem>
#include <string>
#include <vector>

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
    // The screen as it is now, into a PNG file; false with the reason.
    static bool WriteScreen(const std::filesystem::path& file, std::string& error);

    // Put the picture step after the cameras' drawing and the `shot` action in (RegisterRenderTypes does).
    static void Install();
};

}  // namespace arbook

#pragma once
// Where the app finds its content and keeps its data.
#include <filesystem>

namespace arbook {

class Paths {
public:
    // The content folder (scenes, audio catalogue, timelines, tracker data, resources).
    // Default: $ARBOOK_CONTENT, else "content" below the working directory.
    static std::filesystem::path Content();
    static void SetContent(std::filesystem::path dir);
    // The persistent data folder (prefs, the embedded cloud store, captures).
    // Default: $ARBOOK_DATA, else $XDG_DATA_HOME/arbook, else ~/.local/share/arbook. Created on first use.
    static std::filesystem::path Data();
    static void SetData(std::filesystem::path dir);
};

}  // namespace arbook

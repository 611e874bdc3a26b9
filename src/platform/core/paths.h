#pragma once
// Where the app finds its content and keeps its data.
#include <cstddef>
#include <filesystem>
#include <string>

namespace arbook {

class Paths {
public:
    // The content folder (scenes, audio catalogue, timelines, tracker data, resources).
    // Default: $ARBOOK_CONTENT, else "content" below the working directory.
    static std::filesystem::path Content();
    static void SetContent(std::filesystem::path dir);
    // The persistent data folder (prefs, the embedded cloud store, captures).
    // Default: $ARBOOK_DATA, else $XDG_DATA_HOME/arbook, else ~/.local/share/arbook. Made when missing,
    // the owner's alone (0700) whatever the umask; one of ours that others may enter is narrowed to
    // that, with one warning.
    static std::filesystem::path Data();
    static void SetData(std::filesystem::path dir);
};

// Makes `dir` and every missing folder above it, each the owner's alone (0700) whatever the umask.
bool MakeOwnersFolder(const std::filesystem::path& dir, std::error_code& ec);
// Narrows a folder that others may enter to 0700: only one of the owner's own, never a shared one
// such as /tmp (sticky) or another user's. True if it was narrowed.
bool KeepFolderToOwner(const std::filesystem::path& dir);

// A name that can only ever be a file of the folder it is joined to: 1 to 64 letters, digits, '-', '_'
// and '.', not starting with '.' (so no "..", no separator, no hidden file).
bool IsPlainFileName(const std::string& name);

// The whole text of a file; false with "cannot read <file>" when it cannot be read.
bool ReadTextFile(const std::filesystem::path& file, std::string& text, std::string& error);
// The text of an outside input (a script, a camera file): only a regular file (never a device or a pipe,
// which may never end) of at most `maxBytes`. False with "cannot read \"<file>\": <reason>".
bool ReadInputFile(const std::filesystem::path& file, std::size_t maxBytes, std::string& text, std::string& error);
// A file of the content folder by a relative path that must stay inside it; `fullPath` names it for errors.
bool ReadContentFile(const std::string& relativePath, std::string& text, std::string& fullPath, std::string& error);

}  // namespace arbook

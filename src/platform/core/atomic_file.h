#pragma once
// Writing a file so that it is either the old one or the complete new one: a temporary file in the same
// folder is written and flushed, renamed over the old file, and the folder flushed so the rename itself
// survives a power cut. The folder is created when missing.
#include <filesystem>
#include <string>
#include <string_view>

namespace arbook {

struct AtomicWriteOptions {
    // The new file's permissions, whatever the umask.
    unsigned mode = 0600;
    // Flushed to the disk (file and folder) before it counts as written; a picture need not be.
    bool sync = true;
};

// False with the reason (and no temporary left behind) when the file could not be replaced; `cause`, when
// given, gets the reason alone (the system's text, "No space left on device"), the same for every file.
// A folder that refuses to be flushed is only a warning: the new file is in place.
bool WriteFileAtomically(const std::filesystem::path& file, std::string_view data, std::string& error,
                         std::string* warning = nullptr, const AtomicWriteOptions& options = {},
                         std::string* cause = nullptr);

}  // namespace arbook

#pragma once
// Files under the persistent data folder, by relative path ("trackers/Pages.dat"). A path that would
// leave the folder (absolute, "..", a symbolic link leading out) is refused with the reason.
// Writes replace the file whole (a new file renamed over the old), creating folders as needed.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace arbook {

class DataFiles {
public:
    static bool Write(const std::string& relativePath, const std::vector<std::uint8_t>& bytes,
                      std::string* error = nullptr);
    static bool WriteText(const std::string& relativePath, std::string_view text, std::string* error = nullptr);
    static bool ReadAll(const std::string& relativePath, std::vector<std::uint8_t>& bytes, std::string* error = nullptr);
    static bool Exists(const std::string& relativePath);
    static bool DirectoryExists(const std::string& relativePath);
    // With its parents.
    static bool CreateDirectory(const std::string& relativePath, std::string* error = nullptr);
    // The full path of a relative one, when it stays inside the folder.
    static bool Resolve(const std::string& relativePath, std::filesystem::path& out, std::string* error = nullptr);
};


}  // namespace arbook

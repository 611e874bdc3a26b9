#pragma once
// Paths below a folder that outside text (file names from content, scripts or users) cannot leave:
// no absolute paths, no ".." parts, no control characters, and no symbolic link that leads outside.
#include <filesystem>
#include <string>

namespace arbook {

// root / relative, when it stays inside root (symbolic links of existing parts resolved).
// False with the reason otherwise.
bool SafeJoin(const std::filesystem::path& root, const std::string& relative, std::filesystem::path& out,
              std::string& error);
// One file or folder name: not empty, not "." or "..", no separators, no control characters.
bool IsPlainName(const std::string& name, std::string* why = nullptr);

}  // namespace arbook

/*
 * Reads, writes and tests files in the data folder by relative path. Each operation first passes
 * its path through Resolve, which joins it to Paths::Data() or refuses it, and goes on only with
 * the path it got back. Failures come back as false, with the reason in the optional error string
 * where the method takes one.
 */
#include "platform/device/data_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>

#include "platform/core/atomic_file.h"
#include "platform/core/paths.h"
#include "platform/device/safe_path.h"

namespace arbook {

namespace {
// Lets a caller store the reason and return false in one statement; a null error simply drops the
// reason.
bool Fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}
}  // namespace


bool DataFiles::Resolve(const std::string& relativePath, std::filesystem::path& out, std::string* error) {
    std::string why;
    if (!SafeJoin(Paths::Data(), relativePath, out, why)) return Fail(error, why);
    return true;
}

bool DataFiles::Write(const std::string& relativePath, const std::vector<std::uint8_t>& bytes, std::string* error) {
    std::filesystem::path file;
    if (!Resolve(relativePath, file, error)) return false;
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    // Tests ec and not the return value, since create_directories also returns false when the
    // folder already exists.
    if (ec) return Fail(error, "cannot create the folder of \"" + relativePath + "\": " + ec.message());
    // The folders just made may not change where the path leads, but check again: a link could be in the way.
    if (!Resolve(relativePath, file, error)) return false;
    // A path that does not exist yet gives false here, so new files pass on to the write.
    if (std::filesystem::is_directory(file, ec)) return Fail(error, "\"" + relativePath + "\" is a folder");
    std::string why;
    std::string_view data(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (!WriteFileAtomically(file, data, why)) return Fail(error, "cannot write \"" + file.string() + "\": " + why);
    return true;
}

bool DataFiles::WriteText(const std::string& relativePath, std::string_view text, std::string* error) {
    // Copies the text into bytes so that it goes through the same checks and atomic write as
    // binary data.
    return Write(relativePath, std::vector<std::uint8_t>(text.begin(), text.end()), error);
}

bool DataFiles::ReadAll(const std::string& relativePath, std::vector<std::uint8_t>& bytes, std::string* error) {
    std::filesystem::path file;
    if (!Resolve(relativePath, file, error)) return false;
    std::ifstream in(file, std::ios::binary);
    if (!in) return Fail(error, "cannot read \"" + file.string() + "\"");
    // Replaces what bytes held, and an empty file gives an empty vector and true. If the file
    // cannot be opened, bytes is left untouched.
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

bool DataFiles::Exists(const std::string& relativePath) {
    std::filesystem::path file;
    std::error_code ec;
    // A refused path answers false just like a missing file. The overload with ec turns file
    // system errors into false instead of an exception.
    return Resolve(relativePath, file) && std::filesystem::exists(file, ec);
}

bool DataFiles::DirectoryExists(const std::string& relativePath) {
    std::filesystem::path dir;
    std::error_code ec;
    return Resolve(relativePath, dir) && std::filesystem::is_directory(dir, ec);
}

bool DataFiles::CreateDirectory(const std::string& relativePath, std::string* error) {
    std::filesystem::path dir;
    if (!Resolve(relativePath, dir, error)) return false;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) return Fail(error, "cannot create the folder \"" + relativePath + "\": " + ec.message());
    // Resolved once more now that the folders exist, for the same reason as in Write.
    return Resolve(relativePath, dir, error);
}

}  // namespace arbook

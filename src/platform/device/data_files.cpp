#include "platform/device/data_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>

#include "platform/core/paths.h"
#include "platform/device/safe_path.h"

namespace arbook {

namespace {
bool Fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}
}  // namespace

bool WriteFileReplacing(const std::filesystem::path& file, const void* data, std::size_t size, std::string& error) {
    static std::mt19937_64 rng{std::random_device{}()};
    std::string tempName = file.filename().string();
    tempName.insert(0, 1, '.');
    tempName.append(".tmp").append(std::to_string(rng() % 1000000007));
    auto temp = file.parent_path() / tempName;
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "cannot write \"" + file.string() + "\": " + std::strerror(errno);
        return false;
    }
    const char* p = static_cast<const char*>(data);
    std::size_t left = size;
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = "cannot write \"" + file.string() + "\": " + std::strerror(errno);
            ::close(fd);
            ::unlink(temp.c_str());
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        error = "cannot write \"" + file.string() + "\": " + std::strerror(errno);
        ::unlink(temp.c_str());
        return false;
    }
    if (std::rename(temp.c_str(), file.c_str()) != 0) {
        error = "cannot replace \"" + file.string() + "\": " + std::strerror(errno);
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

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
    if (ec) return Fail(error, "cannot create the folder of \"" + relativePath + "\": " + ec.message());
    // The folders just made may not change where the path leads, but check again: a link could be in the way.
    if (!Resolve(relativePath, file, error)) return false;
    if (std::filesystem::is_directory(file, ec)) return Fail(error, "\"" + relativePath + "\" is a folder");
    std::string why;
    if (!WriteFileReplacing(file, bytes.data(), bytes.size(), why)) return Fail(error, why);
    return true;
}

bool DataFiles::WriteText(const std::string& relativePath, std::string_view text, std::string* error) {
    return Write(relativePath, std::vector<std::uint8_t>(text.begin(), text.end()), error);
}

bool DataFiles::ReadAll(const std::string& relativePath, std::vector<std::uint8_t>& bytes, std::string* error) {
    std::filesystem::path file;
    if (!Resolve(relativePath, file, error)) return false;
    std::ifstream in(file, std::ios::binary);
    if (!in) return Fail(error, "cannot read \"" + file.string() + "\"");
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

bool DataFiles::Exists(const std::string& relativePath) {
    std::filesystem::path file;
    std::error_code ec;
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
    return Resolve(relativePath, dir, error);
}

}  // namespace arbook

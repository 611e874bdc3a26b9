#pragma once
// A folder that runs out of room after `bytes`, for the tests of a full disk: a tmpfs of that size
// mounted there when this process may mount one (root); otherwise a limit on each file's size
// (`fileBytes`, by default the same) for the command run under Prefix() (the shell's `ulimit -f`, with
// SIGXFSZ ignored, so that a write past it fails with EFBIG as a write to a full disk fails with ENOSPC).
#include <sys/mount.h>

#include <filesystem>
#include <string>

#include "support/engine_fixture.h"

namespace arbook::testing {

class SmallDisk {
public:
    explicit SmallDisk(std::size_t bytes, std::size_t fileBytes = 0) : fileBytes_(fileBytes ? fileBytes : bytes) {
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
        mounted_ = ::mount("tmpfs", dir_.path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(dir_.path().c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    std::filesystem::path path() const { return dir_.path(); }
    bool mounted() const { return mounted_; }
    // What a shell command is run after, for the file-size limit where no tmpfs could be mounted.
    std::string Prefix() const {
        if (mounted_) return "";
        return "trap '' XFSZ; ulimit -f " + std::to_string(fileBytes_ / 512) + "; ";  // dash counts 512-byte blocks
    }

private:
    TempDir dir_;
    std::size_t fileBytes_;
    bool mounted_ = false;
};

}  // namespace arbook::testing

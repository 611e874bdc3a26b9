#pragma once
// A throwaway virtual X server (Xvfb, 1280 x 800 x 24) for the window tests: started on first use on a display
// number it picks itself (-displayfd: the first free one, taken with its lock file, so parallel tests never
// share one), no TCP, stopped when the process exits. Where it cannot start, SkipReason() says why in one line.
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace arbook::testing {

class XTestServer {
public:
    static XTestServer* Shared() {
        static std::unique_ptr<XTestServer> server = [] {
            auto s = std::unique_ptr<XTestServer>(new XTestServer());
            if (!s->Start()) return std::unique_ptr<XTestServer>();
            return s;
        }();
        return server.get();
    }
    static const std::string& SkipReason() { return Reason(); }
    // ":N", for DISPLAY.
    const std::string& Display() const { return display_; }

    ~XTestServer() {
        // Only the process that started it stops it (a forked child leaving with _exit does not get here).
        if (pid_ > 0 && owner_ == ::getpid()) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }

private:
    static std::string& Reason() {
        static std::string reason;
        return reason;
    }

    bool Start() {
        if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) {
            Reason() = "no Xvfb for a virtual display (Debian package xvfb)";
            return false;
        }
        int fds[2];
        if (::pipe(fds) != 0) {
            Reason() = "no pipe for Xvfb's display number";
            return false;
        }
        owner_ = ::getpid();
        pid_ = ::fork();
        if (pid_ == 0) {
            // A test process that is killed takes its server with it.
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            ::close(fds[0]);
            if (int quiet = ::open("/dev/null", O_WRONLY); quiet >= 0) ::dup2(quiet, 2);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x800x24", "-nolisten", "tcp",
                   "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        ::close(fds[1]);
        // Xvfb writes the number once it listens; the pipe closes without one when it fails.
        std::string number;
        char c = 0;
        while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        ::close(fds[0]);
        if (pid_ < 0 || number.empty()) {
            Reason() = "Xvfb did not start a display";
            if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
            pid_ = -1;
            return false;
        }
        display_ = ":" + number;
        return true;
    }

    pid_t pid_ = -1;
    pid_t owner_ = -1;
    std::string display_;
};

}  // namespace arbook::testing

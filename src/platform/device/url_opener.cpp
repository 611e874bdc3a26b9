/*
 * Checks addresses by their text and hands them to an external program. IsOpenableUrl does no
 * lookup, only scheme and host tests, while Open starts the program and returns without waiting
 * for it to end.
 */
#include "platform/device/url_opener.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <thread>

extern char** environ;

namespace arbook {

bool IsOpenableUrl(const std::string& url, std::string* why) {
    auto fail = [&](const std::string& w) {
        if (why) *why = w;
        return false;
    };
    if (url.empty()) return fail("the address is empty");
    if (url.size() > 2048) return fail("the address is longer than 2048 bytes");
    for (unsigned char c : url)
        if (c < 0x20 || c == 0x7f) return fail("the address holds control characters");
    auto colon = url.find(':');
    if (colon == std::string::npos || colon == 0) return fail("the address has no scheme");
    std::string scheme = url.substr(0, colon);
    // Lowercased so that "HTTPS" matches too. A digit or dot before the colon means it did not end
    // a scheme accepted here.
    for (char& c : scheme) {
        if (!std::isalpha(static_cast<unsigned char>(c))) return fail("the address has no scheme");
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (scheme == "mailto") {
        // "mailto:" alone has 7 characters with the colon at 6, so 7 == 6 + 1 and nothing follows
        // it.
        if (url.size() == colon + 1) return fail("the mail address is empty");
        return true;
    }
    if (scheme != "http" && scheme != "https") return fail("only http, https and mailto addresses are opened");
    if (url.compare(colon, 3, "://") != 0) return fail("the address needs \"//\" after \"" + scheme + ":\"");
    std::string rest = url.substr(colon + 3);
    // The host ends at the first "/", "?" or "#", or at the end of the text.
    std::string host = rest.substr(0, rest.find_first_of("/?#"));
    if (host.empty() || host.find(' ') != std::string::npos) return fail("the address has no host");
    return true;
}

bool SystemUrlOpener::Open(const std::string& url, std::string& error) {
    // Writable copies, because argv takes char* and not const char*.
    std::string program = program_, arg = url;
    char* argv[] = {program.data(), arg.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child reads from /dev/null, so it cannot take input from the host's terminal.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns its error code instead of setting errno. Success means the program
    // started, not that the address was shown.
    if (rc != 0) {
        error = "cannot start " + program_ + ": " + std::strerror(rc);
        return false;
    }
    // Reap the child whenever it ends, without holding up the frame.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

}  // namespace arbook

/*
 * Keeps one count and one set of causes behind a mutex; a cause is logged on its first report
 * since the last Reset.
 */
#include "platform/core/write_failures.h"

#include <mutex>
#include <set>

#include "platform/core/log.h"

namespace arbook {
namespace {

struct State {
    std::mutex mutex;
    std::set<std::string> causes;
    int count = 0;
};

State& S() {
    static State s;
    return s;
}

}  // namespace

void WriteFailures::Report(const std::string& cause, const std::string& line) {
    bool first = false;
    {
        std::lock_guard lock(S().mutex);
        ++S().count;
        first = S().causes.insert(cause).second;
    }
    // An empty line still uses up its cause. Logging waits until the lock is released.
    if (first && !line.empty()) Log::Error(line);
}

int WriteFailures::Count() {
    std::lock_guard lock(S().mutex);
    return S().count;
}

void WriteFailures::Reset() {
    std::lock_guard lock(S().mutex);
    S().causes.clear();
    S().count = 0;
}

}  // namespace arbook

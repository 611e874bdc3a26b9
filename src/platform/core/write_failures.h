#pragma once
// Writes the run could not make: a full disk, a folder gone read-only, a file-size limit. Each cause is
// one error line, however many writes it stops (a full disk would otherwise fill the log with one line
// per step), and every failed write is counted, so that the run's end can say so in its exit code.
#include <string>

namespace arbook {

class WriteFailures {
public:
    // One write that could not be made. `cause` names what failed and why, without what differs from
    // one write to the next (a step, a file name): the first report of a cause logs `line` as an error
    // (none for an empty line: the caller says it its own way). Any thread.
    static void Report(const std::string& cause, const std::string& line);
    // Writes reported since the start (or the last Reset).
    static int Count();
    static void Reset();
};

}  // namespace arbook

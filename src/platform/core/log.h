#pragma once
// The engine log: information, warning and error lines.
// Tests read the exact texts through Log::Entries(); the command prints them to standard output.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace arbook {

// The in-memory log keeps at most this many of the latest entries (the echo to standard output gets
// every one); text that is not UTF-8 is stored and echoed with its bad bytes as "\xNN".
inline constexpr int kLogRingEntries = 20000;

enum class LogLevel { Info, Warning, Error };

struct LogEntry {
    LogLevel level;
    std::string text;
};

class Log {
public:
    static void Info(std::string_view text);
    static void Warning(std::string_view text);
    static void Error(std::string_view text);
    static void Write(LogLevel level, std::string_view text);

    // A copy of the entries since the last Clear() (the latest kLogRingEntries), in order (workers may log meanwhile).
    static std::vector<LogEntry> Entries();
    static void Clear();
    // Count of entries of a level whose text equals (or starts with, if prefix) the given text.
    static int Count(LogLevel level, std::string_view text, bool prefix = false);
    static bool Contains(std::string_view text);

    // Echo every entry to standard output as "[info] text" (the command turns this on).
    static void SetEcho(bool on);
    // Echoed entries start with the frame number and the game time, "12 0.200 [info] text", so a
    // scenario's timing can be read off the log.
    static void SetStamp(bool on);
    static const char* LevelName(LogLevel level);
};

}  // namespace arbook

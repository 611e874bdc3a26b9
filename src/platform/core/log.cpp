/*
 * Keeps the engine's log lines in a bounded in-memory queue and can echo them to standard output.
 * The level helpers all go through Write, which escapes the text, drops the oldest entry when the
 * queue is full, echoes, then stores. Writers and readers take the same mutex, and Entries hands
 * out a copy so that callers can walk it without the lock.
 */
#include "platform/core/log.h"

#include <cstdio>
#include <deque>
#include <mutex>

#include "platform/core/text_escape.h"
#include "platform/core/time.h"

namespace arbook {
namespace {
// A function-local static is built on first use, so logging works even while other files' globals
// are being initialised.
std::mutex& LogMutex() {
    static std::mutex m;
    return m;
}
std::deque<LogEntry>& Store() {
    static std::deque<LogEntry> entries;
    return entries;
}
bool g_echo = false;
bool g_stamp = false;
}  // namespace

const char* Log::LevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "?";
}

void Log::Write(LogLevel level, std::string_view text) {
    std::string line = EscapeBytes(text);
    std::lock_guard lock(LogMutex());
    // The in-memory log is a ring: a long run keeps its last lines; the echo gets every line.
    if (Store().size() >= static_cast<std::size_t>(kLogRingEntries)) Store().pop_front();
    // Echoing under the lock keeps printed lines in the same order as stored ones.
    if (g_echo) {
        if (g_stamp) std::printf("%d %.3f ", Time::frameCount, Time::time);
        std::printf("[%s] %s\n", LevelName(level), line.c_str());
        std::fflush(stdout);
    }
    Store().push_back({level, std::move(line)});
}

void Log::Info(std::string_view text) { Write(LogLevel::Info, text); }
void Log::Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Log::Error(std::string_view text) { Write(LogLevel::Error, text); }

std::vector<LogEntry> Log::Entries() {
    std::lock_guard lock(LogMutex());
    return {Store().begin(), Store().end()};
}

void Log::Clear() {
    std::lock_guard lock(LogMutex());
    Store().clear();
}

int Log::Count(LogLevel level, std::string_view text, bool prefix) {
    std::lock_guard lock(LogMutex());
    int n = 0;
    for (const auto& e : Store()) {
        if (e.level != level) continue;
        // The stored text is the escaped form, so `text` must be given escaped to match.
        if (prefix ? std::string_view(e.text).starts_with(text) : e.text == text) ++n;
    }
    return n;
}

bool Log::Contains(std::string_view text) {
    std::lock_guard lock(LogMutex());
    for (const auto& e : Store())
        if (e.text.find(text) != std::string::npos) return true;
    return false;
}

void Log::SetEcho(bool on) { g_echo = on; }
void Log::SetStamp(bool on) { g_stamp = on; }

}  // namespace arbook

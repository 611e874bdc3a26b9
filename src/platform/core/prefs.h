#pragma once
// Persistent text preferences (e.g. "LastSelectedChild"), kept across runs.
//
// Stored as one JSON object of strings in prefs.json in the data folder (Paths::Data()). The file is
// read on first use. Every change is written through at once, atomically: a reader sees the old file or
// the new one, never a mix, even if the app dies mid-write. A damaged or unreadable file is reported
// once to the log and read as empty; the next change replaces it. If a write fails, the values stay
// in memory for this run, the error is logged, and the next change or Save() tries again.
#include <filesystem>
#include <string>
#include <string_view>

namespace arbook {

class Prefs {
public:
    // The stored text for key, or defaultValue when there is none.
    static std::string GetString(std::string_view key, std::string_view defaultValue = "");
    // Stores value under key and writes the file. Key and value must be valid UTF-8
    // (otherwise nothing is stored and an error is logged).
    static void SetString(std::string_view key, std::string_view value);
    static bool HasKey(std::string_view key);
    // Removes key (writes the file if it was there).
    static void DeleteKey(std::string_view key);
    // Removes every key and writes an empty file.
    static void DeleteAll();
    // Writes the current values now. Changes are already written as they happen; this retries after
    // a failed write. Returns whether the file now holds the current values.
    static bool Save();

    // Forgets the loaded values without writing, as if the app restarted: the next call reads the
    // file again (from the data folder current at that time). For test fixtures.
    static void Reset();

    // The file the preferences live in: Paths::Data() / "prefs.json" (as it was when they were loaded).
    static std::filesystem::path File();
};

}  // namespace arbook

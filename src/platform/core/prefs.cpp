/*
 * Keeps text preferences in one shared in-memory map and mirrors that map to a JSON file. Lookups,
 * changes and saves take the state's mutex and run Load, which reads the file only the first time.
 * A change edits the map and then passes the whole state to Write, which rebuilds the document and
 * replaces the file. The inSync flag carries what Load and Write learned about the disk back to
 * the setters, so they can skip a needless write or force one that is due.
 */
#include "platform/core/prefs.h"
#include "platform/core/json_lines.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <system_error>
#include <vector>

#include "platform/core/atomic_file.h"
#include "platform/core/write_failures.h"
#include "platform/core/log.h"
#include "platform/core/paths.h"

namespace arbook {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

// Guarded by mutex. Load and Write expect the caller to hold it, and std::mutex is not recursive,
// so neither may call a public Prefs method.
struct State {
    std::mutex mutex;
    bool loaded = false;
    fs::path file;
    // The transparent comparator lets find() take a string_view without building a string.
    std::map<std::string, std::string, std::less<>> values;
    // False when the file does not hold exactly `values` (damaged, had ignored entries, or a write failed),
    // so the next change writes even if it changes nothing in memory.
    bool inSync = true;
    // A write failure has been reported and no write has succeeded since; keeps a broken disk from
    // flooding the log with one line per change.
    bool writeFailing = false;
};

State& S() {
    static State s;
    return s;
}

std::string ErrnoText(int err) { return std::error_code(err, std::generic_category()).message(); }

// nlohmann's messages start with "[json.exception.parse_error.101] "; the rest is what a person needs.
// They may quote raw bytes of a damaged file, which must not reach the log as broken text.
std::string JsonMessage(const std::exception& e) {
    std::string m = e.what();
    if (auto p = m.find("] "); m.starts_with("[json.exception.") && p != std::string::npos) m.erase(0, p + 2);
    for (char& c : m)
        if (static_cast<unsigned char>(c) >= 0x80 || static_cast<unsigned char>(c) < 0x20) c = '?';
    return m;
}

// Lets the JSON library judge: dump() throws on invalid UTF-8, and its text is thrown away. A bad
// string let into the map would make every later Write fail in the same way.
bool IsUtf8(std::string_view s) {
    try {
        (void)json(std::string(s)).dump();
        return true;
    } catch (const json::exception&) {
        return false;
    }
}

// Missing is separate from Failed because having no file yet is normal and is not logged.
enum class ReadStatus { Ok, Missing, Failed };

ReadStatus ReadWhole(const fs::path& file, std::string& out, std::string& error) {
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return ReadStatus::Missing;
        error = ErrnoText(errno);
        return ReadStatus::Failed;
    }
    out.clear();
    char buf[8192];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            // A signal interrupted the read before any bytes arrived, so try again.
            if (errno == EINTR) continue;
            // Taken before close(), which may overwrite errno.
            error = ErrnoText(errno);
            ::close(fd);
            return ReadStatus::Failed;
        }
        if (n == 0) break;
        out.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return ReadStatus::Ok;
}

void Load(State& s) {
    if (s.loaded) return;
    // Set before reading, so a damaged file is reported once and not read again on each call.
    s.loaded = true;
    s.values.clear();
    s.inSync = true;
    s.writeFailing = false;
    s.file = Paths::Data() / "prefs.json";

    const std::string where = s.file.string();
    auto damaged = [&](const std::string& what) {
        Log::Error("Prefs: cannot read " + where + ": " + what + "; starting with no preferences");
        // Makes the next change overwrite the bad file, even a DeleteKey for a key that is not
        // there.
        s.inSync = false;
    };

    std::string text, error;
    switch (ReadWhole(s.file, text, error)) {
        // inSync stays true here, so deleting an absent key does not create a file.
        case ReadStatus::Missing: return;
        case ReadStatus::Failed: damaged(error); return;
        case ReadStatus::Ok: break;
    }
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) {
        damaged("the file is empty");
        return;
    }
    json doc;
    if (std::string why; !ParseJsonChecked(text, doc, why)) {
        damaged("parse error at " + why);
        return;
    }
    if (!doc.is_object()) {
        damaged(std::string("expected a JSON object of texts, found ") + doc.type_name());
        return;
    }

    std::vector<std::string> ignored;
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        if (it.value().is_string())
            s.values.emplace(it.key(), it.value().get<std::string>());
        else
            ignored.push_back(it.key());
    }
    if (!ignored.empty()) {
        std::string keys;
        for (size_t i = 0; i < ignored.size(); ++i) {
            // With 10 ignored entries the first eight are named, then ", ..." follows; the count
            // in the message still says 10.
            if (i == 8) {
                keys += ", ...";
                break;
            }
            keys += (i ? ", \"" : "\"") + ignored[i] + "\"";
        }
        Log::Warning("Prefs: " + where + ": ignoring " + std::to_string(ignored.size()) +
                     " value(s) that are not text (" + keys + "); they are dropped at the next save");
        s.inSync = false;
    }
}


bool Write(State& s) {
    std::string data, error;
    try {
        // Starts as an object, not a default json value: an empty map must be written as {} and
        // not as null, which Load would report as damaged.
        json doc = json::object();
        for (const auto& [k, v] : s.values) doc[k] = v;
        data = doc.dump(2) + "\n";
    } catch (const json::exception& e) {
        error = JsonMessage(e);
    }
    std::string warning;
    // Text that could not be dumped has set error, so the file is not touched.
    bool written = error.empty() && WriteFileAtomically(s.file, data, error, &warning);
    if (!warning.empty()) Log::Warning("Prefs: " + warning);
    if (written) {
        s.inSync = true;
        s.writeFailing = false;
        return true;
    }
    s.inSync = false;
    WriteFailures::Report("Prefs", "");  // counted for the run; said below, once while it keeps failing
    if (!s.writeFailing) {
        Log::Error("Prefs: cannot save " + s.file.string() + ": " + error +
                   "; the file on disk is left as it was and changes are kept only until the app closes");
        s.writeFailing = true;
    }
    return false;
}

}  // namespace

std::string Prefs::GetString(std::string_view key, std::string_view defaultValue) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    Load(s);
    auto it = s.values.find(key);
    // Returns a copy, which stays valid once the lock is released and the map changes.
    return it == s.values.end() ? std::string(defaultValue) : it->second;
}

void Prefs::SetString(std::string_view key, std::string_view value) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    // The key is checked first because the message about a bad value quotes it.
    if (!IsUtf8(key)) {
        Log::Error("Prefs: not storing a key that is not valid UTF-8 text");
        return;
    }
    if (!IsUtf8(value)) {
        Log::Error("Prefs: not storing \"" + std::string(key) + "\": the value is not valid UTF-8 text");
        return;
    }
    Load(s);
    auto it = s.values.find(key);
    if (it != s.values.end()) {
        // Storing an equal value costs no write while the file matches; after a failed write it
        // serves as a retry.
        if (it->second == value && s.inSync) return;
        it->second = value;
    } else {
        s.values.emplace(std::string(key), std::string(value));
    }
    Write(s);
}

bool Prefs::HasKey(std::string_view key) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    Load(s);
    return s.values.find(key) != s.values.end();
}

void Prefs::DeleteKey(std::string_view key) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    Load(s);
    auto it = s.values.find(key);
    bool had = it != s.values.end();
    if (had) s.values.erase(it);
    if (had || !s.inSync) Write(s);
}

void Prefs::DeleteAll() {
    State& s = S();
    std::lock_guard lock(s.mutex);
    // The loaded values are dropped at once, but Load also sets the file path that Write needs.
    Load(s);
    s.values.clear();
    Write(s);
}

bool Prefs::Save() {
    State& s = S();
    std::lock_guard lock(s.mutex);
    Load(s);
    return Write(s);
}

void Prefs::Reset() {
    State& s = S();
    std::lock_guard lock(s.mutex);
    // Makes the next lookup or change run Load again; values whose write failed are lost.
    s.loaded = false;
    s.values.clear();
    s.file.clear();
    s.inSync = true;
    s.writeFailing = false;
}

std::filesystem::path Prefs::File() {
    State& s = S();
    std::lock_guard lock(s.mutex);
    // Does not load: before the first load it gives the path Load would pick now.
    return s.loaded ? s.file : Paths::Data() / "prefs.json";
}

}  // namespace arbook

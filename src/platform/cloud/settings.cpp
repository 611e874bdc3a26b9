/*
 * Reads two JSON settings files, merges them, checks the result and turns it into the app options
 * and store settings from which backends and the portal's store are opened. The checking helpers
 * throw Invalid at the first problem, and Load turns that into an error text on the returned
 * object, so a caller asks Ok() instead of catching. Opening comes later and starts by testing
 * Ok(). The installed store maker is the one piece of state shared across the process; it has to
 * be set before MakeBackend runs to have an effect there.
 */
#include "platform/cloud/settings.h"

#include <libpq-fe.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "platform/cloud/embedded_backend.h"
#include "platform/cloud/error.h"
#include "platform/cloud/postgres_backend.h"
#include "platform/cloud/sqlite_store.h"
#include "platform/core/json_lines.h"
#include "platform/core/paths.h"
#include "platform/core/text_escape.h"

namespace arbook::cloud {
namespace {

using json = nlohmann::json;

// Carries the reason from a helper up to Load. It does not derive from std::exception and only
// Load catches it, so the helpers that throw it must run inside Load's try block.
struct Invalid {
    std::string why;
};

// Nullopt means the text could not be read, which Load treats as that file being absent. Text that
// was read but does not parse throws instead, so a broken file is never passed over in favour of
// the other one.
std::optional<json> ReadFile(const std::filesystem::path& file) {
    std::string body, error;
    if (!ReadTextFile(file, body, error)) return std::nullopt;
    // The reader refuses numbers out of range and nesting beyond kMaxJsonDepth with a line, as well as
    // bad syntax. For syntax only the line is reported: the parser's own message quotes the text near
    // the error, which may be a key.
    json doc;
    if (ParseJsonChecked(body, doc, error)) return doc;
    std::string line = error.rfind("line ", 0) == 0 ? error.substr(5, error.find(':') - 5) : "1";
    // Keeps the space after the colon, which is why the last throw adds none. Without a colon,
    // npos + 1 wraps to 0 and the whole text is kept.
    std::string reason = error.substr(error.find(':') + 1);
    if (reason.find("syntax error") != std::string::npos)
        throw Invalid{file.string() + ":" + line + " is not valid JSON"};
    throw Invalid{file.string() + ":" + line + ":" + reason};
}

// The messages name the setting's path and never its value, since this also reads API keys.
std::string Text(const json& object, const char* key, const std::string& where) {
    auto it = object.find(key);
    if (it == object.end()) throw Invalid{where + "." + key + " is missing"};
    if (!it->is_string() || it->get<std::string>().empty()) throw Invalid{where + "." + key + " must be non-empty text"};
    return it->get<std::string>();
}

// Refuses a misspelt optional setting, which would otherwise be ignored and leave its default in
// force unnoticed.
void OnlyKeys(const json& object, std::initializer_list<const char*> known, const std::string& where) {
    for (auto it = object.begin(); it != object.end(); ++it) {
        bool ok = false;
        for (const char* k : known) ok = ok || it.key() == k;
        if (!ok) throw Invalid{where + " has an unknown setting \"" + it.key() + "\""};
    }
}

bool SafeRelative(const std::filesystem::path& p) {
    if (p.empty() || p.is_absolute()) return false;
    // Compares whole path components: "cloud/a..b" passes, while "cloud/../x" is refused even
    // though it would end up inside the folder again.
    for (const auto& part : p)
        if (part == "..") return false;
    return true;
}

// A libpq connection string that parses and holds no password.
std::string ConnectionString(const json& store, const char* key) {
    std::string conninfo = Text(store, key, "Store");
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(conninfo.c_str(), &error);
    PQfreemem(error);  // its text may quote the string
    if (!options) throw Invalid{std::string("Store.") + key + " is not a valid PostgreSQL connection string"};
    bool hasPassword = false;
    // The parsed array ends at a null keyword, and val is null for options the string does not
    // give. An empty "password=" counts as none.
    for (PQconninfoOption* o = options; o->keyword; ++o)
        if (std::string(o->keyword) == "password" && o->val && *o->val) hasPassword = true;
    // Freed before the throw below, so the refusal does not leak the options.
    PQconninfoFree(options);
    if (hasPassword)
        throw Invalid{std::string("Store.") + key + " holds a password; passwords come from the environment (" +
                      kDbPasswordVariable + ") or an owner-only password file, never from the settings"};
    return conninfo;
}

// The password from the environment variable, else from the file; "" when neither is given.
std::string Password(const char* variable, const json& store, const char* fileKey, const std::filesystem::path& dataDir) {
    // A variable that is set but empty counts as not given, and the file is tried next.
    if (const char* fromEnv = std::getenv(variable); fromEnv && *fromEnv) return fromEnv;
    if (!store.contains(fileKey)) return "";
    std::filesystem::path file = Text(store, fileKey, "Store");
    if (file.is_relative()) file = dataDir / file;
    const std::string where = std::string("Store.") + fileKey + " (" + file.string() + ")";
    struct stat st {};
    if (stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) throw Invalid{where + " is not a readable file"};
    // The mask covers every group and other permission bit: 0600 and 0400 leave 0 and pass, 0640
    // leaves 040 and is refused.
    if (st.st_uid != geteuid() || (st.st_mode & 077) != 0)
        throw Invalid{where + " must belong to this user and be readable by nobody else (chmod 600)"};
    std::string text, error;
    if (!ReadTextFile(file, text, error)) throw Invalid{where + " cannot be read"};
    // Only the first line counts, so the newline an editor appends does not become part of the
    // password. Spaces are kept.
    if (auto end = text.find_first_of("\r\n"); end != std::string::npos) text.resize(end);
    if (text.empty()) throw Invalid{where + " is empty"};
    return text;
}

// Atomic, so installing a maker on one thread does not race with MakeBackend on another.
std::atomic<StoreMaker> storeMaker{nullptr};

}  // namespace

void SetStoreMaker(StoreMaker maker) { storeMaker.store(maker); }

CloudSettings CloudSettings::Load() { return Load(Paths::Content(), Paths::Data()); }

CloudSettings CloudSettings::Load(const std::filesystem::path& contentDir, const std::filesystem::path& dataDir) {
    CloudSettings s;
    s.dataDir_ = dataDir;
    const auto contentFile = contentDir / "cloud" / "settings.json";
    const auto dataFile = dataDir / "cloud" / "settings.json";
    try {
        auto base = ReadFile(contentFile);
        auto over = ReadFile(dataFile);
        if (!base && !over) throw Invalid{"no cloud settings: neither " + contentFile.string() + " nor " +
                                          dataFile.string() + " exists"};
        json merged = base ? *base : json::object();
        // Checked before merging because merge_patch would silently replace a base that is not an
        // object with an empty one.
        if (!merged.is_object()) throw Invalid{contentFile.string() + " must hold a JSON object"};
        if (over) {
            if (!over->is_object()) throw Invalid{dataFile.string() + " must hold a JSON object"};
            // Objects merge recursively and other values are replaced, so a data file with only
            // Store.File keeps the content file's Store.Backend. A null in the data file removes
            // the key.
            merged.merge_patch(*over);
        }
        // Runs on the merged result, so one pass covers the keys of both files.
        OnlyKeys(merged, {"Apps", "Store"}, "the cloud settings");

        auto apps = merged.find("Apps");
        if (apps == merged.end() || !apps->is_object() || apps->empty())
            throw Invalid{"the cloud settings name no app instance under \"Apps\""};
        for (auto it = apps->begin(); it != apps->end(); ++it) {
            std::string where = "Apps." + it.key();
            if (!it->is_object()) throw Invalid{where + " must be an object"};
            OnlyKeys(*it, {"ApiKey", "AppId", "ProjectId"}, where);
            s.apps_[it.key()] = AppOptions{Text(*it, "ApiKey", where), Text(*it, "AppId", where),
                                           Text(*it, "ProjectId", where)};
        }

        if (auto store = merged.find("Store"); store != merged.end()) {
            if (!store->is_object()) throw Invalid{"Store must be an object"};
            OnlyKeys(*store,
                     {"Backend", "File", "TestOnlyFastPasswordHashing", "Connection", "PortalConnection",
                      "PasswordFile", "PortalPasswordFile", "Url", "CaFile", "TimeoutMs"},
                     "Store");
            if (store->contains("Backend")) s.store_.backend = Text(*store, "Backend", "Store");
            // Connection settings are read only for the chosen backend. Those of another backend
            // may stay in the merged settings; their names are accepted but their values are not
            // looked at.
            if (s.store_.backend == "postgres") {
                s.store_.connection = {ConnectionString(*store, "Connection"),
                                       Password(kDbPasswordVariable, *store, "PasswordFile", dataDir)};
                // Without PortalConnection the portal takes over the app's connection together
                // with its password, and PortalPasswordFile is not read.
                s.store_.portalConnection =
                    store->contains("PortalConnection")
                        ? PostgresConnection{ConnectionString(*store, "PortalConnection"),
                                             Password(kPortalDbPasswordVariable, *store, "PortalPasswordFile", dataDir)}
                        : s.store_.connection;
            }
            if (s.store_.backend == "server") {
                s.store_.url = Text(*store, "Url", "Store");
                if (s.store_.url.rfind("https://", 0) != 0 && s.store_.url.rfind("http://", 0) != 0)
                    throw Invalid{"Store.Url must start with https:// (or http:// to a loopback address)"};
                if (store->contains("CaFile")) {
                    s.store_.caFile = Text(*store, "CaFile", "Store");
                    if (s.store_.caFile.is_relative()) s.store_.caFile = dataDir / s.store_.caFile;
                }
                if (auto t = store->find("TimeoutMs"); t != store->end()) {
                    // The type test comes first because get on a non-number throws a json
                    // exception, which the catch below does not take. 15000.0 is a float and is
                    // refused. The upper limit also makes the conversion to int lossless.
                    if (!t->is_number_integer() || t->get<std::int64_t>() < 1 || t->get<std::int64_t>() > 600'000)
                        throw Invalid{"Store.TimeoutMs must be a whole number of milliseconds from 1 to 600000"};
                    s.store_.timeoutMs = t->get<int>();
                }
            }
            if (store->contains("File")) s.store_.file = Text(*store, "File", "Store");
            if (auto fast = store->find("TestOnlyFastPasswordHashing"); fast != store->end()) {
                if (!fast->is_boolean()) throw Invalid{"Store.TestOnlyFastPasswordHashing must be true or false"};
                s.store_.testOnlyFastHashing = fast->get<bool>();
            }
        }
        // These two checks stand outside the Store block, so they cover the defaults too, and the
        // file path is checked whichever backend is chosen.
        if (s.store_.backend != "embedded" && s.store_.backend != "postgres" && s.store_.backend != "server")
            throw Invalid{"Store.Backend \"" + s.store_.backend +
                          "\" is not known (this build has \"embedded\", \"postgres\" and \"server\")"};
        if (!SafeRelative(s.store_.file))
            throw Invalid{"Store.File must be a path inside the data folder (relative, without \"..\")"};
    } catch (const Invalid& e) {
        s.error_ = "Cloud settings: " + EscapeBytes(e.why);
        // Drops instances accepted before the failure, so Options finds none. The store settings
        // may stay half filled, which is why the functions that open a store test Ok() first.
        s.apps_.clear();
    }
    return s;
}

std::optional<AppOptions> CloudSettings::Options(const std::string& appName) const {
    auto it = apps_.find(appName);
    if (it == apps_.end()) return std::nullopt;
    return it->second;
}

std::shared_ptr<Backend> CloudSettings::MakeBackend() const {
    if (!Ok()) return nullptr;
    // Loaded once, so the pointer tested is the pointer called even if another maker is installed
    // meanwhile.
    StoreMaker maker = storeMaker.load();
    return maker ? maker(*this) : MakeLocalStore(*this);
}

std::shared_ptr<Backend> MakeLocalStore(const CloudSettings& settings) {
    if (!settings.Ok()) return nullptr;
    const StoreSettings& store = settings.Store();
    if (store.backend == "postgres") return MakePostgresBackend({store.connection, settings.PasswordHashCost(), {}});
    if (store.backend == "embedded") return MakeEmbeddedBackend({settings.StoreFile(), settings.PasswordHashCost(), {}});
    return nullptr;
}

// Unlike MakeBackend, which returns null for bad settings, this throws, so the portal gets the
// reason with the error.
std::unique_ptr<DocumentStore> CloudSettings::OpenPortalStore() const {
    if (!Ok()) throw CloudError(ErrorCode::InvalidSettings, Error());
    // The portal grants the app's role (the one the app's connection names) what the app needs.
    if (store_.backend == "postgres")
        return std::make_unique<PostgresStore>(store_.portalConnection, PostgresAccess::Portal,
                                               PostgresRoleOf(store_.connection.conninfo));
    if (store_.backend == "server")
        throw CloudError(ErrorCode::InvalidSettings, "the cloud settings name a server (Store.Backend \"server\"): "
                                                     "the portal works where the store is, on the server's own settings");
    // Only "embedded" gets here, since Load accepts just three backends. It opens the same
    // StoreFile() that MakeLocalStore gives the app's backend.
    return std::make_unique<SqliteStore>(StoreFile());
}

}  // namespace arbook::cloud

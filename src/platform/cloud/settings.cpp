#include "platform/cloud/settings.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/cloud/embedded_backend.h"
#include "platform/core/paths.h"

namespace arbook::cloud {
namespace {

using json = nlohmann::json;

struct Invalid {
    std::string why;
};

std::optional<json> ReadFile(const std::filesystem::path& file) {
    std::string body, error;
    if (!ReadTextFile(file, body, error)) return std::nullopt;
    try {
        return json::parse(body);
    } catch (const json::parse_error& e) {
        // Only the line is reported: the parser's own message quotes the text near the error,
        // which may be a key.
        std::size_t end = std::min<std::size_t>(e.byte, body.size());
        auto line = 1 + std::count(body.begin(), body.begin() + static_cast<std::ptrdiff_t>(end), '\n');
        throw Invalid{file.string() + ":" + std::to_string(line) + " is not valid JSON"};
    }
}

std::string Text(const json& object, const char* key, const std::string& where) {
    auto it = object.find(key);
    if (it == object.end()) throw Invalid{where + "." + key + " is missing"};
    if (!it->is_string() || it->get<std::string>().empty()) throw Invalid{where + "." + key + " must be non-empty text"};
    return it->get<std::string>();
}

void OnlyKeys(const json& object, std::initializer_list<const char*> known, const std::string& where) {
    for (auto it = object.begin(); it != object.end(); ++it) {
        bool ok = false;
        for (const char* k : known) ok = ok || it.key() == k;
        if (!ok) throw Invalid{where + " has an unknown setting \"" + it.key() + "\""};
    }
}

bool SafeRelative(const std::filesystem::path& p) {
    if (p.empty() || p.is_absolute()) return false;
    for (const auto& part : p)
        if (part == "..") return false;
    return true;
}

}  // namespace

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
        if (!merged.is_object()) throw Invalid{contentFile.string() + " must hold a JSON object"};
        if (over) {
            if (!over->is_object()) throw Invalid{dataFile.string() + " must hold a JSON object"};
            merged.merge_patch(*over);
        }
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
            OnlyKeys(*store, {"Backend", "File", "TestOnlyFastPasswordHashing"}, "Store");
            if (store->contains("Backend")) s.store_.backend = Text(*store, "Backend", "Store");
            if (store->contains("File")) s.store_.file = Text(*store, "File", "Store");
            if (auto fast = store->find("TestOnlyFastPasswordHashing"); fast != store->end()) {
                if (!fast->is_boolean()) throw Invalid{"Store.TestOnlyFastPasswordHashing must be true or false"};
                s.store_.testOnlyFastHashing = fast->get<bool>();
            }
        }
        if (s.store_.backend != "embedded")
            throw Invalid{"Store.Backend \"" + s.store_.backend + "\" is not known (this build has \"embedded\")"};
        if (!SafeRelative(s.store_.file))
            throw Invalid{"Store.File must be a path inside the data folder (relative, without \"..\")"};
    } catch (const Invalid& e) {
        s.error_ = "Cloud settings: " + e.why;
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
    return MakeEmbeddedBackend({StoreFile(), PasswordHashCost(), {}});
}

}  // namespace arbook::cloud

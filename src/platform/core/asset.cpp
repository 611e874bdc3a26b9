/*
 * Finds assets by class and path, running the class's loader on a miss and sharing the result from
 * then on. A second set marks the cached entries a loader made: Load adds the mark, Put removes
 * it, and ReleaseUnused looks only at marked entries. The tables last for the process and take no
 * lock, so calls must not overlap between threads.
 */
#include "platform/core/asset.h"

#include <map>
#include <set>
#include <unordered_map>

namespace arbook {
namespace {
// Built on first use, so a loader can be registered from another file's static initializer.
std::unordered_map<std::type_index, AssetDatabase::Loader>& Loaders() {
    static std::unordered_map<std::type_index, AssetDatabase::Loader> loaders;
    return loaders;
}
// The class is part of the key, so one path can be cached separately for two classes.
std::map<std::pair<std::type_index, std::string>, std::shared_ptr<Asset>>& Cache() {
    static std::map<std::pair<std::type_index, std::string>, std::shared_ptr<Asset>> cache;
    return cache;
}
// The cached assets a loader made (and can make again); the others were put in by code.
std::set<std::pair<std::type_index, std::string>>& Loaded() {
    static std::set<std::pair<std::type_index, std::string>> loaded;
    return loaded;
}
}  // namespace

void AssetDatabase::RegisterLoader(std::type_index type, Loader loader) { Loaders()[type] = std::move(loader); }

bool AssetDatabase::HasLoader(std::type_index type) { return Loaders().count(type) > 0; }

std::shared_ptr<Asset> AssetDatabase::Load(std::type_index type, const std::string& path, std::string& error) {
    auto key = std::make_pair(type, path);
    // A hit leaves `error` untouched.
    if (auto it = Cache().find(key); it != Cache().end()) return it->second;
    auto loader = Loaders().find(type);
    if (loader == Loaders().end()) {
        error = "no loader for assets of this kind (\"" + path + "\")";
        return nullptr;
    }
    auto asset = loader->second(path, error);
    if (!asset) {
        // The loader's own reason wins, so `error` should come in empty or old text would be kept.
        // Failures aren't cached; the next call runs the loader again.
        if (error.empty()) error = "cannot load asset \"" + path + "\"";
        return nullptr;
    }
    asset->path = path;
    if (asset->name.empty()) {
        // "audio/Vortex" is named "Vortex"; a path with no slash is used whole.
        auto slash = path.rfind('/');
        asset->name = slash == std::string::npos ? path : path.substr(slash + 1);
    }
    Cache()[key] = asset;
    Loaded().insert(key);
    return asset;
}

void AssetDatabase::Put(std::type_index type, const std::string& path, std::shared_ptr<Asset> asset) {
    // `asset` must not be null.
    asset->path = path;
    Cache()[{type, path}] = std::move(asset);
    Loaded().erase({type, path});
}

std::size_t AssetDatabase::ReleaseUnused() {
    std::size_t released = 0;
    // Until nothing changes: a released model lets go of the meshes and materials it held.
    for (bool again = true; again;) {
        again = false;
        for (auto it = Loaded().begin(); it != Loaded().end();) {
            auto found = Cache().find(*it);
            // A count of 1 is the cache's own reference.
            if (found == Cache().end() || found->second.use_count() == 1) {
                if (found != Cache().end()) Cache().erase(found);
                it = Loaded().erase(it);
                ++released;
                again = true;
            } else {
                ++it;
            }
        }
    }
    return released;
}

void AssetDatabase::ClearCache() {
    // Assets from Put go too, and holders keep their old objects while a later Load makes new
    // ones.
    Cache().clear();
    Loaded().clear();
}

}  // namespace arbook

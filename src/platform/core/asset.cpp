/*
 * Loads assets through a loader registered per type and shares the results. Load looks in the
 * cache first, then runs the loader, fills in path and name, and stores the asset; Put enters the
 * same cache without a loader. Cache entries are keyed by type as well as path, so one path can
 * hold a different asset for each type.
 */
#include "platform/core/asset.h"

#include <map>
#include <unordered_map>

namespace arbook {
namespace {
std::unordered_map<std::type_index, AssetDatabase::Loader>& Loaders() {
    static std::unordered_map<std::type_index, AssetDatabase::Loader> loaders;
    return loaders;
}
std::map<std::pair<std::type_index, std::string>, std::shared_ptr<Asset>>& Cache() {
    static std::map<std::pair<std::type_index, std::string>, std::shared_ptr<Asset>> cache;
    return cache;
}
}  // namespace

void AssetDatabase::RegisterLoader(std::type_index type, Loader loader) { Loaders()[type] = std::move(loader); }

bool AssetDatabase::HasLoader(std::type_index type) { return Loaders().count(type) > 0; }

std::shared_ptr<Asset> AssetDatabase::Load(std::type_index type, const std::string& path, std::string& error) {
    auto key = std::make_pair(type, path);
    if (auto it = Cache().find(key); it != Cache().end()) return it->second;
    auto loader = Loaders().find(type);
    if (loader == Loaders().end()) {
        error = "no loader for assets of this kind (\"" + path + "\")";
        return nullptr;
    }
    auto asset = loader->second(path, error);
    // Failures are not cached, so a later call runs the loader again.
    if (!asset) {
        if (error.empty()) error = "cannot load asset \"" + path + "\"";
        return nullptr;
    }
    asset->path = path;
    // A name the loader set is kept; otherwise "audio/Vortex" gives "Vortex".
    if (asset->name.empty()) {
        auto slash = path.rfind('/');
        asset->name = slash == std::string::npos ? path : path.substr(slash + 1);
    }
    Cache()[key] = asset;
    return asset;
}

void AssetDatabase::Put(std::type_index type, const std::string& path, std::shared_ptr<Asset> asset) {
    asset->path = path;
    Cache()[{type, path}] = std::move(asset);
}

void AssetDatabase::ClearCache() { Cache().clear(); }

}  // namespace arbook

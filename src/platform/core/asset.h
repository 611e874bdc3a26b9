#pragma once
// Assets: things scene data names by path ({"asset": "audio/Vortex"}) and that are shared by path.
// Each asset class registers a loader; loads are cached by class and path.
#include <functional>
#include <memory>
#include <string>
#include <typeindex>

#include "platform/core/object.h"

namespace arbook {

class Asset : public Object {
public:
    // The path scene data used for it ("" for assets made at run time).
    std::string path;
};

// A text file of the content folder.
class TextAsset : public Asset {
public:
    std::string text;
};

class AssetDatabase {
public:
    using Loader = std::function<std::shared_ptr<Asset>(const std::string& path, std::string& error)>;

    // Register how a class of assets is loaded from a content path.
    template <class T>
    static void RegisterLoader(Loader loader) {
        RegisterLoader(typeid(T), std::move(loader));
    }
    static void RegisterLoader(std::type_index type, Loader loader);
    static bool HasLoader(std::type_index type);

    // Load (or take from the cache) an asset of a class; null with the reason on failure.
    static std::shared_ptr<Asset> Load(std::type_index type, const std::string& path, std::string& error);
    template <class T>
    static Ref<T> Load(const std::string& path, std::string* error = nullptr) {
        std::string err;
        auto a = Load(typeid(T), path, err);
        if (error) *error = err;
        return Ref<T>(dynamic_cast<T*>(a.get()));
    }
    // Put an asset made in code into the cache under a path (tests, generated content).
    static void Put(std::type_index type, const std::string& path, std::shared_ptr<Asset> asset);
    // Let go of the loaded assets that nothing but the cache holds (after a scene is left, so that its
    // textures, meshes and their GPU copies go); a later load reads them again. Assets put in by code
    // stay. The number released.
    static std::size_t ReleaseUnused();
    // Forget cached assets (loaders stay).
    static void ClearCache();
};

}  // namespace arbook

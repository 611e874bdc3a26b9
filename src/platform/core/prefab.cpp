/*
 * Registers two loaders with AssetDatabase, one for template files and one for plain text. Both
 * read through ReadContentFile and report failure as a null asset with the reason in error; the
 * template loader also parses and checks the JSON.
 */
#include "platform/core/prefab.h"

#include "platform/core/paths.h"

namespace arbook {
void RegisterCoreAssetLoaders() {
    AssetDatabase::RegisterLoader<Prefab>([](const std::string& path, std::string& error) -> std::shared_ptr<Asset> {
        std::string text, file;
        // The ending is optional: "a" and "a.json" both read a.json.
        std::string rel = path.ends_with(".json") ? path : path + ".json";
        if (!ReadContentFile(rel, text, file, error)) return nullptr;
        auto prefab = std::make_shared<Prefab>();
        JsonWithLines doc;
        std::string parseError;
        if (!ParseJsonWithLines(text, doc, parseError)) {
            error = file + ": " + parseError;
            return nullptr;
        }
        const auto& root = doc.root;
        // The order matters: root is const, and operator[] on a const JSON object needs the key to
        // exist.
        if (!IsFormatVersion(root, 1) || !root.contains("object") ||
            !root["object"].is_object()) {
            error = file + ": a template file is {\"format\": 1, \"object\": {...}}";
            return nullptr;
        }
        // Keep the object's own lines: re-root the pointers under "/object".
        prefab->data.root = root["object"];
        prefab->data.lines = doc.lines.Subtree("/object");
        prefab->file = file;
        return prefab;
    });
    AssetDatabase::RegisterLoader<TextAsset>([](const std::string& path, std::string& error) -> std::shared_ptr<Asset> {
        std::string text, file;
        // No ending is added here, so the path must name the file in full.
        if (!ReadContentFile(path, text, file, error)) return nullptr;
        auto asset = std::make_shared<TextAsset>();
        asset->text = std::move(text);
        return asset;
    });
}

}  // namespace arbook

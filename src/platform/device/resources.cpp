/*
 * Turns a resource name into a loaded text asset: SafeJoin vets the name, then the first suffix
 * that names a regular file decides the outcome.
 */
#include "platform/device/resources.h"

#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "platform/device/safe_path.h"

namespace arbook {

Ref<TextAsset> Resources::LoadText(const std::string& name) {
    std::filesystem::path root = Paths::Content() / "resources", full;
    std::string why;
    if (!SafeJoin(root, name, full, why)) {
        Log::Warning("Text resource \"" + name + "\" refused: " + why);
        return {};
    }
    std::error_code ec;
    // "planets/Mars" tries Mars.txt, Mars.json, Mars.bytes, then plain Mars. A file that is found
    // but fails to load ends the search.
    for (const char* ext : {".txt", ".json", ".bytes", ""}) {
        if (!std::filesystem::is_regular_file(full.string() + ext, ec)) continue;
        std::string error;
        if (auto asset = AssetDatabase::Load<TextAsset>("resources/" + name + ext, &error)) return asset;
        Log::Warning("Text resource \"" + name + "\": " + error);
        return {};
    }
    return {};
}

}  // namespace arbook

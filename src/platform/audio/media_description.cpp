/*
 * Shared reading steps for JSON description files. ReadDescription parses the text, checks the
 * format and hands the root to the caller's reader; the helpers below are meant to be called from
 * such a reader. They report bad values by throwing through the ReadContext, and ReadDescription
 * turns the exception into an error text and a false result.
 */
#include "platform/audio/media_description.h"

#include <memory>

#include "platform/core/asset.h"
#include "platform/core/json_lines.h"

namespace arbook::media {

bool ReadDescription(const std::string& text, const std::string& file,
                     const std::function<void(const nlohmann::json&, const ReadContext&)>& read,
                     std::string& error) {
    JsonWithLines doc;
    std::string parseError;
    if (!ParseJsonWithLines(text, doc, parseError)) {
        error = file + ": " + parseError;
        return false;
    }
    ReadContext ctx;
    ctx.file = file;
    // The context points into doc, so a reader must not keep it after this call returns.
    ctx.lines = &doc.lines;
    try {
        const auto& root = doc.root;
        if (!root.is_object()) ctx.Fail("an object {\"format\": 1, ...}", root);
        if (!IsFormatVersion(root, 1))
            ctx.At("format").Fail("\"format\": 1", root.contains("format") ? root["format"] : nlohmann::json());
        // Whatever the reader stored before a throw stays stored; a caller that wants all or
        // nothing has to fill a temporary and commit it on success.
        read(root, ctx);
    } catch (const SceneDataError& e) {
        error = e.Text();
        return false;
    }
    return true;
}

bool ReadContentText(const std::string& path, std::string& text, std::string& error) {
    std::string why;
    auto asset = AssetDatabase::Load<TextAsset>(path, &why);
    if (!asset) {
        error = why;
        return false;
    }
    text = asset->text;
    return true;
}

void OnlyKeys(const nlohmann::json& object, const ReadContext& ctx, std::initializer_list<const char*> keys) {
    for (auto& [key, _] : object.items()) {
        bool known = false;
        for (const char* k : keys) known = known || key == k;
        // Reported at the key itself, so the error leads to the misspelt entry.
        if (!known) ctx.At(key).FailText("unknown key \"" + key + "\"");
    }
}

void ForEachListed(const nlohmann::json& object, const ReadContext& ctx, const char* key, const char* listShape,
                   const char* elementShape,
                   const std::function<void(const nlohmann::json&, const ReadContext&)>& fn) {
    // A missing key counts as an empty list, but a key that is present with null is refused, as
    // null is not an array.
    if (!object.contains(key)) return;
    const auto& list = object[key];
    if (!list.is_array()) ctx.At(key).Fail(listShape, list);
    for (std::size_t i = 0; i < list.size(); ++i) {
        // The context carries both key and index, so errors raised inside fn point at the element
        // concerned.
        ReadContext at = ctx.At(key).At(i);
        if (!list[i].is_object()) at.Fail(elementShape, list[i]);
        fn(list[i], at);
    }
}

MethodArg ReadMethodArg(const nlohmann::json& value, const ReadContext& ctx) {
    if (value.is_null()) return {};
    if (value.is_boolean()) return value.get<bool>();
    // Tested before is_number, which is true for integers as well: 2 arrives as an int and 2.5 as
    // a float.
    if (value.is_number_integer()) return value.get<int>();
    if (value.is_number()) return value.get<float>();
    if (value.is_string()) return value.get<std::string>();
    ctx.Fail("a bool, number or text argument", value);
}

}  // namespace arbook::media

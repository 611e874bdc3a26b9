#pragma once
// Reading the small JSON description files of the media folders (the audio catalogue, video clip
// sidecars, timelines, animation clips and controllers). Errors say "file:line: what was expected,
// what was found", through the same reading context that scene data uses.
#include <algorithm>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/field_codec.h"

namespace arbook::media {

// Parse `text` as a description file: a JSON object whose "format" is 1. `read` gets the root object and
// its context; it reports a bad value by throwing through ctx.Fail / ctx.FailText. False with the reason.
bool ReadDescription(const std::string& text, const std::string& file,
                     const std::function<void(const nlohmann::json& root, const ReadContext& ctx)>& read,
                     std::string& error);

// Read a content-relative file as text; the path must stay inside the content folder.
bool ReadContentText(const std::string& path, std::string& text, std::string& error);

// A description asset named "folder/NAME", read from content/folder/NAME.json with A::Parse(text, file, out, error);
// `kind` names it in the error ("a timeline").
template <class A>
std::shared_ptr<A> LoadNamed(const std::string& path, const std::string& folder, const std::string& kind,
                             std::string& error) {
    if (path.rfind(folder + "/", 0) != 0) {
        error = kind + " is named \"" + folder + "/NAME\", not \"" + path + "\"";
        return nullptr;
    }
    std::string rel = path.ends_with(".json") ? path : path + ".json";
    std::string text;
    if (!ReadContentText(rel, text, error)) return nullptr;
    auto asset = std::make_shared<A>();
    if (!A::Parse(text, rel, *asset, error)) return nullptr;
    return asset;
}

// Refuse keys other than the listed ones (a misspelt key is an error, not a silent default).
void OnlyKeys(const nlohmann::json& object, const ReadContext& ctx, std::initializer_list<const char*> keys);

// The value of `key` read into `out`; a missing key keeps `out` unless `required`.
template <class T>
bool ReadKey(const nlohmann::json& object, const ReadContext& ctx, const char* key, T& out, bool required = false) {
    if (!object.contains(key)) {
        if (required) ctx.FailText(std::string("needs \"") + key + "\"");
        return false;
    }
    FieldCodec<T>::Read(out, object[key], ctx.At(key));
    return true;
}

// Each element of the optional list `key` (absent: none), which must be objects: fn(element, its context).
// `listShape` and `elementShape` say what was expected in an error ("a list of events", "an event {...}").
void ForEachListed(const nlohmann::json& object, const ReadContext& ctx, const char* key, const char* listShape,
                   const char* elementShape,
                   const std::function<void(const nlohmann::json& element, const ReadContext& at)>& fn);

// Order timed entries by their `time`, keeping file order among equal times.
template <class E>
void SortByTime(std::vector<E>& entries) {
    std::stable_sort(entries.begin(), entries.end(), [](const E& a, const E& b) { return a.time < b.time; });
}

// An argument of a method called by name (bool, integer, number or text), as description files write it.
MethodArg ReadMethodArg(const nlohmann::json& value, const ReadContext& ctx);

}  // namespace arbook::media

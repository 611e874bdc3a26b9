/*
 * Parses the JSON form of tracker data and keeps the loaded targets in a database.
 * ParseTrackerData checks from the outer object inwards and stops at the first fault, naming its
 * line where one is known. Targets collect in a local list and reach the caller only once the
 * whole text is accepted. TrackerDatabase then numbers them and keeps names unique across files.
 */
#include "platform/tracker/tracker_data.h"

#include <set>

#include "platform/core/field_codec.h"
#include "platform/core/json_lines.h"
#include "platform/core/log.h"

namespace arbook {
namespace {

using nlohmann::json;

// "line N: " for the value at a JSON pointer (the nearest enclosing value that has a line).
std::string LineOf(const JsonWithLines& doc, const std::string& pointer) {
    const int line = doc.lines.Find(pointer);
    return line > 0 ? "line " + std::to_string(line) + ": " : "";
}

}  // namespace

bool ParseTrackerData(const std::string& text, const std::filesystem::path& baseDir, const std::string& file,
                      std::vector<TargetDefinition>& out, std::string& error) {
    JsonWithLines doc;
    if (!ParseJsonWithLines(text, doc, error)) return false;
    const json& root = doc.root;
    // Sets the message and returns false, so a check can report and leave in one statement. The
    // pointer only chooses the line: a missing key has none, so its check points at the enclosing
    // object.
    auto fail = [&](const std::string& pointer, const std::string& what) {
        error = LineOf(doc, pointer) + what;
        return false;
    };
    if (!root.is_object()) return fail("", "expected an object {\"format\": 1, \"targets\": [...]}");
    // Order matters here: operator[] on a const object needs the key to exist, and get<int> needs
    // a number. A format written as 1.0 is refused, because it parses as a float.
    if (!root.contains("format") || !root["format"].is_number_integer())
        return fail("", "needs \"format\": " + std::to_string(kTrackerDataFormatVersion));
    if (root["format"].get<int>() != kTrackerDataFormatVersion)
        return fail("/format", "format " + root["format"].dump() + " is not known (this app reads format " +
                                   std::to_string(kTrackerDataFormatVersion) + ")");
    if (!root.contains("targets") || !root["targets"].is_array())
        return fail("", "needs \"targets\" as a list of {\"name\", \"image\", \"size\"}");
    const json& targets = root["targets"];
    if (targets.empty()) return fail("/targets", "\"targets\" lists no target");

    std::vector<TargetDefinition> parsed;
    std::set<std::string> names;
    for (std::size_t i = 0; i < targets.size(); ++i) {
        const std::string at = "/targets/" + std::to_string(i);
        const json& t = targets[i];
        if (!t.is_object()) return fail(at, "a target must be {\"name\", \"image\", \"size\"}");
        TargetDefinition def;
        if (!t.contains("name") || !t["name"].is_string() || t["name"].get<std::string>().empty())
            return fail(at, "target " + std::to_string(i) + " needs \"name\" as non-empty text");
        def.name = t["name"].get<std::string>();
        // A repeated name inside one file rejects the file, whereas a name already held from
        // another file only costs that target, in TrackerDatabase::Add.
        if (!names.insert(def.name).second) return fail(at + "/name", "target \"" + def.name + "\" is listed twice");
        if (!t.contains("image") || !t["image"].is_string() || t["image"].get<std::string>().empty())
            return fail(at, "target \"" + def.name + "\" needs \"image\" as a non-empty path");
        def.image = t["image"].get<std::string>();
        std::filesystem::path image(def.image);
        def.imagePath = image.is_absolute() ? image : baseDir / image;
        const json* size = t.contains("size") ? &t["size"] : nullptr;
        // Each test guards the next: elements are indexed only in a list of exactly two and
        // converted only when they are numbers. [0.21, 0.297] passes; [0.21, 0] and ["0.21",
        // 0.297] do not.
        bool sizeOk = size && size->is_array() && size->size() == 2 && (*size)[0].is_number() &&
                      (*size)[1].is_number() && (*size)[0].get<float>() > 0 && (*size)[1].get<float>() > 0;
        // A wrong size is reported at its own line ("/targets/2/size"), a missing one at its
        // target's ("/targets/2").
        if (!sizeOk)
            return fail(size ? at + "/size" : at, "target \"" + def.name +
                                                      "\" needs \"size\" as [width, height] in metres, both above 0");
        def.size = Vec2((*size)[0].get<float>(), (*size)[1].get<float>());
        def.file = file;
        parsed.push_back(std::move(def));
    }
    out.insert(out.end(), std::make_move_iterator(parsed.begin()), std::make_move_iterator(parsed.end()));
    return true;
}

int TrackerDatabase::Add(std::vector<TargetDefinition> targets) {
    int added = 0;
    for (auto& t : targets) {
        // The search includes targets added earlier in this loop, so a name repeated within one
        // list is skipped too.
        if (const TargetDefinition* old = Find(t.name)) {
            Log::Warning("Tracker data \"" + t.file + "\": target \"" + t.name + "\" is already loaded from \"" +
                         old->file + "\"; this one is ignored");
            continue;
        }
        // Skipped targets use up no number: if the next id is 3 and the first of two targets is a
        // duplicate, the second gets 3.
        t.id = nextId_++;
        targets_.push_back(std::move(t));
        ++added;
    }
    return added;
}

// The pointer leads into the vector, so a later Add or Clear can invalidate it; don't keep it
// across either.
const TargetDefinition* TrackerDatabase::Find(const std::string& name) const {
    for (const auto& t : targets_)
        if (t.name == name) return &t;
    return nullptr;
}

void TrackerDatabase::Clear() {
    targets_.clear();
    // Numbering starts over, so an id kept from before a Clear may later belong to a different
    // target.
    nextId_ = 1;
}

}  // namespace arbook

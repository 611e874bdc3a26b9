#pragma once
// JSON parsing that remembers the line of every value, so that scene-data errors can say "file:line".
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

namespace arbook {

// Every data file nests at most this many levels of JSON (objects and lists); deeper input is refused
// while it is read, with its line. Deep enough for scenes with 128 levels of child objects.
inline constexpr int kMaxJsonDepth = 300;

// The line of each value of a document, by JSON pointer. Each value is a node that knows only its own
// key, so memory grows with the input, not with the input times its depth.
class JsonLineMap {
public:
    // The line of the value at `pointer` ("/objects/0/name"), or of the nearest enclosing value that has
    // one; 0 when nothing is known.
    int Find(const std::string& pointer) const;
    // The lines of the value at `pointer`, with pointers taken from there; empty when it has none.
    JsonLineMap Subtree(const std::string& pointer) const;
    bool empty() const { return !data_ || data_->lines.empty(); }
    std::size_t size() const { return data_ ? data_->lines.size() : 0; }

    // Building, in document order: the root first, then each child under an existing node.
    std::uint32_t AddRoot(int line);
    std::uint32_t AddMember(std::uint32_t parent, const std::string& key, int line);
    std::uint32_t AddItem(std::uint32_t parent, std::size_t index, int line);

private:
    struct Data {
        std::vector<int> lines;  // by node
        // Four bytes of the parent's node, then the member's key: the member's node.
        std::unordered_map<std::string, std::uint32_t> members;
        // The parent's node in the high 32 bits, the index in the low ones: the item's node.
        std::unordered_map<std::uint64_t, std::uint32_t> items;
    };
    static std::string MemberKey(std::uint32_t parent, const std::string& key);
    // The node below `node` a pointer segment names, or false.
    bool Child(std::uint32_t node, const std::string& segment, std::uint32_t& out) const;
    std::shared_ptr<Data> data_;
    std::uint32_t root_ = 0;
};

struct JsonWithLines {
    nlohmann::json root;
    JsonLineMap lines;
};

// False with "line N: what is wrong" on a syntax error, a duplicate key, a number out of range or
// nesting deeper than kMaxJsonDepth.
// Without trackLines the line map stays empty (faster; errors still name their line).
bool ParseJsonWithLines(const std::string& text, JsonWithLines& out, std::string& error, bool trackLines = true);

// Like ParseJsonWithLines without lines, handing each item of the root object's list `listKey` to
// `onItem` as soon as it is read (its index, the item, the root's members read so far). An item it takes
// (returns true for) is not kept in `out`, so a long list never stands whole in memory and each item is
// freed while the next is read; declined items stay in the list. `onItem` may throw to stop the parse.
using JsonItemReader = std::function<bool(std::size_t index, nlohmann::json& item, const nlohmann::json& root)>;
bool ParseJsonStreamingList(const std::string& text, const std::string& listKey, const JsonItemReader& onItem,
                            JsonWithLines& out, std::string& error);

// Any JSON text: like ParseJsonWithLines without lines, for files that keep no line map.
bool ParseJsonChecked(const std::string& text, nlohmann::json& out, std::string& error);

// A JSON file read and checked like ParseJsonChecked; the error names the file.
bool ReadJsonFile(const std::filesystem::path& file, nlohmann::json& out, std::string& error);

// The "format" version every data file starts with: an integer, equal to the version (1.0 is refused).
inline bool IsFormatVersion(const nlohmann::json& root, int version) {
    return root.is_object() && root.contains("format") && root["format"].is_number_integer() &&
           root["format"].get<long long>() == version;
}

}  // namespace arbook

/*
 * Parses JSON text through nlohmann's SAX interface into a tree and, on request, records the line
 * each value starts on. A character iterator notes how far the parser has read; the handler turns
 * that offset into a line number, builds open containers on a stack and moves each into its parent
 * when it closes. The streaming variant offers the items of one top-level list to a callback as
 * they complete. Recorded lines sit in a flat table of node ids, which JSON pointers are later
 * resolved against.
 */
#include "platform/core/json_lines.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "platform/core/paths.h"
#include "platform/core/text_escape.h"

namespace arbook {
namespace {

using nlohmann::json;

// Where the parser is: the offset just past the last character that was not white space.
struct Cursor {
    std::size_t lastToken = 0;
};

// A character iterator that reports the parser's progress to a Cursor.
class TrackingIterator {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    // The cursor is held by pointer, so copies the parser makes of this iterator still report to
    // the one Cursor.
    TrackingIterator(const char* base, const char* p, Cursor* cursor) : base_(base), p_(p), cursor_(cursor) {}
    reference operator*() const { return *p_; }
    TrackingIterator& operator++() {
        char c = *p_;
        // The offset stored is that of the character being stepped over; white space leaves it
        // alone, so it stays on the last token instead of drifting to a later line.
        if (c != ' ' && c != '\n' && c != '\r' && c != '\t') cursor_->lastToken = static_cast<std::size_t>(p_ - base_);
        ++p_;
        return *this;
    }
    TrackingIterator operator++(int) {
        TrackingIterator old = *this;
        ++*this;
        return old;
    }
    bool operator==(const TrackingIterator& o) const { return p_ == o.p_; }
    bool operator!=(const TrackingIterator& o) const { return p_ != o.p_; }

private:
    const char* base_;
    const char* p_;
    Cursor* cursor_;
};

// SAX handler: returning false from a callback stops the parse, with the reason left in `error`
// where there is one.
class LineSax {
public:
    LineSax(const std::string& text, Cursor& cursor, JsonWithLines& out, bool track)
        : cursor_(cursor), out_(out), track_(track) {
        lineStarts_.push_back(0);
        for (std::size_t i = 0; i < text.size(); ++i)
            if (text[i] == '\n') lineStarts_.push_back(i + 1);
    }

    bool null() { return Value(nullptr); }
    bool boolean(bool v) { return Value(v); }
    bool number_integer(json::number_integer_t v) { return Value(v); }
    bool number_unsigned(json::number_unsigned_t v) { return Value(v); }
    bool number_float(json::number_float_t v, const std::string&) { return Value(v); }
    bool string(std::string& v) { return Value(v); }
    // JSON text has no binary values, so this only completes the interface.
    bool binary(json::binary_t&) { return false; }
    bool start_object(std::size_t) { return Open(json::object()); }
    bool key(std::string& k) {
        stack_.back().key = k;
        return true;
    }
    bool end_object() { return Close(); }
    bool start_array(std::size_t) { return Open(json::array()); }
    bool end_array() { return Close(); }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& ex) {
        std::string what = ex.what();
        // nlohmann's text carries its own position and an id; keep only the reason.
        if (auto p = what.find("syntax error"); p != std::string::npos) what = what.substr(p);
        else if (auto q = what.find("] "); what.rfind("[json.exception", 0) == 0 && q != std::string::npos)
            what = what.substr(q + 2);
        // The parser's position counts characters read, so the offending one is at position - 1;
        // the guard keeps position 0 from wrapping around.
        error = "line " + std::to_string(LineAt(position > 0 ? position - 1 : 0)) + ": " + what;
        return false;
    }

    std::string error;
    // Items of the root's list `key` go to `reader` as they are read (never with lines tracked).
    void StreamList(const std::string& key, const JsonItemReader* reader) {
        streamKey_ = key;
        reader_ = reader;
    }

private:
    // A container still being filled; `key` is the member name waiting for its value, and `node`
    // is its id in the line map (0 when lines are not tracked).
    struct Frame {
        json value;
        std::uint32_t node = 0;
        std::string key;
        std::size_t items = 0;  // items read into this list, the ones handed on included
    };

    int LineAt(std::size_t offset) const {
        // Finds the first line start beyond the offset; its index is the 1-based line. With starts
        // {0, 2}, offset 1 gives 1 and offset 2 gives 2.
        auto it = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), offset);
        return static_cast<int>(it - lineStarts_.begin());
    }
    int Line() const { return LineAt(cursor_.lastToken); }
    // The node of a value that starts now.
    std::uint32_t Track() {
        if (stack_.empty()) return out_.lines.AddRoot(Line());
        const Frame& top = stack_.back();
        if (top.value.is_object()) return out_.lines.AddMember(top.node, top.key, Line());
        // The item is not inserted yet, so the list's current size is its index.
        return out_.lines.AddItem(top.node, top.value.size(), Line());
    }
    bool Open(json empty) {
        // Checked before the push: kMaxJsonDepth containers may be open at once, and the next one
        // fails the parse.
        if (stack_.size() >= static_cast<std::size_t>(kMaxJsonDepth)) {
            error = "line " + std::to_string(Line()) + ": nested deeper than " + std::to_string(kMaxJsonDepth) +
                    " levels";
            return false;
        }
        // Must run before the push, while the top of the stack is still the parent.
        std::uint32_t node = track_ ? Track() : 0;
        stack_.push_back({std::move(empty), node, ""});
        return true;
    }
    bool Insert(json v) {
        if (stack_.empty()) {
            out_.root = std::move(v);
            return true;
        }
        Frame& top = stack_.back();
        // Depth 2 means a direct item of the root's list: a nested item has already been popped by
        // Close. The reader sees the root as read so far, so members that follow the list are not
        // there yet.
        if (reader_ && !track_ && stack_.size() == 2 && top.value.is_array() && stack_[0].key == streamKey_ &&
            stack_[0].value.is_object()) {
            // An item the reader declines (false) is kept in the list. The index counts both
            // kinds: if only item 1 of three is declined, the list ends up with one element
            // although the reader saw 0, 1 and 2.
            if ((*reader_)(top.items++, v, stack_[0].value)) return true;
            top.value.push_back(std::move(v));
            return true;
        }
        if (top.value.is_object()) {
            // A container is inserted only when it closes, so for a repeated key holding one, the
            // line reported is that of its closing bracket.
            if (top.value.contains(top.key)) {
                error = "line " + std::to_string(Line()) + ": duplicate key \"" + EscapeBytes(top.key) + "\"";
                return false;
            }
            top.value[top.key] = std::move(v);
        } else {
            top.value.push_back(std::move(v));
        }
        return true;
    }
    bool Value(json v) {
        if (track_) Track();
        return Insert(std::move(v));
    }
    bool Close() {
        Frame f = std::move(stack_.back());
        stack_.pop_back();
        return Insert(std::move(f.value));
    }

    Cursor& cursor_;
    JsonWithLines& out_;
    bool track_;
    std::vector<Frame> stack_;
    std::vector<std::size_t> lineStarts_;
    std::string streamKey_;
    const JsonItemReader* reader_ = nullptr;
};

}  // namespace

namespace {

// One read of the text through the reader, its error (if any) in `error`.
bool RunSax(const std::string& text, Cursor& cursor, LineSax& sax, std::string& error) {
    const char* b = text.data();
    if (json::sax_parse(TrackingIterator(b, b, &cursor), TrackingIterator(b, b + text.size(), &cursor), &sax)) return true;
    error = sax.error.empty() ? "invalid JSON" : sax.error;
    return false;
}

}  // namespace

bool ParseJsonWithLines(const std::string& text, JsonWithLines& out, std::string& error, bool trackLines) {
    // Clears earlier results; after a failure `out` may still hold partly recorded lines, so rely
    // on the return value.
    out = JsonWithLines{};
    Cursor cursor;
    LineSax sax(text, cursor, out, trackLines);
    return RunSax(text, cursor, sax, error);
}

bool ParseJsonStreamingList(const std::string& text, const std::string& listKey, const JsonItemReader& onItem,
                            JsonWithLines& out, std::string& error) {
    out = JsonWithLines{};
    Cursor cursor;
    LineSax sax(text, cursor, out, false);
    // Items are handed over during the parse, so `onItem` may have received some before a later
    // error makes this return false.
    sax.StreamList(listKey, &onItem);
    return RunSax(text, cursor, sax, error);
}

bool ParseJsonChecked(const std::string& text, nlohmann::json& out, std::string& error) {
    JsonWithLines doc;
    if (!ParseJsonWithLines(text, doc, error, false)) return false;
    // Reached only on success; a failed parse leaves the caller's `out` untouched.
    out = std::move(doc.root);
    return true;
}

bool ReadJsonFile(const std::filesystem::path& file, nlohmann::json& out, std::string& error) {
    std::string text;
    if (!ReadTextFile(file, text, error)) return false;
    if (ParseJsonChecked(text, out, error)) return true;
    error = file.string() + ": " + error;
    return false;
}

// ---- line map ----------------------------------------------------------------------------------

std::string JsonLineMap::MemberKey(std::uint32_t parent, const std::string& key) {
    // The parent id goes in as a fixed number of raw bytes, so no two (parent, key) pairs can
    // produce the same string.
    std::string k(reinterpret_cast<const char*>(&parent), sizeof parent);
    k += key;
    return k;
}

std::uint32_t JsonLineMap::AddRoot(int line) {
    // Starts a fresh table instead of clearing the old one, which maps made by Subtree may still
    // share. The other Add calls need it to exist.
    data_ = std::make_shared<Data>();
    data_->lines.push_back(line);
    root_ = 0;
    return 0;
}

std::uint32_t JsonLineMap::AddMember(std::uint32_t parent, const std::string& key, int line) {
    const auto node = static_cast<std::uint32_t>(data_->lines.size());
    data_->lines.push_back(line);
    data_->members[MemberKey(parent, key)] = node;
    return node;
}

std::uint32_t JsonLineMap::AddItem(std::uint32_t parent, std::size_t index, int line) {
    const auto node = static_cast<std::uint32_t>(data_->lines.size());
    data_->lines.push_back(line);
    // Parent in the high 32 bits, index in the low 32: parent 3, index 2 becomes 0x300000002.
    data_->items[(static_cast<std::uint64_t>(parent) << 32) | static_cast<std::uint32_t>(index)] = node;
    return node;
}

bool JsonLineMap::Child(std::uint32_t node, const std::string& segment, std::uint32_t& out) const {
    if (auto it = data_->members.find(MemberKey(node, segment)); it != data_->members.end()) {
        out = it->second;
        return true;
    }
    // At most nine digits, so the value fits 32 bits and stoul cannot throw. On failure `out`
    // keeps its value, which Find relies on.
    if (segment.empty() || segment.size() > 9 || segment.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const auto index = static_cast<std::uint64_t>(std::stoul(segment));
    if (auto it = data_->items.find((static_cast<std::uint64_t>(node) << 32) | index); it != data_->items.end()) {
        out = it->second;
        return true;
    }
    return false;
}

namespace {
// Calls `step` with each unescaped segment of a JSON pointer until it returns false.
template <class F>
void ForEachSegment(const std::string& pointer, F step) {
    // An empty pointer, or one without a leading slash, yields no segments and so means the root.
    std::size_t i = 0;
    while (i < pointer.size() && pointer[i] == '/') {
        std::size_t end = pointer.find('/', i + 1);
        if (end == std::string::npos) end = pointer.size();
        std::string seg;
        for (std::size_t k = i + 1; k < end; ++k) {
            // Escapes are decoded in a single pass, so "~01" becomes "~1" and not "/".
            if (pointer[k] == '~' && k + 1 < end && (pointer[k + 1] == '0' || pointer[k + 1] == '1')) {
                seg += pointer[k + 1] == '0' ? '~' : '/';
                ++k;
            } else {
                seg += pointer[k];
            }
        }
        if (!step(seg)) return;
        i = end;
    }
}
}  // namespace

int JsonLineMap::Find(const std::string& pointer) const {
    if (empty()) return 0;
    std::uint32_t node = root_;
    // Stops at the first segment that is not found, leaving `node` at the deepest match: "/a/b/c"
    // without a "c" gives the line of "/a/b".
    ForEachSegment(pointer, [&](const std::string& seg) { return Child(node, seg, node); });
    return data_->lines[node];
}

JsonLineMap JsonLineMap::Subtree(const std::string& pointer) const {
    JsonLineMap sub;
    if (empty()) return sub;
    std::uint32_t node = root_;
    bool found = true;
    ForEachSegment(pointer, [&](const std::string& seg) { return found = Child(node, seg, node); });
    // Unlike Find, a partial match is not enough here; the result is then an empty map.
    if (!found) return sub;
    // Shares the table and only moves the root, so node ids stay valid and lines still count from
    // the start of the whole text.
    sub.data_ = data_;
    sub.root_ = node;
    return sub;
}

}  // namespace arbook

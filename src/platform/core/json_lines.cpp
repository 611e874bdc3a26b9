#include "platform/core/json_lines.h"

#include <algorithm>
#include <iterator>
#include <vector>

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

    TrackingIterator(const char* base, const char* p, Cursor* cursor) : base_(base), p_(p), cursor_(cursor) {}
    reference operator*() const { return *p_; }
    TrackingIterator& operator++() {
        char c = *p_;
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
    bool binary(json::binary_t&) { return false; }
    bool start_object(std::size_t) {
        stack_.push_back({json::object(), track_ ? ChildPointer() : std::string(), ""});
        if (track_) out_.lines[stack_.back().pointer] = Line();
        return true;
    }
    bool key(std::string& k) {
        stack_.back().key = k;
        return true;
    }
    bool end_object() { return Close(); }
    bool start_array(std::size_t) {
        stack_.push_back({json::array(), track_ ? ChildPointer() : std::string(), ""});
        if (track_) out_.lines[stack_.back().pointer] = Line();
        return true;
    }
    bool end_array() { return Close(); }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& ex) {
        std::string what = ex.what();
        // nlohmann's text carries its own position; keep only the reason.
        if (auto p = what.find("syntax error"); p != std::string::npos) what = what.substr(p);
        error = "line " + std::to_string(LineAt(position > 0 ? position - 1 : 0)) + ": " + what;
        return false;
    }

    std::string error;

private:
    struct Frame {
        json value;
        std::string pointer;
        std::string key;
    };

    static std::string Escape(const std::string& k) {
        std::string s;
        for (char c : k) {
            if (c == '~') s += "~0";
            else if (c == '/') s += "~1";
            else s += c;
        }
        return s;
    }
    std::string ChildPointer() const {
        if (stack_.empty()) return "";
        const Frame& top = stack_.back();
        if (top.value.is_object()) return top.pointer + "/" + Escape(top.key);
        return top.pointer + "/" + std::to_string(top.value.size());
    }
    int LineAt(std::size_t offset) const {
        auto it = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), offset);
        return static_cast<int>(it - lineStarts_.begin());
    }
    int Line() const { return LineAt(cursor_.lastToken); }
    bool Insert(json v) {
        if (stack_.empty()) {
            out_.root = std::move(v);
            return true;
        }
        Frame& top = stack_.back();
        if (top.value.is_object()) {
            if (top.value.contains(top.key)) {
                error = "line " + std::to_string(Line()) + ": duplicate key \"" + top.key + "\"";
                return false;
            }
            top.value[top.key] = std::move(v);
        } else {
            top.value.push_back(std::move(v));
        }
        return true;
    }
    bool Value(json v) {
        if (track_) out_.lines[ChildPointer()] = Line();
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
};

}  // namespace

bool ParseJsonWithLines(const std::string& text, JsonWithLines& out, std::string& error, bool trackLines) {
    out = JsonWithLines{};
    Cursor cursor;
    LineSax sax(text, cursor, out, trackLines);
    const char* b = text.data();
    bool ok = json::sax_parse(TrackingIterator(b, b, &cursor), TrackingIterator(b, b + text.size(), &cursor), &sax);
    if (!ok) {
        error = sax.error.empty() ? "invalid JSON" : sax.error;
        return false;
    }
    return true;
}

}  // namespace arbook

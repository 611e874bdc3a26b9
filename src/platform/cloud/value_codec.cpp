#include "platform/cloud/value_codec.h"

#include <cmath>
#include <cstring>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "platform/cloud/error.h"

namespace arbook::cloud {
namespace {

// Layout: kFormat, then the fields as a map without its tag.
//   value  := tag payload
//   Null/False/True: no payload; Integer/Double: 8 bytes little-endian; String: varint length, bytes;
//   Map: varint count, then (varint length, name bytes, value) in name order; List: varint count, values.
constexpr char kFormat = 1;
enum Tag : unsigned char { kNull = 0, kFalse, kTrue, kInteger, kDouble, kString, kMap, kList };

[[noreturn]] void Refuse(const std::string& why) { throw CloudError(ErrorCode::InvalidArgument, why); }
[[noreturn]] void Unreadable() { throw CloudError(ErrorCode::DataLoss, "a stored document is not readable"); }

// The 8 little-endian bytes at `at`.
std::uint64_t FixedAt(std::string_view bytes, std::size_t at) {
    std::uint64_t n = 0;
    for (int i = 0; i < 8; ++i) n |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    return n;
}

class Writer {
public:
    explicit Writer(std::string& out) : out_(out) { out_.clear(); }
    void Fields(const ValueMap& fields) {
        Format();
        Entries(fields, 1);
        CheckSize();
    }

    // The pieces the merge writes with.
    void Format() { out_.push_back(kFormat); }
    void CheckSize() const {
        if (out_.size() > kMaxDocumentBytes)
            Refuse("a document may hold at most " + std::to_string(kMaxDocumentBytes) + " bytes");
    }
    void Name(const std::string& name) {
        if (name.empty()) Refuse("a field name must not be empty");
        if (!IsValidUtf8(name)) Refuse("text values and field names must be UTF-8");
        Bytes(name);
    }
    // Stored bytes, checked when they were read, written as they are.
    void Raw(std::string_view bytes) { out_.append(bytes); }
    void PutTag(Tag tag) { out_.push_back(static_cast<char>(tag)); }
    void Varint(std::uint64_t n) {
        while (n >= 0x80) {
            out_.push_back(static_cast<char>((n & 0x7f) | 0x80));
            n >>= 7;
        }
        out_.push_back(static_cast<char>(n));
    }
    void Entries(const ValueMap& m, int depth) {
        Varint(m.size());
        for (const auto& [name, v] : m) {
            Name(name);
            Put(v, depth);
        }
    }
    void Put(const Value& v, int depth) {
        if (depth > kMaxValueDepth)
            Refuse("values are nested more than " + std::to_string(kMaxValueDepth) + " levels deep");
        switch (v.type()) {
            case Value::Type::Null: out_.push_back(static_cast<char>(kNull)); break;
            case Value::Type::Bool: out_.push_back(static_cast<char>(v.AsBool() ? kTrue : kFalse)); break;
            case Value::Type::Integer:
                out_.push_back(static_cast<char>(kInteger));
                Fixed(static_cast<std::uint64_t>(v.AsInteger()));
                break;
            case Value::Type::Double: {
                double d = v.AsDouble();
                if (!std::isfinite(d)) Refuse("a number must be finite (not NaN or infinite)");
                std::uint64_t bits;
                std::memcpy(&bits, &d, sizeof bits);
                out_.push_back(static_cast<char>(kDouble));
                Fixed(bits);
                break;
            }
            case Value::Type::String:
                if (!IsValidUtf8(v.AsString())) Refuse("text values and field names must be UTF-8");
                out_.push_back(static_cast<char>(kString));
                Bytes(v.AsString());
                break;
            case Value::Type::Map:
                out_.push_back(static_cast<char>(kMap));
                Entries(v.AsMap(), depth + 1);
                break;
            case Value::Type::List:
                out_.push_back(static_cast<char>(kList));
                Varint(v.AsList().size());
                for (const auto& x : v.AsList()) Put(x, depth + 1);
                break;
        }
        CheckSize();
    }

private:
    void Fixed(std::uint64_t n) {
        char bytes[8];
        for (int i = 0; i < 8; ++i) bytes[i] = static_cast<char>((n >> (8 * i)) & 0xff);
        out_.append(bytes, 8);
    }
    void Bytes(const std::string& s) {
        Varint(s.size());
        out_.append(s);
    }
    std::string& out_;
};

class Reader {
public:
    explicit Reader(std::string_view in) : in_(in) {}

    ValueMap Fields() {
        Format();
        ValueMap m = Entries(1);
        End();
        return m;
    }

    // The pieces the merge reads with: they check the bytes as Fields does, without building values.
    void Format() {
        if (in_.empty() || in_[0] != kFormat) Unreadable();
        pos_ = 1;
    }
    void End() const {
        if (pos_ != in_.size()) Unreadable();
    }
    // A count of items, each at least one byte long: never more than the bytes left.
    std::uint64_t Count() {
        std::uint64_t n = Varint();
        if (n > in_.size() - pos_) Unreadable();
        return n;
    }
    std::string_view BytesView() {
        std::uint64_t n = Count();
        std::string_view s = in_.substr(pos_, n);
        pos_ += n;
        return s;
    }
    unsigned char Tag() { return static_cast<unsigned char>(Byte()); }
    std::string_view Since(std::size_t start) const { return in_.substr(start, pos_ - start); }
    // Walks the entries of a map at the position (its count), checking them as the decoder does: names
    // sorted, once each; every value passed over at `depth`. Calls entry(name, value, whole entry).
    template <class F>
    void Entries(int depth, F&& entry) {
        const std::uint64_t n = Count();
        std::string_view previous;
        for (std::uint64_t i = 0; i < n; ++i) {
            const std::size_t start = pos_;
            const std::string_view name = BytesView();
            if (i > 0 && name <= previous) Unreadable();
            const std::size_t valueStart = pos_;
            Skip(depth);
            entry(name, Since(valueStart), Since(start));
            previous = name;
        }
    }
    // Passes over one value, checking it as Get would.
    void Skip(int depth) {
        if (depth > kMaxValueDepth) Unreadable();
        switch (static_cast<unsigned char>(Byte())) {
            case kNull:
            case kFalse:
            case kTrue: break;
            case kInteger:
            case kDouble: Fixed(); break;
            case kString: BytesView(); break;
            case kMap: Entries(depth + 1, [](std::string_view, std::string_view, std::string_view) {}); break;
            case kList: {
                std::uint64_t n = Count();
                for (std::uint64_t i = 0; i < n; ++i) Skip(depth + 1);
                break;
            }
            default: Unreadable();
        }
    }

private:
    ValueMap Entries(int depth) {
        std::uint64_t n = Count();
        ValueMap m;
        std::string previous;
        for (std::uint64_t i = 0; i < n; ++i) {
            std::string name = Bytes();
            if (i > 0 && name <= previous) Unreadable();  // names are written sorted and once each
            m.emplace_hint(m.end(), name, Get(depth));
            previous = std::move(name);
        }
        return m;
    }
    Value Get(int depth) {
        if (depth > kMaxValueDepth) Unreadable();
        switch (static_cast<unsigned char>(Byte())) {
            case kNull: return Value();
            case kFalse: return Value(false);
            case kTrue: return Value(true);
            case kInteger: return Value(static_cast<std::int64_t>(Fixed()));
            case kDouble: {
                std::uint64_t bits = Fixed();
                double d;
                std::memcpy(&d, &bits, sizeof d);
                return Value(d);
            }
            case kString: return Value(Bytes());
            case kMap: return Value(Entries(depth + 1));
            case kList: {
                std::uint64_t n = Count();
                ValueList l;
                l.reserve(n);
                for (std::uint64_t i = 0; i < n; ++i) l.push_back(Get(depth + 1));
                return Value(std::move(l));
            }
            default: Unreadable();
        }
    }
    char Byte() {
        if (pos_ >= in_.size()) Unreadable();
        return in_[pos_++];
    }
    std::uint64_t Varint() {
        std::uint64_t n = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            auto b = static_cast<unsigned char>(Byte());
            n |= static_cast<std::uint64_t>(b & 0x7f) << shift;
            if (!(b & 0x80)) return n;
        }
        Unreadable();
    }
    std::uint64_t Fixed() {
        if (in_.size() - pos_ < 8) Unreadable();
        std::uint64_t n = FixedAt(in_, pos_);
        pos_ += 8;
        return n;
    }
    std::string Bytes() { return std::string(BytesView()); }

    std::string_view in_;
    std::size_t pos_ = 0;
};

// A stored map's entry, as views into the stored bytes: its name, its value, and the whole entry.
struct StoredEntry {
    std::string_view name, value, entry;
};

// Reads the entries of a stored map at the reader's position (its count) onto `entries`, checking them
// as the decoder does.
void ReadEntries(Reader& in, int depth, std::vector<StoredEntry>& entries) {
    in.Entries(depth, [&](std::string_view name, std::string_view value, std::string_view entry) {
        entries.push_back({name, value, entry});
    });
}

// Whether a scalar encodes to exactly `stored`, the bytes of a stored value (already checked).
bool EncodesTo(const Value& value, std::string_view stored) {
    const auto tag = static_cast<unsigned char>(stored[0]);
    switch (value.type()) {
        case Value::Type::Null: return tag == kNull;
        case Value::Type::Bool: return tag == (value.AsBool() ? kTrue : kFalse);
        case Value::Type::Integer:
            return tag == kInteger && FixedAt(stored, 1) == static_cast<std::uint64_t>(value.AsInteger());
        case Value::Type::Double: {
            const double d = value.AsDouble();
            std::uint64_t bits;
            std::memcpy(&bits, &d, sizeof bits);
            return tag == kDouble && FixedAt(stored, 1) == bits;
        }
        case Value::Type::String: {
            if (tag != kString) return false;
            Reader text(stored.substr(1));
            return text.BytesView() == value.AsString();
        }
        case Value::Type::Map:
        case Value::Type::List: return false;
    }
    return false;
}

// MergeFields over encoded bytes: writes the stored map at `in` with `sent` merged in, exactly as the
// merged map would be encoded, copying the stored entries the merge leaves alone as they are. `entries`
// is scratch space shared by the levels of the merge (each level works on its own end of it).
void MergeEntries(Reader& in, const ValueMap& sent, int depth, Writer& out, std::vector<StoredEntry>& entries) {
    const std::size_t first = entries.size();
    ReadEntries(in, depth, entries);
    const std::size_t last = entries.size();

    // Both are in name order: count the merged fields, then write them.
    std::uint64_t count = 0;
    {
        std::size_t i = first;
        auto it = sent.begin();
        for (; i < last && it != sent.end(); ++count) {
            const int order = entries[i].name.compare(it->first);
            if (order <= 0) ++i;
            if (order >= 0) ++it;
        }
        count += (last - i) + static_cast<std::uint64_t>(std::distance(it, sent.end()));
    }
    out.Varint(count);
    std::size_t i = first;
    for (const auto& [name, value] : sent) {
        while (i < last && entries[i].name < name) out.Raw(entries[i++].entry);
        if (i < last && entries[i].name == name) {
            const StoredEntry stored = entries[i++];  // a copy: the level below may grow `entries`
            if (value.IsMap() && static_cast<unsigned char>(stored.value[0]) == kMap) {
                // Maps merge field by field, at every depth.
                out.Name(name);
                out.PutTag(kMap);
                Reader inner(stored.value.substr(1));
                MergeEntries(inner, value.AsMap(), depth + 1, out, entries);
                out.CheckSize();
                continue;
            }
            // A value sent as it is stored (most of what the app sends again) keeps its stored bytes.
            if (EncodesTo(value, stored.value)) {
                out.Raw(stored.entry);
                continue;
            }
        }
        out.Name(name);
        out.Put(value, depth);
    }
    while (i < last) out.Raw(entries[i++].entry);
    entries.resize(first);
}

}  // namespace

nlohmann::json DisplayJson(const Value& v) {
    switch (v.type()) {
        case Value::Type::Null: return nullptr;
        case Value::Type::Bool: return v.AsBool();
        case Value::Type::Integer: return v.AsInteger();
        case Value::Type::Double: return v.AsDouble();
        case Value::Type::String: return v.AsString();
        case Value::Type::Map: {
            nlohmann::json o = nlohmann::json::object();
            for (const auto& [k, x] : v.AsMap()) o.emplace(k, DisplayJson(x));
            return o;
        }
        case Value::Type::List: {
            nlohmann::json a = nlohmann::json::array();
            for (const auto& x : v.AsList()) a.push_back(DisplayJson(x));
            return a;
        }
    }
    return nullptr;
}

std::string EncodeFields(const ValueMap& fields) {
    std::string out;
    EncodeFieldsInto(fields, out);
    return out;
}

void EncodeFieldsInto(const ValueMap& fields, std::string& out) { Writer(out).Fields(fields); }

ValueMap DecodeFields(std::string_view bytes) { return Reader(bytes).Fields(); }

void MergeEncodedFields(std::string_view stored, const ValueMap& sent, std::string& out) {
    thread_local std::vector<StoredEntry> entries;
    entries.clear();
    Reader in(stored);
    Writer w(out);
    in.Format();
    w.Format();
    MergeEntries(in, sent, 1, w, entries);
    in.End();
    w.CheckSize();
}

std::optional<std::string_view> EncodedTextField(std::string_view encoded, std::string_view name) {
    Reader in(encoded);
    in.Format();
    std::optional<std::string_view> text;
    in.Entries(1, [&](std::string_view field, std::string_view value, std::string_view) {
        if (field != name) return;
        Reader stored(value);
        if (stored.Tag() == kString) text = stored.BytesView();
    });
    in.End();
    return text;
}

bool IsValidUtf8(std::string_view text) {
    std::size_t i = 0, n = text.size();
    while (i < n) {
        // Most text is ASCII: 32, then 8 bytes at a time while none has its high bit set.
        while (i + 32 <= n) {
            std::uint64_t words[4];
            std::memcpy(words, text.data() + i, 32);
            if ((words[0] | words[1] | words[2] | words[3]) & 0x8080808080808080ull) break;
            i += 32;
        }
        while (i + 8 <= n) {
            std::uint64_t word;
            std::memcpy(&word, text.data() + i, 8);
            if (word & 0x8080808080808080ull) break;
            i += 8;
        }
        if (i >= n) break;
        auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t len;
        std::uint32_t cp;
        if ((c & 0xE0) == 0xC0) {
            len = 2;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (i + len > n) return false;
        for (std::size_t k = 1; k < len; ++k) {
            auto cc = static_cast<unsigned char>(text[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) || cp > 0x10FFFF ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += len;
    }
    return true;
}

std::string EncodeValueForDisplay(const Value& value) {
    return DisplayJson(value).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace arbook::cloud

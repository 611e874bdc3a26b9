#include "platform/cloud/value_codec.h"

#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>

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

class Writer {
public:
    explicit Writer(std::string& out) : out_(out) { out_.clear(); }
    void Fields(const ValueMap& fields) {
        out_.push_back(kFormat);
        Entries(fields, 1);
        if (out_.size() > kMaxDocumentBytes)
            Refuse("a document may hold at most " + std::to_string(kMaxDocumentBytes) + " bytes");
    }
private:
    void Entries(const ValueMap& m, int depth) {
        Varint(m.size());
        for (const auto& [name, v] : m) {
            if (name.empty()) Refuse("a field name must not be empty");
            if (!IsValidUtf8(name)) Refuse("text values and field names must be UTF-8");
            Bytes(name);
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
        if (out_.size() > kMaxDocumentBytes)
            Refuse("a document may hold at most " + std::to_string(kMaxDocumentBytes) + " bytes");
    }
    void Varint(std::uint64_t n) {
        while (n >= 0x80) {
            out_.push_back(static_cast<char>((n & 0x7f) | 0x80));
            n >>= 7;
        }
        out_.push_back(static_cast<char>(n));
    }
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
        if (in_.empty() || in_[0] != kFormat) Unreadable();
        pos_ = 1;
        ValueMap m = Entries(1);
        if (pos_ != in_.size()) Unreadable();
        return m;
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
    // A count of items, each at least one byte long: never more than the bytes left.
    std::uint64_t Count() {
        std::uint64_t n = Varint();
        if (n > in_.size() - pos_) Unreadable();
        return n;
    }
    std::uint64_t Fixed() {
        if (in_.size() - pos_ < 8) Unreadable();
        std::uint64_t n = 0;
        for (int i = 0; i < 8; ++i) n |= static_cast<std::uint64_t>(static_cast<unsigned char>(in_[pos_ + i])) << (8 * i);
        pos_ += 8;
        return n;
    }
    std::string Bytes() {
        std::uint64_t n = Count();
        std::string s(in_.substr(pos_, n));
        pos_ += n;
        return s;
    }

    std::string_view in_;
    std::size_t pos_ = 0;
};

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

}  // namespace

std::string EncodeFields(const ValueMap& fields) {
    std::string out;
    EncodeFieldsInto(fields, out);
    return out;
}

void EncodeFieldsInto(const ValueMap& fields, std::string& out) { Writer(out).Fields(fields); }

ValueMap DecodeFields(std::string_view bytes) { return Reader(bytes).Fields(); }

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

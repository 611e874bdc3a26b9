#include "platform/cloud/value_codec.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/cloud/error.h"

namespace arbook::cloud {
namespace {

using json = nlohmann::json;

[[noreturn]] void Refuse(const std::string& why) { throw CloudError(ErrorCode::InvalidArgument, why); }

json ToJsonValue(const Value& v, int depth, bool strict) {
    if (strict && depth > kMaxValueDepth)
        Refuse("values are nested more than " + std::to_string(kMaxValueDepth) + " levels deep");
    switch (v.type()) {
        case Value::Type::Null: return nullptr;
        case Value::Type::Bool: return v.AsBool();
        case Value::Type::Integer: return v.AsInteger();
        case Value::Type::Double:
            if (strict && !std::isfinite(v.AsDouble())) Refuse("a number must be finite (not NaN or infinite)");
            return v.AsDouble();
        case Value::Type::String: return v.AsString();
        case Value::Type::Map: {
            json o = json::object();
            for (const auto& [k, x] : v.AsMap()) {
                if (strict && k.empty()) Refuse("a field name must not be empty");
                o.emplace(k, ToJsonValue(x, depth + 1, strict));
            }
            return o;
        }
        case Value::Type::List: {
            json a = json::array();
            for (const auto& x : v.AsList()) a.push_back(ToJsonValue(x, depth + 1, strict));
            return a;
        }
    }
    return nullptr;
}

Value FromJsonValue(const json& j) {
    switch (j.type()) {
        case json::value_t::null: return Value();
        case json::value_t::boolean: return Value(j.get<bool>());
        case json::value_t::number_integer: return Value(j.get<std::int64_t>());
        case json::value_t::number_unsigned: {
            auto u = j.get<std::uint64_t>();
            if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
                throw CloudError(ErrorCode::DataLoss, "a stored integer is out of the 64-bit range");
            return Value(static_cast<std::int64_t>(u));
        }
        case json::value_t::number_float: return Value(j.get<double>());
        case json::value_t::string: return Value(j.get<std::string>());
        case json::value_t::object: {
            ValueMap m;
            for (auto it = j.begin(); it != j.end(); ++it) m.emplace(it.key(), FromJsonValue(it.value()));
            return Value(std::move(m));
        }
        case json::value_t::array: {
            ValueList l;
            l.reserve(j.size());
            for (const auto& x : j) l.push_back(FromJsonValue(x));
            return Value(std::move(l));
        }
        default: throw CloudError(ErrorCode::DataLoss, "a stored value has an unknown type");
    }
}

}  // namespace

std::string EncodeFields(const ValueMap& fields) {
    json o = json::object();
    for (const auto& [k, x] : fields) {
        if (k.empty()) Refuse("a field name must not be empty");
        o.emplace(k, ToJsonValue(x, 1, true));
    }
    std::string text;
    try {
        text = o.dump();
    } catch (const json::type_error&) {
        Refuse("text values and field names must be UTF-8");
    }
    if (text.size() > kMaxDocumentBytes)
        Refuse("a document may hold at most " + std::to_string(kMaxDocumentBytes) + " bytes");
    return text;
}

ValueMap DecodeFields(std::string_view text) {
    json j = json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) throw CloudError(ErrorCode::DataLoss, "a stored document is not readable");
    Value v = FromJsonValue(j);
    return std::move(v.AsMap());
}

bool IsValidUtf8(std::string_view text) {
    std::size_t i = 0, n = text.size();
    while (i < n) {
        auto c = static_cast<unsigned char>(text[i]);
        std::size_t len;
        std::uint32_t cp;
        if (c < 0x80) { ++i; continue; }
        if ((c & 0xE0) == 0xC0) { len = 2; cp = c & 0x1F; }
        else if ((c & 0xF0) == 0xE0) { len = 3; cp = c & 0x0F; }
        else if ((c & 0xF8) == 0xF0) { len = 4; cp = c & 0x07; }
        else return false;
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
    return ToJsonValue(value, 0, false).dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace arbook::cloud

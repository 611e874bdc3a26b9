/*
 * Copies, compares and prints document values. A map sits behind a unique_ptr, so copying goes
 * through the hand-written assignment, which the copy constructor also uses. Comparison recurses
 * into maps and lists through their own ==, while text output formats scalars here and hands maps
 * and lists to the codec's JSON writer.
 */
#include "platform/cloud/value.h"

#include <charconv>

#include "platform/cloud/value_codec.h"

namespace arbook::cloud {

Value::Value(ValueMap m) : v_(std::make_unique<ValueMap>(std::move(m))) {}

Value::Value(const Value& other) { *this = other; }

Value& Value::operator=(const Value& other) {
    if (this == &other) return *this;
    if (other.IsMap()) {
        v_ = std::make_unique<ValueMap>(other.AsMap());
    } else {
        std::visit(
            [this](const auto& x) {
                using X = std::decay_t<decltype(x)>;
                // The visitor is compiled for MapBox too, and a unique_ptr cannot be copied, so
                // this test is needed to build; maps took the branch above.
                if constexpr (!std::is_same_v<X, MapBox>) v_ = x;
            },
            other.v_);
    }
    return *this;
}

Value::~Value() = default;

bool operator==(const Value& a, const Value& b) {
    // Must come first: the accessors below throw when the type differs.
    if (a.type() != b.type()) return false;
    switch (a.type()) {
        case Value::Type::Null: return true;
        case Value::Type::Bool: return a.AsBool() == b.AsBool();
        case Value::Type::Integer: return a.AsInteger() == b.AsInteger();
        // NaN differs from itself, so a value holding it does not equal its own copy; 0.0 equals
        // -0.0.
        case Value::Type::Double: return a.AsDouble() == b.AsDouble();
        case Value::Type::String: return a.AsString() == b.AsString();
        case Value::Type::Map: return a.AsMap() == b.AsMap();
        case Value::Type::List: return a.AsList() == b.AsList();
    }
    return false;
}

std::string Value::ToText() const {
    switch (type()) {
        case Type::Null: return "";
        case Type::Bool: return AsBool() ? "true" : "false";
        case Type::Integer: return std::to_string(AsInteger());
        case Type::Double: {
            char buf[64];
            // 1.0 gives "1", the same text as the integer 1, though the two compare unequal.
            auto [end, ec] = std::to_chars(buf, buf + sizeof buf, AsDouble());
            return ec == std::errc() ? std::string(buf, end) : std::string();
        }
        case Type::String: return AsString();
        case Type::Map:
        case Type::List: return ToJson();
    }
    return "";
}

// Invalid UTF-8 is replaced rather than thrown on, and NaN or infinity prints as null.
std::string Value::ToJson() const { return EncodeValueForDisplay(*this); }

// Deep-copies the fields into a temporary map value.
std::string ToJson(const ValueMap& fields) { return EncodeValueForDisplay(Value(fields)); }

const char* Value::TypeName(Type t) {
    switch (t) {
        case Type::Null: return "null";
        case Type::Bool: return "bool";
        case Type::Integer: return "integer";
        case Type::Double: return "double";
        case Type::String: return "text";
        case Type::Map: return "map";
        case Type::List: return "list";
    }
    return "?";
}

}  // namespace arbook::cloud

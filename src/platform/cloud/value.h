#pragma once
// A value stored in a document field: null, bool, 64-bit integer, double, text, map or list.
// Equality is type-strict: 1 is not true, "1" is not 1, 1 is not 1.0, null is only null.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace arbook::cloud {

class Value;
using ValueMap = std::map<std::string, Value>;
using ValueList = std::vector<Value>;

class Value {
public:
    enum class Type { Null, Bool, Integer, Double, String, Map, List };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : v_(b) {}
    Value(int i) : v_(static_cast<std::int64_t>(i)) {}
    Value(long i) : v_(static_cast<std::int64_t>(i)) {}
    Value(long long i) : v_(static_cast<std::int64_t>(i)) {}
    Value(double d) : v_(d) {}
    Value(const char* s) : v_(std::string(s)) {}
    Value(std::string s) : v_(std::move(s)) {}
    Value(ValueMap m);
    Value(ValueList l) : v_(std::move(l)) {}

    Value(const Value& other);
    Value(Value&&) noexcept = default;
    Value& operator=(const Value& other);
    Value& operator=(Value&&) noexcept = default;
    ~Value();

    Type type() const { return static_cast<Type>(v_.index()); }
    bool IsNull() const { return type() == Type::Null; }
    bool IsBool() const { return type() == Type::Bool; }
    bool IsInteger() const { return type() == Type::Integer; }
    bool IsDouble() const { return type() == Type::Double; }
    bool IsString() const { return type() == Type::String; }
    bool IsMap() const { return type() == Type::Map; }
    bool IsList() const { return type() == Type::List; }

    // Typed access; each throws std::bad_variant_access for a value of another type.
    bool AsBool() const { return std::get<bool>(v_); }
    std::int64_t AsInteger() const { return std::get<std::int64_t>(v_); }
    double AsDouble() const { return std::get<double>(v_); }
    const std::string& AsString() const { return std::get<std::string>(v_); }
    const ValueMap& AsMap() const { return *std::get<MapBox>(v_); }
    ValueMap& AsMap() { return *std::get<MapBox>(v_); }
    const ValueList& AsList() const { return std::get<ValueList>(v_); }
    ValueList& AsList() { return std::get<ValueList>(v_); }

    // The value read as text, the way a field "used as its text" is shown: text as is, integers in
    // decimal, doubles in their shortest exact form, "true"/"false", "" for null, JSON for maps/lists.
    std::string ToText() const;
    // JSON text of the value (maps and lists included); for logs, tools and tests.
    std::string ToJson() const;

    friend bool operator==(const Value& a, const Value& b);
    friend bool operator!=(const Value& a, const Value& b) { return !(a == b); }

    static const char* TypeName(Type t);

private:
    // The map sits behind a pointer because a map of an incomplete type is not guaranteed to work.
    using MapBox = std::unique_ptr<ValueMap>;
    std::variant<std::monostate, bool, std::int64_t, double, std::string, MapBox, ValueList> v_;
};

// JSON text of a whole document's fields.
std::string ToJson(const ValueMap& fields);

}  // namespace arbook::cloud

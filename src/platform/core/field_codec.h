/*
 * Converts typed fields to and from JSON, with the converter chosen at compile time from the
 * field's C++ type. Read checks the value's shape and range, then stores it or refuses it through
 * the ReadContext, which carries the place of the value; lists narrow that place with At for each
 * item. References to objects and components only queue a closure in ctx.fixups, so whoever reads
 * the tree must run the queue once the objects exist and before the fields move. Write is the
 * reverse and turns empty references into null.
 */
#pragma once
// How each field type is read from and written to scene data.
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/asset.h"
#include "platform/core/event_list.h"
#include "platform/core/game_object.h"
#include "platform/core/json_lines.h"
#include "platform/core/math.h"

namespace arbook {

class Prefab;

// Looks up objects by scene id while references are resolved.
class ObjectFinder {
public:
    virtual ~ObjectFinder() = default;
    // Null means the id is unknown; reference fixups turn that into an error at the place of the
    // reference.
    virtual GameObject* Find(const std::string& id) = 0;
};

// Where in a scene file a value is; every error text starts with it.
struct ReadContext {
    std::string file;
    const JsonLineMap* lines = nullptr;
    std::string pointer;  // JSON pointer of the value
    std::string objectPath;
    std::string component;
    std::string field;
    // Reference fields are resolved once the whole tree exists.
    std::vector<std::function<void()>>* fixups = nullptr;
    // Used only when fixups run, through copies of the context, so the finder must live until the
    // queue has been worked off.
    ObjectFinder* finder = nullptr;

    // Without a finder every id counts as unknown, so a reference then fails with "no object with
    // id" instead of crashing.
    GameObject* FindObject(const std::string& id) const { return finder ? finder->Find(id) : nullptr; }
    // The line of the value when the line map is known, else 0.
    int Line() const;
    ReadContext At(const std::string& key) const;
    ReadContext At(std::size_t index) const;
    // Must not return: the codecs go straight on to v.get or a cast after calling it, relying on
    // the check having held.
    [[noreturn]] void Fail(const std::string& expected, const nlohmann::json& found) const;
    [[noreturn]] void FailText(const std::string& message) const;
};

// The error a scene file is refused with: where it is, and what is wrong.
struct SceneDataError {
    std::string file;
    int line = 0;  // 0: not yet known (filled in from the pointer by whoever has the line map)
    std::string pointer;
    std::string objectPath;
    std::string component;
    std::string field;
    std::string detail;
    // "file:line: object "A/B", component X, field "y" detail"
    std::string Text() const;
};


// Holds nothing, but is passed through every Write so that nested codecs share one signature.
struct WriteContext {};

std::string DescribeJson(const nlohmann::json& v);

template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
    using Type = T;
};

// One table per enum type, shared by all translation units because the member is inline. While it
// is empty, the enum codec accepts any int and writes plain numbers.
template <class E>
struct EnumNames {
    static inline std::vector<std::pair<std::string, int>> names;
};

// Component of `go` for a reference; typeName may be empty ("the first that fits").
Component* FindComponentForRef(const GameObject& go, const std::string& typeName,
                               const std::function<bool(const Component&)>& fits);
const std::string& RegisteredTypeName(const Component& c);

// An object handed to a method: the object itself, or its first component that is a T.
template <class T>
Ref<T> ObjectArgAs(const Ref<Object>& o) {
    // An empty or dead reference gives an empty result, which the caller has to check.
    if (!o.get()) return {};
    // The direct cast comes first, so an object that already is a T is passed on itself and not
    // swapped for a sibling component.
    if (auto* t = dynamic_cast<T*>(o.get())) return Ref<T>(t);
    if (auto* go = dynamic_cast<GameObject*>(o.get())) {
        if constexpr (std::is_same_v<T, Transform>) return Ref<T>(go->transform());
        return go->GetComponent<T>();
    }
    if (auto* c = dynamic_cast<Component*>(o.get())) {
        // A component also stands for its object: the result is that object, or the first T found
        // beside the component.
        if constexpr (std::is_same_v<T, GameObject>) return Ref<T>(c->gameObject());
        else if (c->gameObject()) return c->gameObject()->GetComponent<T>();
    }
    return {};
}

template <class M, class Enable = void>
struct FieldCodec {
    // The condition depends on M, so it fails only when a field of an unsupported type is really
    // used. The Enable parameter lets the specialisations below select whole families of types.
    static_assert(sizeof(M) == 0, "no scene-data codec for this field type");
};

template <>
struct FieldCodec<bool> {
    static std::string TypeName() { return "bool"; }
    static void Read(bool& m, const nlohmann::json& v, const ReadContext& ctx) {
        if (!v.is_boolean()) ctx.Fail(TypeName(), v);
        m = v.get<bool>();
    }
    static nlohmann::json Write(bool m, WriteContext&) { return m; }
};

template <class M>
struct FieldCodec<M, std::enable_if_t<std::is_integral_v<M> && !std::is_same_v<M, bool>>> {
    static std::string TypeName() { return "integer"; }
    // Integers outside the field's own type are refused, never wrapped.
    static std::string RangeName() {
        // Appended in steps: GCC 12 misreads the one-expression form as an overflow (-Warray-bounds).
        std::string s = "integer from ";
        // to_string promotes small types to int, so an 8-bit unsigned field reads "integer from 0
        // to 255" and not raw characters.
        s += std::to_string(std::numeric_limits<M>::min());
        s += " to ";
        s += std::to_string(std::numeric_limits<M>::max());
        return s;
    }
    static void Read(M& m, const nlohmann::json& v, const ReadContext& ctx) {
        // Tested before is_number_integer, which is true for unsigned values as well. The parser
        // stores non-negative integers as unsigned, so 300 for an 8-bit unsigned field arrives
        // here and is refused because 300 > 255.
        if (v.is_number_unsigned()) {
            const auto u = v.get<unsigned long long>();
            if (u > static_cast<unsigned long long>(std::numeric_limits<M>::max())) ctx.Fail(RangeName(), v);
            m = static_cast<M>(u);
        } else if (v.is_number_integer()) {
            const auto i = v.get<long long>();
            if constexpr (std::is_signed_v<M>) {
                if (i < static_cast<long long>(std::numeric_limits<M>::min()) ||
                    i > static_cast<long long>(std::numeric_limits<M>::max()))
                    ctx.Fail(RangeName(), v);
            } else {
                // The sign is tested before the cast. For a 64-bit unsigned field, -1 would
                // otherwise become the largest value, equal the limit and pass.
                if (i < 0 || static_cast<unsigned long long>(i) > std::numeric_limits<M>::max())
                    ctx.Fail(RangeName(), v);
            }
            m = static_cast<M>(i);
        } else if (v.is_number_float()) {
            // 3.0 is the integer 3; 3.5, infinities and values beyond the type are not.
            const double d = v.get<double>();
            // The finite test is needed on its own because infinity equals its own floor. 3.5
            // fails here with the plain type name, while 1e10 for a 32-bit field passes and gets
            // the range message below.
            if (!std::isfinite(d) || d != std::floor(d)) ctx.Fail(TypeName(), v);
            if (d < static_cast<double>(std::numeric_limits<M>::min()) ||
                d > static_cast<double>(std::numeric_limits<M>::max()))
                ctx.Fail(RangeName(), v);
            m = static_cast<M>(d);
        } else {
            ctx.Fail(TypeName(), v);
        }
    }
    static nlohmann::json Write(M m, WriteContext&) { return m; }
};

// A JSON number as a finite float: values a float cannot hold (1e300) are refused, so a dump never
// writes a null where a number was.
inline bool JsonToFiniteFloat(const nlohmann::json& v, float& out) {
    if (!v.is_number()) return false;
    const double d = v.get<double>();
    // Checked on the double, before narrowing, since converting a double beyond the float range is
    // undefined. On failure out keeps its old value.
    if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max())) return false;
    out = static_cast<float>(d);
    return true;
}

template <class M>
struct FieldCodec<M, std::enable_if_t<std::is_floating_point_v<M>>> {
    static std::string TypeName() { return "number"; }
    static void Read(M& m, const nlohmann::json& v, const ReadContext& ctx) {
        if (!v.is_number()) ctx.Fail(TypeName(), v);
        const double d = v.get<double>();
        // The limit is that of the field's own type: 1e300 is refused for a float and accepted for
        // a double.
        if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<M>::max()))
            ctx.Fail("finite " + TypeName(), v);
        m = static_cast<M>(d);
    }
    static nlohmann::json Write(M m, WriteContext&) { return m; }
};

template <>
struct FieldCodec<std::string> {
    static std::string TypeName() { return "text"; }
    static void Read(std::string& m, const nlohmann::json& v, const ReadContext& ctx) {
        if (!v.is_string()) ctx.Fail(TypeName(), v);
        m = v.get<std::string>();
    }
    static nlohmann::json Write(const std::string& m, WriteContext&) { return m; }
};

// Fixed-size float vectors as arrays of numbers.
template <int N, class V>
void ReadFloats(V& out, const nlohmann::json& v, const ReadContext& ctx, const std::string& what) {
    // The length must match exactly: [1, 2] for a 3D vector is refused, not padded with zero.
    if (!v.is_array() || v.size() != static_cast<std::size_t>(N)) ctx.Fail(what, v);
    for (int i = 0; i < N; ++i) {
        float f = 0;
        // The error describes the whole array, not the one bad element.
        if (!JsonToFiniteFloat(v[i], f)) ctx.Fail(what + " of finite numbers", v);
        out[i] = f;
    }
}

template <>
struct FieldCodec<Vec2> {
    static std::string TypeName() { return "2D vector [x, y]"; }
    static void Read(Vec2& m, const nlohmann::json& v, const ReadContext& ctx) { ReadFloats<2>(m, v, ctx, TypeName()); }
    // The braces make a JSON array, here [x, y]; nlohmann builds an object from such a list only
    // when every element is itself a pair starting with a string.
    static nlohmann::json Write(const Vec2& m, WriteContext&) { return {m.x, m.y}; }
};
template <>
struct FieldCodec<Vec3> {
    static std::string TypeName() { return "3D vector [x, y, z]"; }
    static void Read(Vec3& m, const nlohmann::json& v, const ReadContext& ctx) { ReadFloats<3>(m, v, ctx, TypeName()); }
    static nlohmann::json Write(const Vec3& m, WriteContext&) { return {m.x, m.y, m.z}; }
};
template <>
struct FieldCodec<Vec4> {
    static std::string TypeName() { return "4D vector [x, y, z, w]"; }
    static void Read(Vec4& m, const nlohmann::json& v, const ReadContext& ctx) { ReadFloats<4>(m, v, ctx, TypeName()); }
    static nlohmann::json Write(const Vec4& m, WriteContext&) { return {m.x, m.y, m.z, m.w}; }
};
// Rotations are written as Euler angles in degrees.
template <>
struct FieldCodec<Quat> {
    static std::string TypeName() { return "rotation [x, y, z] in degrees"; }
    static void Read(Quat& m, const nlohmann::json& v, const ReadContext& ctx) {
        Vec3 e;
        ReadFloats<3>(e, v, ctx, TypeName());
        m = math::Euler(e);
    }
    static nlohmann::json Write(const Quat& m, WriteContext&) {
        // Angles are derived from the quaternion, so they may differ from those read while meaning
        // the same rotation: a turn of 370 degrees can come back as 10.
        Vec3 e = math::ToEuler(m);
        return {e.x, e.y, e.z};
    }
};
// Colours as [r, g, b] or [r, g, b, a] in 0..1, or "#RRGGBB" / "#RRGGBBAA".
template <>
struct FieldCodec<Color> {
    static std::string TypeName() { return "colour [r, g, b, a] or \"#RRGGBBAA\""; }
    static void Read(Color& m, const nlohmann::json& v, const ReadContext& ctx);
    // Always four numbers, even if the colour was read from the "#" form.
    static nlohmann::json Write(const Color& m, WriteContext&) { return {m.r, m.g, m.b, m.a}; }
};

template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static std::string TypeName() {
        // With names A and B this gives: one of "A" "B". Without a table, any integer is allowed
        // and the text says so.
        std::string s = "one of";
        for (auto& [n, _] : EnumNames<E>::names) s += " \"" + n + "\"";
        return EnumNames<E>::names.empty() ? "integer" : s;
    }
    // A number is taken only when it is one of the named values.
    static void Read(E& m, const nlohmann::json& v, const ReadContext& ctx) {
        if (v.is_number()) {
            int i = 0;
            // Goes through the int codec, so 2.0 counts as 2, and 2.5 or a value beyond int is
            // refused before the names are compared.
            FieldCodec<int>::Read(i, v, ctx);
            // Starts true when there is no table, which lets every int through.
            bool named = EnumNames<E>::names.empty();
            for (auto& [n, value] : EnumNames<E>::names) named = named || value == i;
            if (!named) ctx.Fail(TypeName(), v);
            m = static_cast<E>(i);
            return;
        }
        // Names must match exactly, including case. A string without a match falls through to the
        // error below, as do the other JSON types.
        if (v.is_string())
            for (auto& [n, value] : EnumNames<E>::names)
                if (n == v.get<std::string>()) {
                    m = static_cast<E>(value);
                    return;
                }
        ctx.Fail(TypeName(), v);
    }
    static nlohmann::json Write(E m, WriteContext&) {
        // The first entry with the value wins, so if two names share a value the one listed
        // earlier is written.
        for (auto& [n, value] : EnumNames<E>::names)
            if (value == static_cast<int>(m)) return n;
        return static_cast<int>(m);
    }
};

template <class T>
struct FieldCodec<Ref<T>> {
    // is_base_of needs the complete type, so a file that uses this codec for a class must include
    // its definition; the forward declaration of Prefab above is not enough.
    static constexpr bool kAsset = std::is_base_of_v<Asset, T>;
    static constexpr bool kPrefab = std::is_same_v<T, Prefab>;
    static std::string TypeName() {
        if constexpr (kPrefab) return "template {\"prefab\": \"path\"}";
        else if constexpr (kAsset) return "asset {\"asset\": \"path\"}";
        else return "reference {\"ref\": \"objectId\"}";
    }
    static void Read(Ref<T>& m, const nlohmann::json& v, const ReadContext& ctx) {
        // Cleared first, so null leaves an empty reference and an old target never survives until
        // the fixup runs.
        m.Reset();
        if (v.is_null()) return;
        if constexpr (kAsset) {
            const char* key = kPrefab ? "prefab" : "asset";
            // Exactly one key is allowed, and it must suit the field: {"asset": "x"} is refused
            // where a template is expected.
            if (!v.is_object() || v.size() != 1 || !v.contains(key) || !v[key].is_string()) ctx.Fail(TypeName(), v);
            std::string error;
            // Unlike object references, assets are loaded during the read, so a failed load is
            // reported at once with the database's own message.
            auto asset = AssetDatabase::Load(typeid(T), v[key].get<std::string>(), error);
            if (!asset) ctx.FailText(error);
            m = Ref<T>(static_cast<T*>(asset.get()));
        } else {
            if (!v.is_object() || !v.contains("ref") || !v["ref"].is_string()) ctx.Fail(TypeName(), v);
            // Extra keys are refused so that a misspelt "component" does not silently select a
            // different component.
            for (auto& [key, _] : v.items())
                if (key != "ref" && key != "component") ctx.FailText("unknown key \"" + key + "\" in a reference");
            std::string id = v["ref"].get<std::string>();
            std::string type;
            if (v.contains("component")) {
                if (!v["component"].is_string()) ctx.Fail("component type name", v["component"]);
                type = v["component"].get<std::string>();
            }
            // The closure writes through this raw address, so the field must stay in place until
            // the fixups have run.
            Ref<T>* target = &m;
            // Copied because ctx may be a short-lived local, such as the per-item context of a
            // list, that is gone when the closure runs.
            ReadContext where = ctx;
            ctx.fixups->push_back([target, id, type, where] {
                GameObject* go = where.FindObject(id);
                if (!go) where.FailText("no object with id \"" + id + "\"");
                if constexpr (std::is_same_v<T, GameObject>) {
                    if (!type.empty()) where.FailText("a reference to an object takes no component");
                    *target = Ref<T>(go);
                } else if constexpr (std::is_same_v<T, Transform>) {
                    *target = Ref<T>(go->transform());
                } else {
                    // With no type text, the predicate limits the choice to components that can be
                    // cast to T.
                    Component* c = FindComponentForRef(*go, type, [](const Component& comp) {
                        return dynamic_cast<const T*>(&comp) != nullptr;
                    });
                    if (!c)
                        where.FailText("object \"" + id + "\" has no " +
                                       (type.empty() ? std::string("component of the field's type") : type));
                    T* t = dynamic_cast<T*>(c);
                    // The type text may name a component that exists but is not a T, so the cast
                    // result is checked as well.
                    if (!t) where.FailText(type + " on \"" + id + "\" does not fit the field's type");
                    *target = Ref<T>(t);
                }
            });
        }
    }
    static nlohmann::json Write(const Ref<T>& m, WriteContext&) {
        if (!m) return nullptr;
        if constexpr (kAsset) {
            return nlohmann::json{{kPrefab ? "prefab" : "asset", m->path}};
        } else {
            Object* o = m.Owner().get();
            if (auto* go = dynamic_cast<GameObject*>(o)) return nlohmann::json{{"ref", go->sceneId}};
            auto* c = dynamic_cast<Component*>(o);
            // A component without an object has no id to refer to, so it is written like an empty
            // reference.
            if (!c || !c->gameObject()) return nullptr;
            nlohmann::json j{{"ref", c->gameObject()->sceneId}};
            // Left out for Transform fields, as the object's id alone leads the fixup to its
            // transform.
            if (!std::is_same_v<T, Transform>) j["component"] = RegisteredTypeName(*c);
            return j;
        }
    }
};

template <class X>
struct FieldCodec<std::vector<X>> {
    static std::string TypeName() { return "list of " + FieldCodec<X>::TypeName(); }
    static void Read(std::vector<X>& m, const nlohmann::json& v, const ReadContext& ctx) {
        if (!v.is_array()) ctx.Fail(TypeName(), v);
        m.clear();
        m.resize(v.size());  // sized once, so reference fixups may keep element addresses
        for (std::size_t i = 0; i < v.size(); ++i) {
            ReadContext item = ctx.At(i);
            // The elements of vector<bool> are packed proxies that cannot bind to the bool& of
            // Read, so each goes through a local.
            if constexpr (std::is_same_v<X, bool>) {
                bool b = false;
                FieldCodec<bool>::Read(b, v[i], item);
                m[i] = b;
            } else {
                FieldCodec<X>::Read(m[i], v[i], item);
            }
        }
    }
    static nlohmann::json Write(const std::vector<X>& m, WriteContext& ctx) {
        // Starting from an explicit array makes an empty list come out as [], not null, which Read
        // would refuse.
        nlohmann::json out = nlohmann::json::array();
        for (const auto& x : m) {
            if constexpr (std::is_same_v<X, bool>) out.push_back(static_cast<bool>(x));
            else out.push_back(FieldCodec<X>::Write(x, ctx));
        }
        return out;
    }
};

// Events: [{"object": "id", "component": "Type", "method": "Name", "arg": value}, ...].
template <>
struct FieldCodec<EventList> {
    static std::string TypeName() { return "event list [{\"object\", \"component\", \"method\", \"arg\"}]"; }
    static void Read(EventList& m, const nlohmann::json& v, const ReadContext& ctx);
    static nlohmann::json Write(const EventList& m, WriteContext& ctx);
};

}  // namespace arbook

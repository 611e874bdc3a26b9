#pragma once
// The type registry: every component class that scene data may name registers here, in an explicit
// per-folder function (RegisterCoreTypes, RegisterArTypes, ...), with its base, factory, designer-set
// fields and the methods that scene data may call by name.
//
//   registry.Class<Spinner, Behaviour>("Spinner")
//       .Field("speed", &Spinner::speed)
//       .Field("target", &Spinner::target)
//       .Method("Reverse", &Spinner::Reverse);
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/component.h"
#include "platform/core/event_list.h"
#include "platform/core/field_codec.h"
#include "platform/core/game_object.h"

namespace arbook {

// A registration that cannot stand (a class registered before its base); fails the start-up.
struct RegistrationError : std::logic_error {
    using std::logic_error::logic_error;
};

enum class ArgKind { None, Bool, Int, Float, String, Object };
const char* ArgKindName(ArgKind k);

struct FieldInfo {
    std::string name;
    std::string typeName;  // what scene data must hold, for error texts ("float", "reference to Camera")
    std::function<void(Component&, const nlohmann::json&, const ReadContext&)> read;
    std::function<nlohmann::json(const Component&, WriteContext&)> write;
    // Drops the references a field holds (set for reference fields), so dead objects free each other.
    std::function<void(Component&)> clear;
    // Set for references a component cannot work without: what is wrong with the value, or "" when it
    // will do. A scene whose component breaks it is refused at load.
    std::function<std::string(const Component&)> require;
};

// The registered name of a class, or its C++ name when it is not registered.
std::string RegisteredName(std::type_index type);
// "an Image", "a RectTransform": for error texts.
std::string WithArticle(const std::string& noun);

template <class M>
struct HoldsRefs : IsRef<M> {};
template <class X>
struct HoldsRefs<std::vector<X>> : HoldsRefs<X> {};
template <>
struct HoldsRefs<EventList> : std::true_type {};

struct MethodInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    std::function<void(Component&, const MethodArg&)> call;
};

struct TypeInfo {
    std::string name;
    const TypeInfo* base = nullptr;
    std::type_index type = typeid(void);
    std::function<std::shared_ptr<Component>()> create;  // empty for abstract classes
    std::function<bool(const Component&)> isInstance;
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;
    // What the component is doing, for the scene dump only (its "state"; never read back): set by State().
    std::function<nlohmann::json(const Component&)> state;

    // Own fields and those of the bases, base first.
    std::vector<const FieldInfo*> AllFields() const;
    const FieldInfo* FindField(const std::string& field) const;
    const MethodInfo* FindMethod(const std::string& method) const;
    bool IsA(const TypeInfo& other) const;
};

namespace detail {
template <class F>
struct MemberFn;
template <class R, class C>
struct MemberFn<R (C::*)()> {
    using Arg = void;
};
template <class R, class C, class A>
struct MemberFn<R (C::*)(A)> {
    using Arg = A;
};
template <class R, class C>
struct MemberFn<R (C::*)() const> {
    using Arg = void;
};
template <class R, class C, class A>
struct MemberFn<R (C::*)(A) const> {
    using Arg = A;
};

template <class A>
constexpr ArgKind ArgKindOf() {
    using D = std::remove_cvref_t<A>;
    if constexpr (std::is_void_v<A>) return ArgKind::None;
    else if constexpr (std::is_same_v<D, bool>) return ArgKind::Bool;
    else if constexpr (std::is_integral_v<D> || std::is_enum_v<D>) return ArgKind::Int;
    else if constexpr (std::is_floating_point_v<D>) return ArgKind::Float;
    else if constexpr (std::is_same_v<D, std::string>) return ArgKind::String;
    else return ArgKind::Object;
}

// Turn a stored argument into the parameter type of the method.
template <class A>
std::remove_cvref_t<A> ConvertArg(const MethodArg& arg) {
    using D = std::remove_cvref_t<A>;
    if constexpr (std::is_same_v<D, bool>) {
        return std::holds_alternative<bool>(arg) ? std::get<bool>(arg) : false;
    } else if constexpr (std::is_integral_v<D> || std::is_enum_v<D>) {
        return static_cast<D>(std::holds_alternative<int>(arg) ? std::get<int>(arg) : 0);
    } else if constexpr (std::is_floating_point_v<D>) {
        if (std::holds_alternative<float>(arg)) return std::get<float>(arg);
        if (std::holds_alternative<int>(arg)) return static_cast<D>(std::get<int>(arg));
        return 0;
    } else if constexpr (std::is_same_v<D, std::string>) {
        return std::holds_alternative<std::string>(arg) ? std::get<std::string>(arg) : std::string();
    } else if constexpr (IsRef<D>::value) {
        if (!std::holds_alternative<Ref<Object>>(arg)) return D();
        return ObjectArgAs<typename IsRef<D>::Type>(std::get<Ref<Object>>(arg));
    } else if constexpr (std::is_pointer_v<D>) {
        if (!std::holds_alternative<Ref<Object>>(arg)) return nullptr;
        return ObjectArgAs<std::remove_pointer_t<D>>(std::get<Ref<Object>>(arg)).get();
    } else {
        static_assert(sizeof(D) == 0, "unsupported method argument type");
    }
}
}  // namespace detail

template <class T>
class ClassBuilder {
public:
    explicit ClassBuilder(TypeInfo& info) : info_(info) {}

    template <class M>
    ClassBuilder& Field(const std::string& name, M T::*member) {
        FieldInfo f;
        f.name = name;
        f.typeName = FieldCodec<M>::TypeName();
        f.read = [member](Component& c, const nlohmann::json& v, const ReadContext& ctx) {
            FieldCodec<M>::Read(static_cast<T&>(c).*member, v, ctx);
        };
        f.write = [member](const Component& c, WriteContext& ctx) {
            return FieldCodec<M>::Write(static_cast<const T&>(c).*member, ctx);
        };
        if constexpr (HoldsRefs<M>::value) f.clear = [member](Component& c) { static_cast<T&>(c).*member = M{}; };
        info_.fields.push_back(std::move(f));
        return *this;
    }

    // A reference field scene data must set, to an object that also carries every component in `With`
    // (for a component that reaches through it in its lifecycle steps):
    //   .RequiredField<Image>("fade", &ScreenFade::fade)
    template <class... With, class M>
    ClassBuilder& RequiredField(const std::string& name, M T::*member) {
        static_assert(IsRef<M>::value, "only a reference can be required");
        Field(name, member);
        FieldInfo& f = info_.fields.back();
        f.require = [member](const Component& c) -> std::string {
            using X = typename IsRef<M>::Type;
            const M& ref = static_cast<const T&>(c).*member;
            if (!ref) {
                if constexpr (std::is_base_of_v<Component, X>)
                    return "expected a reference to " + WithArticle(RegisteredName(typeid(X))) + ", found nothing";
                else return "expected a reference to an object, found nothing";
            }
            if constexpr (sizeof...(With) > 0) {
                const GameObject* go = nullptr;
                if constexpr (std::is_base_of_v<Component, X>) go = ref->gameObject();
                else go = ref.get();
                std::string missing;
                auto need = [&](bool has, std::type_index what) {
                    if (!has && missing.empty()) missing = RegisteredName(what);
                };
                (need(go && go->template GetComponent<With>(), typeid(With)), ...);
                if (!missing.empty())
                    return "expected an object with " + WithArticle(missing) + ", found \"" + (go ? go->name : "") +
                           "\" without one";
            }
            return {};
        };
        return *this;
    }

    // A field reached through accessors (for state kept private).
    template <class M>
    ClassBuilder& Property(const std::string& name, M (T::*getter)() const, void (T::*setter)(M)) {
        FieldInfo f;
        f.name = name;
        f.typeName = FieldCodec<std::remove_cvref_t<M>>::TypeName();
        f.read = [setter](Component& c, const nlohmann::json& v, const ReadContext& ctx) {
            std::remove_cvref_t<M> value{};
            FieldCodec<std::remove_cvref_t<M>>::Read(value, v, ctx);
            (static_cast<T&>(c).*setter)(value);
        };
        f.write = [getter](const Component& c, WriteContext& ctx) {
            return FieldCodec<std::remove_cvref_t<M>>::Write((static_cast<const T&>(c).*getter)(), ctx);
        };
        info_.fields.push_back(std::move(f));
        return *this;
    }

    // The run-time state the scene dump shows beside the fields (a playing clip and its time), never read back.
    template <class F>
    ClassBuilder& State(F fn) {
        info_.state = [fn](const Component& c) -> nlohmann::json { return fn(static_cast<const T&>(c)); };
        return *this;
    }

    // A method scene data may call by name: no argument or one bool, int, float, string or object argument.
    template <class F>
    ClassBuilder& Method(const std::string& name, F fn) {
        using Arg = typename detail::MemberFn<F>::Arg;
        MethodInfo m;
        m.name = name;
        m.arg = detail::ArgKindOf<Arg>();
        m.call = [fn](Component& c, const MethodArg& arg) {
            T& self = static_cast<T&>(c);
            if constexpr (std::is_void_v<Arg>) {
                (void)arg;
                (self.*fn)();
            } else {
                (self.*fn)(detail::ConvertArg<Arg>(arg));
            }
        };
        info_.methods.push_back(std::move(m));
        return *this;
    }

private:
    TypeInfo& info_;
};

class Registry {
public:
    static Registry& Get();

    // The base must be registered first: a class whose base is missing throws RegistrationError (the
    // start-up fails with the message) rather than losing its base's fields and type checks.
    template <class T, class Base>
    ClassBuilder<T> Class(const std::string& name) {
        static_assert(std::is_same_v<T, Base> || std::is_base_of_v<Base, T>, "Base must be a base of T");
        const TypeInfo* base = nullptr;
        if constexpr (!std::is_same_v<T, Base>) {
            base = FindByType(typeid(Base));
            if (!base) MissingBase(name);
        }
        TypeInfo& info = Add(name, typeid(T), base);
        if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
            info.create = [] {
                auto c = std::make_shared<T>();
                c->template PrepareAs<T>();
                return std::shared_ptr<Component>(std::move(c));
            };
        }
        info.isInstance = [](const Component& c) {
            if constexpr (std::is_same_v<T, Component>) return true;
            else return ComponentCast<T>(const_cast<Component*>(&c)) != nullptr;
        };
        return ClassBuilder<T>(info);
    }

    // Names for an enum's values, so scene data may write them as text.
    template <class E>
    void Enum(std::vector<std::pair<std::string, int>> names) {
        EnumNames<E>::names = std::move(names);
    }

    const TypeInfo* Find(const std::string& name) const;
    const TypeInfo* FindByType(std::type_index type) const;
    // The registered type of a component's dynamic class (walking up to the nearest registered base).
    const TypeInfo* TypeOf(const Component& c) const;
    std::vector<const TypeInfo*> All() const;

    // Call a registered method on a component; false (with the reason) when it cannot.
    bool Call(Component& target, const std::string& method, const MethodArg& arg, std::string* error = nullptr) const;
    // First live component of `target` that is an instance of the named type.
    Component* FindComponent(const GameObject& target, const std::string& typeName) const;

private:
    [[noreturn]] static void MissingBase(const std::string& name);
    TypeInfo& Add(const std::string& name, std::type_index type, const TypeInfo* base);
    std::unordered_map<std::string, std::unique_ptr<TypeInfo>> byName_;
    std::unordered_map<std::type_index, TypeInfo*> byType_;
    std::vector<TypeInfo*> order_;
};

// Registers Component, Behaviour, Transform and the other core classes.
void RegisterCoreTypes(Registry& registry);

}  // namespace arbook

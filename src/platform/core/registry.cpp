/*
 * Holds the table of component classes and uses it to turn scene data into typed values and method
 * calls. Classes are added base first, and each TypeInfo points to its base, so lookups of fields
 * and methods climb that chain. Reading an event list checks names and arguments at once but
 * queues the object links as fixups, to be run when the objects can be found by id. Invoke later
 * finds the component by name and calls through the registry. Errors in the data are thrown as
 * SceneDataError, carrying the place that ReadContext has tracked.
 */
#include "platform/core/registry.h"

#include <nlohmann/json.hpp>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/text_escape.h"

namespace arbook {

const char* ArgKindName(ArgKind k) {
    switch (k) {
        case ArgKind::None: return "no argument";
        case ArgKind::Bool: return "a bool argument";
        case ArgKind::Int: return "an integer argument";
        case ArgKind::Float: return "a number argument";
        case ArgKind::String: return "a text argument";
        case ArgKind::Object: return "an object argument";
    }
    return "?";
}

// Collects recursively, so inherited fields come before the class's own. The pointers refer into
// the fields vectors and are valid only while those stay unchanged.
std::vector<const FieldInfo*> TypeInfo::AllFields() const {
    std::vector<const FieldInfo*> out = base ? base->AllFields() : std::vector<const FieldInfo*>{};
    for (const auto& f : fields) out.push_back(&f);
    return out;
}

// Starts at this class and climbs, so a field declared here hides one of the same name in a base.
const FieldInfo* TypeInfo::FindField(const std::string& field) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (const auto& f : t->fields)
            if (f.name == field) return &f;
    return nullptr;
}

// Same climb as FindField: the most derived method of that name wins.
const MethodInfo* TypeInfo::FindMethod(const std::string& method) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (const auto& m : t->methods)
            if (m.name == method) return &m;
    return nullptr;
}

// Compares addresses, not names, which works because the registry keeps one TypeInfo per name. A
// type counts as being itself.
bool TypeInfo::IsA(const TypeInfo& other) const {
    for (const TypeInfo* t = this; t; t = t->base)
        if (t == &other) return true;
    return false;
}

Registry& Registry::Get() {
    static Registry registry;
    return registry;
}

// Logs and throws the same text, so the reason is in the log even if a caller catches the
// exception. It does not return.
void Registry::MissingBase(const std::string& name) {
    const std::string text = "Cannot register class " + name +
                             ": its base class is not registered yet (register the base first, in its "
                             "folder's registration, before the folders that derive from it)";
    Log::Error(text);
    throw RegistrationError(text);
}

// Returns the entry for the caller to fill with fields and methods. A repeated name reuses the
// same TypeInfo object, so its address, its place in order_ and the base pointers of derived
// classes stay valid; its old contents are wiped.
TypeInfo& Registry::Add(const std::string& name, std::type_index type, const TypeInfo* base) {
    // operator[] inserts an empty pointer for a new name, which is how the next test tells a first
    // registration from a repeat.
    auto& slot = byName_[name];
    if (!slot) {
        slot = std::make_unique<TypeInfo>();
        order_.push_back(slot.get());
    } else {
        // Registering again (every test fixture does) starts the class afresh.
        *slot = TypeInfo();
    }
    slot->name = name;
    slot->type = type;
    slot->base = base;
    byType_[type] = slot.get();
    return *slot;
}

const TypeInfo* Registry::Find(const std::string& name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second.get();
}

// Falls back to the compiler's own name for the type, which may be mangled and is meant only for
// messages.
std::string RegisteredName(std::type_index type) {
    if (const TypeInfo* t = Registry::Get().FindByType(type)) return t->name;
    return type.name();
}

// Goes by the first letter alone: "Image" gives "an Image", "Button" gives "a Button", and an
// empty noun gets "a ".
std::string WithArticle(const std::string& noun) {
    const bool vowel = !noun.empty() && std::string_view("AEIOUaeiou").find(noun[0]) != std::string_view::npos;
    return (vowel ? "an " : "a ") + noun;
}

const TypeInfo* Registry::FindByType(std::type_index type) const {
    auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : it->second;
}

// The exact dynamic type is tried first through the index; only a miss pays for the scan over all
// classes. Gives null when no registered class matches.
const TypeInfo* Registry::TypeOf(const Component& c) const {
    if (auto* t = FindByType(typeid(c))) return t;
    // An unregistered subclass: its nearest registered base is the most derived match.
    const TypeInfo* best = nullptr;
    // Depth is the number of bases above a class. If B derives from A and an unregistered C
    // derives from B, then A scores 0 and B scores 1, so B is chosen. On a tie the class
    // registered first stays.
    int bestDepth = -1;
    for (const TypeInfo* t : order_) {
        if (!t->isInstance || !t->isInstance(c)) continue;
        int depth = 0;
        for (const TypeInfo* b = t->base; b; b = b->base) ++depth;
        if (depth > bestDepth) {
            best = t;
            bestDepth = depth;
        }
    }
    return best;
}

std::vector<const TypeInfo*> Registry::All() const { return {order_.begin(), order_.end()}; }

// Matches by isInstance, so asking for a base class also finds a derived component. Dead
// components are skipped, and the first match in the object's component order wins.
Component* Registry::FindComponent(const GameObject& target, const std::string& typeName) const {
    const TypeInfo* type = Find(typeName);
    if (!type || !type->isInstance) return nullptr;
    for (const auto& c : target.components())
        if (c->IsAlive() && type->isInstance(*c)) return c.get();
    return nullptr;
}

// The method is looked up on the target's real class and then its bases, so a caller may have
// found the component under a base name. The argument is passed on as it is; for events,
// ReadEventArg has matched its kind beforehand.
bool Registry::Call(Component& target, const std::string& method, const MethodArg& arg, std::string* error) const {
    const TypeInfo* type = TypeOf(target);
    const MethodInfo* m = type ? type->FindMethod(method) : nullptr;
    if (!m) {
        if (error) *error = (type ? type->name : std::string("component")) + " has no method \"" + method + "\"";
        return false;
    }
    m->call(target, arg);
    return true;
}

// With a type name, only the first component of that type is considered: if it does not fit, the
// result is null and later ones are not tried. Without a name, the first living component that
// fits is taken.
Component* FindComponentForRef(const GameObject& go, const std::string& typeName,
                               const std::function<bool(const Component&)>& fits) {
    if (!typeName.empty()) {
        Component* c = Registry::Get().FindComponent(go, typeName);
        return c && fits(*c) ? c : nullptr;
    }
    for (const auto& c : go.components())
        if (c->IsAlive() && fits(*c)) return c.get();
    return nullptr;
}

const std::string& RegisteredTypeName(const Component& c) { return c.TypeName(); }

// ---- reading context ---------------------------------------------------------------------------

int ReadContext::Line() const { return lines ? lines->Find(pointer) : 0; }

std::string SceneDataError::Text() const {
    std::string s = file;
    // Appends in steps: GCC 12 misreads `"x" + std::to_string(n)` as an overlapping copy (-Wrestrict).
    if (line > 0) {
        s += ':';
        s += std::to_string(line);
    }
    s += ":";
    if (!objectPath.empty()) s += " object \"" + objectPath + "\"";
    if (!component.empty()) s += (objectPath.empty() ? " component " : ", component ") + component;
    if (!field.empty()) s += ", field \"" + field + "\"";
    // Escaping comes last so that it covers names and ids taken from the file as well as the
    // detail.
    return EscapeBytes(s + " " + detail);
}

// Returns a copy one level deeper and leaves this context unchanged, so siblings can each derive
// their own. The key is escaped as JSON Pointer requires: "a/b" is appended as "/a~1b". Working
// character by character keeps the "~" of a new "~1" from being escaped again.
ReadContext ReadContext::At(const std::string& key) const {
    ReadContext c = *this;
    std::string escaped;
    for (char ch : key) {
        if (ch == '~') escaped += "~0";
        else if (ch == '/') escaped += "~1";
        else escaped += ch;
    }
    c.pointer += "/" + escaped;
    return c;
}

ReadContext ReadContext::At(std::size_t index) const {
    ReadContext c = *this;
    c.pointer += '/';
    c.pointer += std::to_string(index);
    return c;
}

// Gives the kind and a shortened value for messages, such as: number 5.
std::string DescribeJson(const nlohmann::json& v) {
    // Raw bytes that are not UTF-8 are shown escaped, and a long value is cut at a character.
    std::string text = v.dump(-1, ' ', false, nlohmann::json::error_handler_t::ignore);
    if (v.is_string()) {
        // Appended in steps (GCC 12 -Wstringop-overflow false positive on `"x" + std::string`).
        text = "\"";
        text += EscapeBytes(v.get<std::string>());
        text += '"';
    }
    if (text.size() > 60) {
        // 57 bytes plus "..." make 60. The loop steps back while the cut falls on a UTF-8
        // continuation byte, so a character is dropped whole rather than split.
        std::size_t cut = 57;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
        text = text.substr(0, cut) + "...";
    }
    const char* kind = v.is_null()      ? "null"
                       : v.is_boolean() ? "bool"
                       : v.is_number()  ? "number"
                       : v.is_string()  ? "text"
                       : v.is_array()   ? "list"
                                        : "object";
    return std::string(kind) + " " + text;
}

void ReadContext::Fail(const std::string& expected, const nlohmann::json& found) const {
    FailText("expected " + expected + ", found " + DescribeJson(found));
}

// Always throws, and the readers below depend on it: they go on after a failed check as if the
// value were right.
void ReadContext::FailText(const std::string& message) const {
    throw SceneDataError{file, Line(), pointer, objectPath, component, field, message};
}

// ---- colours and events ------------------------------------------------------------------------

void FieldCodec<Color>::Read(Color& m, const nlohmann::json& v, const ReadContext& ctx) {
    if (v.is_string()) {
        std::string s = v.get<std::string>();
        // Accepts "#RRGGBB" or "#RRGGBBAA", that is 7 or 9 characters.
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#') ctx.Fail(TypeName(), v);
        float parts[4] = {1, 1, 1, 1};
        // i walks the digit pairs at 1, 3, 5 and perhaps 7, while k counts channels. "#FF8000"
        // gives 1, 128/255 (about 0.502) and 0, and alpha keeps its preset 1.
        for (std::size_t i = 1, k = 0; i < s.size(); i += 2, ++k) {
            std::size_t used = 0;
            int byte = 0;
            try {
                byte = std::stoi(s.substr(i, 2), &used, 16);
            } catch (...) {
                ctx.Fail(TypeName(), v);
            }
            // stoi stops quietly at the first character that is not a hex digit: "1g" parses as 1
            // with used at 1, so the count shows the leftover.
            if (used != 2) ctx.Fail(TypeName(), v);
            parts[k] = static_cast<float>(byte) / 255.0f;
        }
        m = {parts[0], parts[1], parts[2], parts[3]};
        return;
    }
    if (!v.is_array() || (v.size() != 3 && v.size() != 4)) ctx.Fail(TypeName(), v);
    float parts[4] = {1, 1, 1, 1};
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (!v[i].is_number()) ctx.Fail(TypeName(), v);
        // List values are taken as they are, neither divided by 255 nor clamped; with three
        // entries alpha stays 1.
        parts[i] = v[i].get<float>();
    }
    m = {parts[0], parts[1], parts[2], parts[3]};
}

namespace {
// Checks the JSON argument against the kind the method declares and stores it in b.arg with the
// matching type. A null arg pointer means the key is absent, which differs from a JSON null.
void ReadEventArg(EventBinding& b, const MethodInfo& method, const nlohmann::json* arg, const ReadContext& ctx) {
    auto fail = [&] {
        ctx.FailText("method \"" + b.method + "\" of " + b.component + " takes " + ArgKindName(method.arg) +
                     ", found " + (arg ? DescribeJson(*arg) : std::string("none")));
    };
    if (method.arg == ArgKind::None) {
        // A method without an argument accepts an absent key or an explicit null.
        if (arg && !arg->is_null()) fail();
        return;
    }
    // fail throws, so arg can be dereferenced from here on.
    if (!arg) fail();
    switch (method.arg) {
        case ArgKind::Bool:
            if (!arg->is_boolean()) fail();
            b.arg = arg->get<bool>();
            break;
        case ArgKind::Int:
            // A number written as 2.0 is a float to the JSON library and is refused here, whereas
            // the Float case takes both 2 and 2.0.
            if (!arg->is_number_integer()) fail();
            b.arg = arg->get<int>();
            break;
        case ArgKind::Float:
            if (!arg->is_number()) fail();
            b.arg = arg->get<float>();
            break;
        case ArgKind::String:
            if (!arg->is_string()) fail();
            b.arg = arg->get<std::string>();
            break;
        case ArgKind::Object:
            // null, or {"ref": id}, which is resolved once the tree exists
            if (!arg->is_null() && (!arg->is_object() || !arg->contains("ref") || !(*arg)["ref"].is_string())) fail();
            // An empty reference rather than no value: it marks the argument as an object, so
            // Write puts out null instead of leaving the key off.
            b.arg = Ref<Object>();
            break;
        case ArgKind::None: break;
    }
}
}  // namespace

void FieldCodec<EventList>::Read(EventList& m, const nlohmann::json& v, const ReadContext& ctx) {
    if (!v.is_array()) ctx.Fail(TypeName(), v);
    // Sized once, up front, because the fixups keep pointers to the elements. Growing or replacing
    // the vector before they have run would leave those pointers dangling.
    m.bindings.assign(v.size(), EventBinding{});
    for (std::size_t i = 0; i < v.size(); ++i) {
        ReadContext item = ctx.At(i);
        const auto& e = v[i];
        if (!e.is_object()) item.Fail("event {\"object\", \"component\", \"method\"}", e);
        for (auto& [key, _] : e.items())
            if (key != "object" && key != "component" && key != "method" && key != "arg")
                item.At(key).FailText("unknown key \"" + key + "\" in an event");
        for (const char* key : {"object", "component", "method"})
            if (!e.contains(key) || !e[key].is_string())
                item.FailText(std::string("an event needs \"") + key + "\" as text");
        EventBinding& b = m.bindings[i];
        b.component = e["component"].get<std::string>();
        b.method = e["method"].get<std::string>();
        // Type and method names are checked while reading, so a misspelt one is reported with its
        // own line and not when the event fires.
        const TypeInfo* type = Registry::Get().Find(b.component);
        if (!type) item.At("component").FailText("unknown component type \"" + b.component + "\"");
        const MethodInfo* method = type->FindMethod(b.method);
        if (!method) item.At("method").FailText(b.component + " has no method \"" + b.method + "\"");
        const nlohmann::json* arg = e.contains("arg") ? &e["arg"] : nullptr;
        ReadContext argCtx = item.At("arg");
        ReadEventArg(b, *method, arg, argCtx);
        std::string objectId = e["object"].get<std::string>();
        // ReadEventArg has already made sure that "ref" is text. An empty string stands for no
        // object, and the fixup then leaves the empty reference in place.
        std::string argRef = (method->arg == ArgKind::Object && arg && arg->is_object()) ? (*arg)["ref"].get<std::string>() : "";
        EventBinding* target = &b;
        // Objects may refer to ones that come later in the data, so ids are looked up when the
        // fixup runs. The strings and contexts are captured by value because these locals are gone
        // by then; the copied contexts still give the right line in an error.
        ctx.fixups->push_back([target, objectId, argRef, item, argCtx] {
            GameObject* go = item.FindObject(objectId);
            if (!go) item.At("object").FailText("no object with id \"" + objectId + "\"");
            if (!Registry::Get().FindComponent(*go, target->component))
                item.At("component").FailText("object \"" + objectId + "\" has no " + target->component);
            target->target = Ref<GameObject>(go);
            if (!argRef.empty()) {
                GameObject* a = item.FindObject(argRef);
                if (!a) argCtx.FailText("no object with id \"" + argRef + "\"");
                target->arg = Ref<Object>(a);
            }
        });
    }
}

// The reverse of Read, using ids in place of pointers.
nlohmann::json FieldCodec<EventList>::Write(const EventList& m, WriteContext&) {
    nlohmann::json out = nlohmann::json::array();
    for (const auto& b : m.bindings) {
        // Tests the held pointer, not whether the object is alive, so a dead target still writes
        // its id. Without a target the id is written as empty text.
        nlohmann::json e{{"object", b.target.get() ? b.target->sceneId : std::string()},
                         {"component", b.component},
                         {"method", b.method}};
        // The type held in b.arg decides the output: no value leaves "arg" out, an object becomes
        // {"ref": id}, and the rest is written as plain JSON.
        std::visit(
            [&](const auto& a) {
                using A = std::decay_t<decltype(a)>;
                if constexpr (std::is_same_v<A, std::monostate>) {
                } else if constexpr (std::is_same_v<A, Ref<Object>>) {
                    // Null for an empty reference and for an object that is not a GameObject; both
                    // are written as null.
                    auto* go = dynamic_cast<GameObject*>(a.get());
                    e["arg"] = go ? nlohmann::json{{"ref", go->sceneId}} : nlohmann::json(nullptr);
                } else {
                    e["arg"] = a;
                }
            },
            b.arg);
        out.push_back(std::move(e));
    }
    return out;
}

// Runs the bindings from the data first, in order, and then the listeners added in code.
void EventList::Invoke() const {
    // Copies: a handler may change this list.
    auto bindingsCopy = bindings;
    for (const auto& b : bindingsCopy) {
        // Tested just before each call, so a target that died through an earlier handler is
        // skipped without a message.
        if (!b.target) continue;
        // Looked up again at each firing, because components may have come or gone since loading;
        // a missing one is logged and the remaining bindings still run.
        Component* c = Registry::Get().FindComponent(*b.target, b.component);
        if (!c) {
            Log::Warning("Event target \"" + b.target->name + "\" has no " + b.component);
            continue;
        }
        Registry::Get().Call(*c, b.method, b.arg);
    }
    // Copied only after the bindings have run: a listener that a binding adds is called in this
    // same round, while one added by another listener waits for the next Invoke.
    auto listenersCopy = listeners_;
    for (const auto& fn : listenersCopy) fn();
}

}  // namespace arbook

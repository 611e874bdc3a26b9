/*
 * Turns scene JSON into trees of objects with components, and live objects back into JSON. Builder
 * walks the document recursively, creates objects and components, and lets each registered field
 * read its own value; references wait as fixups, since their targets may not exist yet. Resolve
 * has to run after the whole tree is built: it runs the fixups and then checks the required
 * references. Errors in the data travel as SceneDataError to the public functions, which turn them
 * into a text and drop what was built. The dump functions go the other way through the same
 * registered fields.
 */
#include "platform/core/scene_data.h"

#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "platform/core/engine.h"
#include "platform/core/prefab.h"
#include "platform/core/registry.h"
#include "platform/core/scene.h"

namespace arbook {
namespace {

using nlohmann::json;

// Keys outside these sets stop the load, so a misspelt key is reported instead of silently having
// no effect.
const std::unordered_set<std::string> kObjectKeys = {"id",         "name",     "tag",    "layer",    "active",
                                                     "position",   "rotation", "scale",  "components", "children",
                                                     "prefab",     "overrides"};
// "state" is what a dump shows a component doing; reading a dump back (a copy) passes over it.
const std::unordered_set<std::string> kComponentKeys = {"type", "enabled", "fields", "state"};
const std::unordered_set<std::string> kOverrideKeys = {"object", "component", "enabled", "fields"};

// Borrows the document. Read contexts point into its line table and some are kept for Resolve, so
// the document must live until Resolve is done. One tree can mix sources: a template's objects
// come from the template's file, the additions to an instance from the file holding the entry.
struct Source {
    const JsonWithLines* doc;
    std::string file;
};

// Serves one load: the id table, fixups, limits and template chain are shared by every nested
// Build call. Call Build for each root, then Resolve once. Contexts hold pointers to this builder,
// so it must stay in place while they are in use.
class Builder : public ObjectFinder {
public:
    // The suffix is added to the ids of the new objects so that a copy does not clash with its
    // original. allowOutside lets references reach objects already in the engine when the loaded
    // data has no match.
    Builder(std::string idSuffix, bool allowOutside) : idSuffix_(std::move(idSuffix)), allowOutside_(allowOutside) {}

    // `j` is the object's value in src's document, at `pointer` (for error lines).
    std::shared_ptr<GameObject> Build(const Source& src, const json& j, const std::string& pointer,
                                      const std::string& parentPath, const std::string& idPrefix) {
        ReadContext ctx = Context(src, pointer, parentPath);
        if (!j.is_object()) ctx.Fail("an object {\"name\", \"components\", ...}", j);
        // Checked before going deeper: the builder recurses once per level.
        struct Level {
            // Lowers the depth again on every way out, whether by return or by exception.
            int& depth;
            explicit Level(int& d) : depth(++d) {}
            ~Level() { --depth; }
        } level(objectDepth_);
        if (objectDepth_ > kMaxObjectDepth)
            ctx.FailText("objects nest deeper than " + std::to_string(kMaxObjectDepth) + " levels" + ChainText());
        for (auto& [key, _] : j.items())
            if (!kObjectKeys.count(key)) ctx.At(key).FailText("unknown key \"" + key + "\" in an object");
        // Taken before an object is made or counted: the nested Build of the template's root makes
        // and counts the one object this entry stands for.
        if (j.contains("prefab")) return BuildTemplateInstance(src, parentPath, idPrefix, j, ctx);
        if (j.contains("overrides")) ctx.At("overrides").FailText("only a template instance has overrides");
        std::string name = "GameObject";
        if (j.contains("name")) FieldCodec<std::string>::Read(name, j["name"], ctx.At("name"));
        if (++objectCount_ > kMaxObjectsPerLoad)
            ctx.FailText("one load makes more than " + std::to_string(kMaxObjectsPerLoad) + " objects" + ChainText());
        auto go = std::make_shared<GameObject>(name);
        // Kept as text and passed down, because an object is joined to its parent only after it is
        // complete. "Room" with a child "Lamp" gives "Room/Lamp".
        std::string path = parentPath.empty() ? name : parentPath + "/" + name;
        ctx.objectPath = path;
        AssignId(*go, j, ctx, idPrefix);
        ApplyObjectKeys(*go, j, ctx);

        BuildContents(src, *go, j, ctx, path, idPrefix);
        return go;
    }

    // References are set once the whole tree exists; then the required ones are checked.
    void Resolve() {
        for (std::size_t i = 0; i < fixups_.size(); ++i) fixups_[i]();
        // Has to follow the fixups: a required reference stays empty until its fixup has set it.
        for (const auto& [c, type, ctx] : required_)
            for (const FieldInfo* f : type->AllFields()) {
                if (!f->require) continue;
                std::string problem = f->require(*c);
                if (problem.empty()) continue;
                // Extends the context saved when the component was built, so the error points to
                // the field's place in the file the component came from.
                ReadContext fctx = ctx.At("fields").At(f->name);
                fctx.field = f->name;
                fctx.FailText(problem);
            }
    }

private:
    // " (templates: a.json -> b.json)" while templates are being expanded.
    std::string ChainText() const {
        if (chain_.empty()) return "";
        std::string s = " (templates: ";
        for (std::size_t i = 0; i < chain_.size(); ++i) s += (i ? " -> " : "") + chain_[i];
        return s + ")";
    }

    ReadContext Context(const Source& src, const std::string& pointer, const std::string& objectPath) {
        ReadContext ctx;
        ctx.file = src.file;
        ctx.lines = &src.doc->lines;
        ctx.pointer = pointer;
        ctx.objectPath = objectPath;
        ctx.fixups = &fixups_;
        ctx.finder = this;
        return ctx;
    }

    // Looks among the objects of this load first, so that references inside a copied tree lead to
    // the new copies and not to the originals, which are live in the engine under their own ids.
    // Returns null when nothing matches and outside objects are not allowed.
    GameObject* Find(const std::string& id) override {
        auto it = ids_.find(id);
        if (it != ids_.end()) return it->second;
        if (!idSuffix_.empty()) {
            auto copy = ids_.find(id + idSuffix_);
            if (copy != ids_.end()) return copy->second;
        }
        if (allowOutside_) return Engine::Get().FindById(id).get();
        return nullptr;
    }

    // Gives the object its id and enters it in the table. With prefix "door1/", id "knob" and
    // suffix "#2", the key is "door1/knob" and the object's own id "door1/knob#2". A generated id
    // takes the suffix but no prefix.
    void AssignId(GameObject& go, const json& j, const ReadContext& ctx, const std::string& idPrefix) {
        std::string id;
        if (j.contains("id")) {
            FieldCodec<std::string>::Read(id, j["id"], ctx.At("id"));
            if (id.empty()) ctx.At("id").FailText("an object id cannot be empty");
            id = idPrefix + id;
        } else {
            id = Engine::Get().NewObjectId();
        }
        std::string key = id;
        id += idSuffix_;
        // Both forms are looked up because both are entered below; without a suffix they are the
        // same text.
        if (ids_.count(key) || ids_.count(id)) ctx.At("id").FailText("duplicate object id \"" + key + "\"");
        go.sceneId = id;
        // The form without the suffix is what references in the data use, so it has to lead to the
        // new object.
        ids_[key] = &go;
        if (!idSuffix_.empty()) ids_[id] = &go;
    }

    // Touches only what the entry names. For a template instance this runs a second time on the
    // same object, so a key left out keeps the template's value.
    void ApplyObjectKeys(GameObject& go, const json& j, const ReadContext& ctx) {
        if (j.contains("tag")) FieldCodec<std::string>::Read(go.tag, j["tag"], ctx.At("tag"));
        if (j.contains("layer")) {
            FieldCodec<int>::Read(go.layer, j["layer"], ctx.At("layer"));
            if (go.layer < 0 || go.layer > 31) ctx.At("layer").Fail("a layer 0..31", j["layer"]);
        }
        if (j.contains("active")) {
            bool active = true;
            FieldCodec<bool>::Read(active, j["active"], ctx.At("active"));
            go.SetActive(active);
        }
        Transform* t = go.transform();
        if (j.contains("position")) {
            Vec3 p;
            FieldCodec<Vec3>::Read(p, j["position"], ctx.At("position"));
            t->SetLocalPosition(p);
        }
        if (j.contains("rotation")) {
            Quat q;
            FieldCodec<Quat>::Read(q, j["rotation"], ctx.At("rotation"));
            t->SetLocalRotation(q);
        }
        if (j.contains("scale")) {
            Vec3 s;
            FieldCodec<Vec3>::Read(s, j["scale"], ctx.At("scale"));
            t->SetLocalScale(s);
        }
    }

    // An object's own components and children (for a template instance: added to the template's).
    void BuildContents(const Source& src, GameObject& go, const json& j, const ReadContext& ctx,
                       const std::string& path, const std::string& idPrefix) {
        // Components come before children, so fixups and required checks are queued for an object
        // before those of its children.
        if (j.contains("components")) {
            const json& comps = j["components"];
            ReadContext cctx = ctx.At("components");
            if (!comps.is_array()) cctx.Fail("a list of components", comps);
            for (std::size_t i = 0; i < comps.size(); ++i) BuildComponent(go, comps[i], cctx.At(i));
        }
        if (j.contains("children")) {
            const json& kids = j["children"];
            ReadContext kctx = ctx.At("children");
            if (!kids.is_array()) kctx.Fail("a list of objects", kids);
            for (std::size_t i = 0; i < kids.size(); ++i) {
                // Only the pointer is passed on; Build makes a fresh context from it, the source
                // and the parent path.
                auto child = Build(src, kids[i], kctx.At(i).pointer, path, idPrefix);
                child->transform()->SetParent(go.transform(), false);
            }
        }
    }

    // Only a Behaviour can be switched off. Other components accept "enabled": true, since a dump
    // writes that key for each component, and refuse false.
    static void ApplyEnabled(Component& c, const std::string& typeName, const json& j, const ReadContext& ctx) {
        if (!j.contains("enabled")) return;
        bool enabled = true;
        FieldCodec<bool>::Read(enabled, j["enabled"], ctx.At("enabled"));
        auto* b = ComponentCast<Behaviour>(&c);
        if (!b) {
            if (!enabled) ctx.At("enabled").FailText(typeName + " cannot be disabled");
            return;
        }
        b->SetEnabled(enabled);
    }

    // Fields that are not named keep the value they have: the default for a new component, the
    // template's value for an override.
    static void ApplyFields(Component& c, const TypeInfo& type, const json& j, const ReadContext& ctx) {
        if (!j.contains("fields")) return;
        const json& fields = j["fields"];
        ReadContext fctx = ctx.At("fields");
        if (!fields.is_object()) fctx.Fail("an object of field values", fields);
        for (auto& [key, value] : fields.items()) {
            ReadContext vctx = fctx.At(key);
            vctx.field = key;
            const FieldInfo* f = type.FindField(key);
            if (!f) vctx.FailText(type.name + " has no field \"" + key + "\"");
            f->read(c, value, vctx);
        }
    }

    // {"object": "innerId" (default: the instance's root), "component": "Type", "enabled", "fields"}:
    // changes one component of the template's objects for this instance only.
    void ApplyOverride(GameObject& root, const std::string& parentPath, const std::string& instancePrefix,
                       const json& o, ReadContext ctx) {
        if (!o.is_object() || !o.contains("component") || !o["component"].is_string())
            ctx.Fail("an override {\"object\", \"component\", \"fields\"}", o);
        for (auto& [key, _] : o.items())
            if (!kOverrideKeys.count(key)) ctx.At(key).FailText("unknown key \"" + key + "\" in an override");
        GameObject* target = &root;
        if (o.contains("object")) {
            std::string inner;
            FieldCodec<std::string>::Read(inner, o["object"], ctx.At("object"));
            // The template's objects were entered under the instance's prefix: for instance
            // "door1" the inner id "knob" is found as "door1/knob".
            auto it = ids_.find(instancePrefix + inner);
            if (it == ids_.end()) ctx.At("object").FailText("the template has no object \"" + inner + "\"");
            target = it->second;
        }
        // The instance is not joined to its parent yet, so Path() starts at the instance's root
        // and the parent's path is put in front.
        ctx.objectPath = parentPath.empty() ? target->Path() : parentPath + "/" + target->Path();
        const std::string typeName = o["component"].get<std::string>();
        ctx.component = typeName;
        const TypeInfo* type = Registry::Get().Find(typeName);
        if (!type) ctx.At("component").FailText("unknown component type \"" + typeName + "\"");
        Component* c = nullptr;
        // Takes the first component that is an instance of the named type, so naming a base class
        // also matches a class derived from it.
        for (const auto& comp : target->components())
            if (type->isInstance && type->isInstance(*comp)) {
                c = comp.get();
                break;
            }
        if (!c) ctx.At("component").FailText("the object has no " + typeName + " to override");
        ApplyEnabled(*c, typeName, o, ctx);
        ApplyFields(*c, *type, o, ctx);
    }

    void BuildComponent(GameObject& go, const json& j, ReadContext ctx) {
        if (!j.is_object() || !j.contains("type") || !j["type"].is_string())
            ctx.Fail("a component {\"type\", \"fields\"}", j);
        for (auto& [key, _] : j.items())
            if (!kComponentKeys.count(key)) ctx.At(key).FailText("unknown key \"" + key + "\" in a component");
        std::string typeName = j["type"].get<std::string>();
        ctx.component = typeName;
        const TypeInfo* type = Registry::Get().Find(typeName);
        if (!type) ctx.At("type").FailText("unknown component type \"" + typeName + "\"");
        // A new object already has its transform; ApplyObjectKeys sets it before any component is
        // built.
        if (typeName == "Transform")
            ctx.At("type").FailText("the transform is set by the object's position, rotation and scale");
        // Abstract classes are registered without a factory.
        if (!type->create) ctx.At("type").FailText(typeName + " cannot be placed on an object");
        // The object takes over the component. The plain pointer is also kept in required_, so the
        // tree must stay alive until Resolve is done.
        Component* c = go.Attach(type->create(), false);
        // One entry per component is enough, since Resolve goes through all its fields. The check
        // waits until then because a fixup or a template instance's override may still supply the
        // reference.
        for (const FieldInfo* f : type->AllFields())
            if (f->require) {
                required_.push_back({c, type, ctx});
                break;
            }
        ApplyEnabled(*c, typeName, j, ctx);
        ApplyFields(*c, *type, j, ctx);
    }

    // A template instance: the template's objects, then the entry's placement, overrides, and added
    // components and children (those are read from the entry's own file).
    std::shared_ptr<GameObject> BuildTemplateInstance(const Source& src, const std::string& parentPath,
                                                      const std::string& idPrefix,
                                                      const json& j, const ReadContext& ctx) {
        Ref<Prefab> prefab;
        // The codec reads a reference in its object form, so the bare value is wrapped again as
        // {"prefab": value}.
        json ref = {{"prefab", j["prefab"]}};
        FieldCodec<Ref<Prefab>>::Read(prefab, ref, ctx.At("prefab"));
        // Counts templates inside templates, not objects. A template that contains itself ends
        // here with an error instead of recursing without end.
        if (++depth_ > 16) ctx.At("prefab").FailText("templates nest too deeply (a template that contains itself?)");
        // An entry without an id gets a generated one, so two instances of one template in the
        // same file do not produce the same inner ids.
        std::string entryId;
        if (j.contains("id")) FieldCodec<std::string>::Read(entryId, j["id"], ctx.At("id"));
        else entryId = Engine::Get().NewObjectId();
        // Contexts saved for Resolve point into this template's line table, so the builder holds
        // on to the prefab for as long as it holds them.
        keep_.push_back(prefab);
        Source inner{&prefab->data, prefab->file};
        chain_.push_back(prefab->file);
        // The pointer is empty because the object is the root of the template's document. The
        // prefix grows with each level: "lock" placed inside the template of "door1" gives its
        // objects ids that start with "door1/lock/".
        auto go = Build(inner, prefab->data.root, "", parentPath, idPrefix + entryId + "/");
        chain_.pop_back();
        --depth_;
        // The entry's own id names the instance's root too.
        if (!ids_.count(idPrefix + entryId)) ids_[idPrefix + entryId] = go.get();
        // The nested Build has used the template's own name; the entry's name replaces it, and the
        // path for errors is worked out again from the result.
        if (j.contains("name")) {
            FieldCodec<std::string>::Read(go->name, j["name"], ctx.At("name"));
        }
        const std::string path = parentPath.empty() ? go->name : parentPath + "/" + go->name;
        ReadContext instanceCtx = ctx;
        instanceCtx.objectPath = path;
        // The order decides what wins: the entry's keys replace the template's, then the overrides
        // change the template's components, and only then are new components and children added.
        // An override therefore cannot pick a component that the same entry adds.
        ApplyObjectKeys(*go, j, instanceCtx);
        if (j.contains("overrides")) {
            const json& list = j["overrides"];
            ReadContext octx = instanceCtx.At("overrides");
            if (!list.is_array()) octx.Fail("a list of overrides", list);
            for (std::size_t i = 0; i < list.size(); ++i)
                ApplyOverride(*go, parentPath, idPrefix + entryId + "/", list[i], octx.At(i));
        }
        // Uses the outer prefix, not the instance's: a child "lamp" added to instance "door1" has
        // the id "lamp", not "door1/lamp".
        BuildContents(src, *go, j, instanceCtx, path, idPrefix);
        return go;
    }

    std::string idSuffix_;
    bool allowOutside_;
    // Plain pointers into the tree being built, keyed by full id; with a suffix each object is
    // entered under both forms.
    std::unordered_map<std::string, GameObject*> ids_;
    std::vector<std::function<void()>> fixups_;
    std::vector<Ref<Prefab>> keep_;
    struct Required {
        Component* component;
        const TypeInfo* type;
        ReadContext ctx;
    };
    std::vector<Required> required_;
    // Nesting of templates only. objectDepth_ counts nested objects across template borders, and
    // objectCount_ only grows during a load.
    int depth_ = 0;
    int objectDepth_ = 0;
    int objectCount_ = 0;
    std::vector<std::string> chain_;  // template files being expanded, outermost first
};

// Rounds to four decimals so that tiny float errors do not show up in a dump. 359.99997 rounds to
// 360 and is written as 0.
json RoundAngles(const Vec3& e) {
    json out = json::array();
    for (int i = 0; i < 3; ++i) {
        double v = std::round(static_cast<double>(e[i]) * 1e4) / 1e4;
        if (v >= 360.0) v -= 360.0;
        if (v == 0.0) v = 0.0;  // no "-0"
        out.push_back(v);
    }
    return out;
}

}  // namespace

// Root objects arrive in one of two ways: built one at a time while the text is parsed, or from
// the finished document when the format was not known in time. Either way Resolve runs once at the
// end, since objects may refer to others that come later in the list.
bool SceneData::BuildScene(const std::string& text, const std::string& file, BuiltScene& out, std::string& error) {
    // Lines are only needed for an error text: parse without them, and again with them on failure.
    // Objects are built as the parser reads them, each one's JSON freed before the next is read: a
    // whole document of a large scene takes long to free, and grows faster than the scene.
    JsonWithLines doc;
    std::string parseError;
    out = BuiltScene{};
    try {
        ReadContext ctx;
        ctx.file = file;
        Builder builder("", false);
        Source src{&doc, file};
        // Objects are read as they come once the scene's format is known to be this one (it comes first
        // in files this system writes); before that, they are kept and built after the checks below.
        enum class Streaming { Undecided, Yes, No } streaming = Streaming::Undecided;
        const auto build = [&](std::size_t i, json& object, const json& rootSoFar) {
            if (streaming == Streaming::Undecided) {
                // Decided once, at the first object, from the keys that stand before the list. The
                // wide integer keeps a huge number from being cut down to a matching one.
                const bool known = rootSoFar.contains("format") && rootSoFar["format"].is_number_integer() &&
                                   rootSoFar["format"].get<long long>() == kSceneFormatVersion;
                streaming = known ? Streaming::Yes : Streaming::No;
            }
            // False leaves the object in the document for the loop after the checks.
            if (streaming == Streaming::No) return false;
            out.roots.push_back(builder.Build(src, object, "/objects/" + std::to_string(i), "", ""));
            return true;
        };
        if (!ParseJsonStreamingList(text, "objects", build, doc, parseError)) {
            // Objects that came before the syntax error have already been built and must go too.
            SceneData::ReleaseTree(out.roots);
            out = BuiltScene{};
            // "line N: ..." becomes "file:N: ..."
            if (parseError.rfind("line ", 0) == 0) {
                auto colon = parseError.find(':');
                error = file + ":" + parseError.substr(5, colon - 5) + ":" + parseError.substr(colon + 1);
            } else {
                error = file + ": " + parseError;
            }
            return false;
        }
        const json& root = doc.root;
        // Objects may already have been built when one of these checks fails; the catch block
        // drops them.
        if (!root.is_object()) ctx.Fail("a scene {\"format\", \"scene\", \"objects\"}", root);
        for (auto& [key, _] : root.items())
            if (key != "format" && key != "scene" && key != "objects")
                ctx.At(key).FailText("unknown key \"" + key + "\" in a scene");
        if (!root.contains("format")) ctx.FailText("a scene file starts with its \"format\" version");
        if (!root["format"].is_number_integer() || root["format"].get<int>() != kSceneFormatVersion)
            ctx.At("format").Fail("format " + std::to_string(kSceneFormatVersion), root["format"]);
        if (!root.contains("scene") || !root["scene"].is_string())
            ctx.FailText("a scene needs its \"scene\" name as text");
        if (!root.contains("objects") || !root["objects"].is_array())
            ctx.FailText("a scene needs an \"objects\" list");
        out.name = root["scene"].get<std::string>();
        // Builds the objects the callback declined; the ones it accepted are not expected in the
        // list any more.
        for (std::size_t i = 0; i < root["objects"].size(); ++i)
            out.roots.push_back(builder.Build(src, root["objects"][i], "/objects/" + std::to_string(i), "", ""));
        builder.Resolve();
    } catch (SceneDataError& e) {
        // Only for errors in this scene's own text. An error from a template carries the
        // template's file name, and its pointer would lead to the wrong place in this document.
        if (e.line == 0 && e.file == file) {
            JsonWithLines withLines;
            std::string ignored;
            if (ParseJsonWithLines(text, withLines, ignored)) e.line = withLines.lines.Find(e.pointer);
        }
        error = e.Text();
        // Resolve may have linked objects to each other before it failed, so the references are
        // cleared before the roots are let go.
        SceneData::ReleaseTree(out.roots);
        out = BuiltScene{};
        return false;
    }
    return true;
}

// Builds one object of an already parsed document for use among live objects: its ids get the
// suffix, and references with no match inside it are looked up in the engine.
bool SceneData::BuildObject(const JsonWithLines& doc, const std::string& pointer, const std::string& file,
                            const std::string& idSuffix, std::shared_ptr<GameObject>& out, std::string& error) {
    try {
        Builder builder(idSuffix, true);
        Source src{&doc, file};
        // The pointer has to exist in the document: at() reports a bad one with the JSON library's
        // own exception, which is not a SceneDataError. An empty pointer means the whole document.
        out = builder.Build(src, doc.root.at(json::json_pointer(pointer)), pointer, "", "");
        builder.Resolve();
    } catch (const SceneDataError& e) {
        error = e.Text();
        out.reset();
        return false;
    }
    return true;
}

// Empties the reference fields of a component, going by its registered type. Objects that hold
// each other through such fields could otherwise keep one another alive.
void SceneData::ReleaseReferences(Component& c) {
    const TypeInfo* type = Registry::Get().TypeOf(c);
    if (!type) return;
    for (const FieldInfo* f : type->AllFields())
        if (f->clear) f->clear(c);
}

// Clears references throughout the trees but leaves the parent and child links alone; the caller
// lets go of the roots afterwards.
void SceneData::ReleaseTree(const std::vector<std::shared_ptr<GameObject>>& roots) {
    for (const auto& r : roots) {
        if (!r) continue;
        for (const auto& c : r->components()) ReleaseReferences(*c);
        // Holds the children as shared pointers while their own subtrees are processed.
        std::vector<std::shared_ptr<GameObject>> kids;
        for (Transform* t : r->transform()->children())
            kids.push_back(std::static_pointer_cast<GameObject>(t->gameObject()->shared_from_this()));
        ReleaseTree(kids);
    }
}

// Gives an empty object when the component's type has no registration.
json SceneData::DumpComponent(const Component& c) {
    json fields = json::object();
    const TypeInfo* type = Registry::Get().TypeOf(c);
    WriteContext wctx;
    if (type)
        for (const FieldInfo* f : type->AllFields()) fields[f->name] = f->write(c, wctx);
    return fields;
}

json SceneData::DumpState(const Component& c) {
    const TypeInfo* type = Registry::Get().TypeOf(c);
    std::vector<const TypeInfo*> chain;
    // Inserting at the front puts the base first, so a derived class's value replaces a base's
    // value under the same key.
    for (const TypeInfo* t = type; t; t = t->base) chain.insert(chain.begin(), t);
    // Stays null when no class in the chain reports a state; DumpObject then leaves the "state"
    // key out.
    json state;
    for (const TypeInfo* t : chain)
        if (t->state) {
            json own = t->state(c);
            for (auto& [key, value] : own.items()) state[key] = value;
        }
    return state;
}

// Writes keys that Build accepts, so a dump can be read back as a copy. Objects that came from a
// template are written out in full, without a "prefab" key.
json SceneData::DumpObject(const GameObject& go, bool withState) {
    const Transform* t = go.transform();
    Vec3 p = t->localPosition(), s = t->localScale();
    json j{{"id", go.sceneId},
           {"name", go.name},
           {"tag", go.tag},
           {"layer", go.layer},
           {"active", go.activeSelf()},
           {"position", {p.x, p.y, p.z}},
           {"rotation", RoundAngles(t->localEulerAngles())},
           {"scale", {s.x, s.y, s.z}}};
    json comps = json::array();
    for (const auto& c : go.components()) {
        // The transform is already covered by position, rotation and scale, and BuildComponent
        // refuses it as a component.
        if (!c->IsAlive() || c.get() == static_cast<const Component*>(t)) continue;
        const TypeInfo* type = Registry::Get().TypeOf(*c);
        if (!type) continue;
        comps.push_back({{"type", type->name}, {"enabled", c->enabled()}, {"fields", DumpComponent(*c)}});
        if (withState)
            if (json state = DumpState(*c); !state.is_null()) comps.back()["state"] = std::move(state);
    }
    j["components"] = std::move(comps);
    json kids = json::array();
    for (Transform* child : t->children())
        if (child->gameObject()->IsAlive()) kids.push_back(DumpObject(*child->gameObject(), withState));
    j["children"] = std::move(kids);
    return j;
}

json SceneData::DumpScene(const Scene& scene, bool withState) {
    json objects = json::array();
    for (const auto& root : scene.roots())
        if (root->IsAlive()) objects.push_back(DumpObject(*root, withState));
    // The JSON library sorts an object's keys, so "format" is written before "objects"; that order
    // lets BuildScene build objects while parsing.
    return {{"format", kSceneFormatVersion}, {"scene", scene.name}, {"objects", std::move(objects)}};
}

// Sets one field of a live component through the same reader a load uses. Reference targets are
// looked up among the engine's objects, and the fixups run right after the read because there is
// no tree left to wait for.
bool SceneData::SetField(Component& c, const std::string& field, const json& value, std::string& error) {
    const TypeInfo* type = Registry::Get().TypeOf(c);
    const FieldInfo* f = type ? type->FindField(field) : nullptr;
    if (!f) {
        error = (type ? type->name : std::string("component")) + " has no field \"" + field + "\"";
        return false;
    }
    std::vector<std::function<void()>> fixups;
    ReadContext ctx;
    ctx.file = "set";
    ctx.component = type->name;
    ctx.field = field;
    // A component without an object gives an empty path in the error text.
    ctx.objectPath = c.gameObject() ? c.gameObject()->Path() : "";
    ctx.fixups = &fixups;
    struct LiveObjects : ObjectFinder {
        GameObject* Find(const std::string& id) override { return Engine::Get().FindById(id).get(); }
    } live;
    ctx.finder = &live;
    try {
        f->read(c, value, ctx);
        for (auto& fix : fixups) fix();
    } catch (const SceneDataError& e) {
        error = e.Text();
        return false;
    }
    return true;
}

}  // namespace arbook

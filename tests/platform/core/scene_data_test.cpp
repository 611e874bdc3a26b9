// Scene files: load, dump, reload; bad files refused whole with one clear error.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/core/engine.h"
#include "platform/core/prefab.h"
#include "platform/core/scene_data.h"
#include "probe.h"
#include "support/engine_fixture.h"

using namespace arbook;
using namespace arbook::testing;

namespace {

// The names given to the registry in SetUp are what scene text uses for these values. The numbers
// there are written by hand, so adding or reordering a mode means changing both places.
enum class Mode { Normal, Extended, Multi };

// A component with one field of every kind scene data knows.
class Everything : public Behaviour {
public:
    // flag, count and mode start at values other than those in kGoodScene, so the checks after a
    // load fail if the loader leaves them untouched.
    bool flag = false;
    int count = 0;
    float speed = 0;
    std::string text;
    Vec2 size{0, 0};
    Vec3 offset{0, 0, 0};
    Color tint;
    Quat turn{1, 0, 0, 0};
    Mode mode = Mode::Normal;
    // In scene text these references are object ids. Where the field holds a component, the
    // field's type decides which component of that object is meant, so {"ref": "c"} is enough for
    // anchor, while probe also names its component.
    Ref<GameObject> other;
    Ref<Probe> probe;
    Ref<Transform> anchor;
    Ref<Prefab> templ;
    std::vector<Ref<GameObject>> list;
    std::vector<float> numbers;
    EventList onDone;
    // Not registered as a field, so it is absent from dumps: the event run in the round-trip test
    // can raise it without making the two dumps differ.
    int calls = 0;
    void Hit() { ++calls; }
    // Takes an int so that an event entry has an argument type to be checked against: "arg": "two"
    // must be refused when the file is loaded, not when the event runs.
    void HitBy(int n) { calls += n; }
};

// Gives each test the registered types and a content folder holding one template, prefabs/ball, so
// no test depends on the program's real content.
class SceneDataTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        auto& r = Registry::Get();
        // The "bad enum" case expects its error to list the names in this order, so reordering the
        // list breaks that text.
        r.Enum<Mode>({{"Normal", 0}, {"Extended", 1}, {"Multi", 2}});
        // The strings are the keys used under "fields" in scene text, and the member pointers
        // supply the types. A member left out here is unknown to the loader, and naming it in a
        // file is an error.
        r.Class<Everything, Behaviour>("Everything")
            .Field("flag", &Everything::flag)
            .Field("count", &Everything::count)
            .Field("speed", &Everything::speed)
            .Field("text", &Everything::text)
            .Field("size", &Everything::size)
            .Field("offset", &Everything::offset)
            .Field("tint", &Everything::tint)
            .Field("turn", &Everything::turn)
            .Field("mode", &Everything::mode)
            .Field("other", &Everything::other)
            .Field("probe", &Everything::probe)
            .Field("anchor", &Everything::anchor)
            .Field("templ", &Everything::templ)
            .Field("list", &Everything::list)
            .Field("numbers", &Everything::numbers)
            .Field("onDone", &Everything::onDone)
            .Method("Hit", &Everything::Hit)
            .Method("HitBy", &Everything::HitBy);
        // Probe's counter is left out for the same reason as calls: events change it, and the
        // dumps must not.
        r.Class<Probe, Behaviour>("Probe").Field("label", &Probe::label).Method("Bump", &Probe::Bump).Method("Add", &Probe::Add);
        // Template paths are looked up below this folder, which is also the boundary that the
        // "../secret" case tries to leave.
        Paths::SetContent(dir.path());
        std::filesystem::create_directories(dir.path() / "prefabs");
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before a test reads it. The ids "ball" and "shine" become the second half of
        // instance ids such as "ball1/shine".
        std::ofstream(dir.path() / "prefabs/ball.json") << R"({"format": 1, "object": {
            "id": "ball", "name": "Ball", "components": [{"type": "Probe", "fields": {"label": "ball"}}],
            "children": [{"id": "shine", "name": "Shine"}]}})";
    }
    // gtest builds a new fixture object for each test, so each has its own folder, which exists
    // before SetUp and lasts until after TearDown.
    TempDir dir;
};

// The layout matters to several tests. "a" refers to "b", which comes later in the text, so
// references can only be resolved once the objects are known. "c" lies inside "a" and "b" outside
// it, which the copying test relies on. The inactive "C" and the disabled Probe on "b" must still
// be found by references and events.
const char* kGoodScene = R"({
  "format": 1,
  "scene": "Good",
  "objects": [
    {"id": "a", "name": "A", "tag": "Player", "layer": 8, "position": [1, 2, 3], "rotation": [10, 20, 30],
     "scale": [2, 2, 2],
     "components": [
       {"type": "Everything", "fields": {
          "flag": true, "count": 7, "speed": 0.5, "text": "hi", "size": [3, 4], "offset": [1, 0, -1],
          "tint": "#FF800080", "turn": [0, 90, 0], "mode": "Extended",
          "other": {"ref": "b"}, "probe": {"ref": "b", "component": "Probe"}, "anchor": {"ref": "c"},
          "templ": {"prefab": "prefabs/ball"},
          "list": [{"ref": "b"}, {"ref": "c"}], "numbers": [1.5, 2.5],
          "onDone": [{"object": "b", "component": "Probe", "method": "Add", "arg": 5},
                     {"object": "a", "component": "Everything", "method": "Hit"}]}}
     ],
     "children": [
       {"id": "c", "name": "C", "active": false}
     ]},
    {"id": "b", "name": "B", "components": [{"type": "Probe", "enabled": false, "fields": {"label": "b"}}]},
    {"prefab": "prefabs/ball", "id": "ball1", "position": [0, 5, 0]}
  ]
})";

// Compares a dump with the dump of its own reload, not with kGoodScene, so the source text may be
// written more freely than the dump.
TEST_F(SceneDataTest, LoadsDumpsAndReloadsToTheSameDump) {
    Engine::Get().RegisterSceneText("Good", kGoodScene);
    // The log is read only if the load fails; a refused file leaves an error there to show.
    ASSERT_TRUE(Engine::Get().LoadSceneNow("Good")) << Log::Entries().back().text;
    auto a = GameObject::Find("A");
    ASSERT_TRUE(a);
    auto e = a->GetComponent<Everything>();
    EXPECT_TRUE(e->flag);
    EXPECT_EQ(e->count, 7);
    EXPECT_EQ(e->mode, Mode::Extended);
    // The second pair of "#FF800080" is green: hex 80 is 128, so about 0.502 on the 0 to 1 scale.
    EXPECT_NEAR(e->tint.g, 128 / 255.0f, 1e-6);
    EXPECT_EQ(e->other->name, "B");
    EXPECT_EQ(e->probe->label, "b");
    EXPECT_EQ(e->anchor->gameObject()->name, "C");
    ASSERT_EQ(e->list.size(), 2u);
    EXPECT_EQ(e->templ->path, "prefabs/ball");
    EXPECT_EQ(a->tag, "Player");
    EXPECT_EQ(a->layer, 8);
    // One length covers the three angles together, with a small allowance for rounding.
    EXPECT_NEAR(glm::length(a->transform()->localEulerAngles() - Vec3(10, 20, 30)), 0, 1e-3);
    // Events call by name, in order.
    e->onDone.Invoke();
    // The first entry of onDone hands its "arg" of 5 to Add on B, although that Probe is disabled;
    // the second calls Hit on A itself, without an argument.
    EXPECT_EQ(e->probe->counter, 5);
    EXPECT_EQ(e->calls, 1);
    // The template instance: its own ids are prefixed by the entry's id.
    auto ball = Engine::Get().FindById("ball1/ball");
    ASSERT_TRUE(ball);
    EXPECT_EQ(ball->transform()->position(), Vec3(0, 5, 0));
    EXPECT_TRUE(Engine::Get().FindById("ball1/shine"));

    // The dump goes back under the same name because a text whose "scene" differs from its
    // registered name is refused.
    auto first = SceneData::DumpScene(Engine::Get().ActiveScene());
    Engine::Get().RegisterSceneText("Good", first.dump(1));
    ASSERT_TRUE(Engine::Get().LoadSceneNow("Good"));
    auto second = SceneData::DumpScene(Engine::Get().ActiveScene());
    // ignored
    EXPECT_EQ(first, second);
}

// Runs a table of faulty texts through the loader while a good scene is loaded. Each must be
// refused with a single error containing the expected words, and the loaded scene must come
// through unchanged.
TEST_F(SceneDataTest, BadFilesAreRefusedWithOneClearError) {
    // `what` only labels a failing case in the test output.
    struct Case {
        const char* what;
        const char* text;
        const char* expected;  // the error must contain this
    };
    const Case cases[] = {
        {"syntax", "{\n \"format\": 1,\n \"scene\": \"Bad\"\n \"objects\": []}", "Bad.json:4: syntax error"},
        {"no format", R"({"scene": "Bad", "objects": []})", "starts with its \"format\" version"},
        {"wrong format", R"({"format": 2, "scene": "Bad", "objects": []})", "expected format 1, found number 2"},
        {"unknown type", "{\"format\": 1, \"scene\": \"Bad\", \"objects\": [\n{\"name\": \"X\", \"components\": [\n{\"type\": \"Nope\"}]}]}",
         "Bad.json:3: object \"X\", component Nope unknown component type \"Nope\""},
        {"unknown field", R"({"format": 1, "scene": "Bad", "objects": [{"name": "X", "components": [{"type": "Everything", "fields": {"sped": 1}}]}]})",
         "Everything has no field \"sped\""},
        {"wrong field type", "{\"format\": 1, \"scene\": \"Bad\", \"objects\": [{\"name\": \"P\", \"children\": [{\"name\": \"X\",\n\"components\": [{\"type\": \"Everything\", \"fields\": {\n\"speed\": \"fast\"}}]}]}]}",
         "Bad.json:3: object \"P/X\", component Everything, field \"speed\" expected number, found text \"fast\""},
        {"bad enum", R"({"format": 1, "scene": "Bad", "objects": [{"name": "X", "components": [{"type": "Everything", "fields": {"mode": "Sideways"}}]}]})",
         "expected one of \"Normal\" \"Extended\" \"Multi\", found text \"Sideways\""},
        {"dangling ref", R"({"format": 1, "scene": "Bad", "objects": [{"name": "X", "components": [{"type": "Everything", "fields": {"other": {"ref": "ghost"}}}]}]})",
         "no object with id \"ghost\""},
        {"ref to missing component", R"({"format": 1, "scene": "Bad", "objects": [{"id": "x", "name": "X", "components": [{"type": "Everything", "fields": {"probe": {"ref": "x"}}}]}]})",
         "object \"x\" has no component of the field's type"},
        {"event method missing", R"({"format": 1, "scene": "Bad", "objects": [{"id": "x", "name": "X", "components": [{"type": "Everything", "fields": {"onDone": [{"object": "x", "component": "Everything", "method": "Jump"}]}}]}]})",
         "Everything has no method \"Jump\""},
        {"event argument", R"({"format": 1, "scene": "Bad", "objects": [{"id": "x", "name": "X", "components": [{"type": "Everything", "fields": {"onDone": [{"object": "x", "component": "Everything", "method": "HitBy", "arg": "two"}]}}]}]})",
         "method \"HitBy\" of Everything takes an integer argument, found text \"two\""},
        {"duplicate id", R"({"format": 1, "scene": "Bad", "objects": [{"id": "x"}, {"id": "x"}]})", "duplicate object id \"x\""},
        {"duplicate key", "{\"format\": 1, \"scene\": \"Bad\", \"objects\": [{\"name\": \"a\",\n \"name\": \"b\"}]}",
         "Bad.json:2: duplicate key \"name\""},
        {"unknown object key", R"({"format": 1, "scene": "Bad", "objects": [{"name": "X", "colour": 1}]})",
         "unknown key \"colour\" in an object"},
        {"transform as component", R"({"format": 1, "scene": "Bad", "objects": [{"name": "X", "components": [{"type": "Transform"}]}]})",
         "the transform is set by the object's position, rotation and scale"},
        {"missing template", R"({"format": 1, "scene": "Bad", "objects": [{"prefab": "prefabs/none"}]})", "cannot read"},
        {"template outside content", R"({"format": 1, "scene": "Bad", "objects": [{"prefab": "../secret"}]})",
         "must stay inside the content folder"},
        {"scene name mismatch", R"({"format": 1, "scene": "Other", "objects": []})", "names the scene \"Other\""},
        // Objects before the format are kept until the format is checked: the format's error, not theirs.
        {"format after the objects", R"({"scene": "Bad", "objects": [{"name": "X", "colour": 1}], "format": 2})",
         "expected format 1, found"},
    };
    // A scene that is loaded stays as it was when a bad one is refused.
    Engine::Get().RegisterSceneText("Good", kGoodScene);
    ASSERT_TRUE(Engine::Get().LoadSceneNow("Good"));
    // Taken before any bad text is tried, as the reference for the comparison after the loop.
    auto before = SceneData::DumpScene(Engine::Get().ActiveScene());
    for (const auto& c : cases) {
        // The size check below counts entries, so those of the previous case have to go first.
        Log::Clear();
        Engine::Get().RegisterSceneText("Bad", c.text);
        // The refusal must come back from this call itself; registering "Bad" again replaces the
        // text of the case before.
        EXPECT_FALSE(Engine::Get().LoadScene("Bad")) << c.what;
        // An ASSERT, because the next checks index entry 0. It ends the whole test, so later cases
        // do not run after it fails.
        ASSERT_EQ(Log::Entries().size(), 1u) << c.what;
        EXPECT_EQ(Log::Entries()[0].level, LogLevel::Error) << c.what;
        EXPECT_NE(Log::Entries()[0].text.find(c.expected), std::string::npos)
            << c.what << ": " << Log::Entries()[0].text;
        // Lets a frame pass, so that a load wrongly left pending would take effect and show in the
        // checks after the loop.
        Frames(1);
    }
    EXPECT_EQ(Engine::Get().ActiveSceneName(), "Good");
    EXPECT_EQ(SceneData::DumpScene(Engine::Get().ActiveScene()), before);
}

// Covers both sources of a copy: a live object with its children, and a template loaded from the
// content folder.
TEST_F(SceneDataTest, InstantiateCopiesFieldsAndRemapsInnerReferences) {
    Engine::Get().RegisterSceneText("Good", kGoodScene);
    ASSERT_TRUE(Engine::Get().LoadSceneNow("Good"));
    auto a = GameObject::Find("A");
    auto copy = Engine::Get().Instantiate(*a);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->name, "A(Clone)");
    auto e = copy->GetComponent<Everything>();
    EXPECT_EQ(e->count, 7);
    // "c" is inside the copied tree: the copy points at its own C; "b" is outside: shared.
    EXPECT_NE(e->anchor.get(), a->GetComponent<Everything>()->anchor.get());
    // Being different from the original's C is not enough: the copied anchor must also hang below
    // the copy's own transform.
    EXPECT_TRUE(e->anchor->IsChildOf(*copy->transform()));
    EXPECT_EQ(e->other.get(), a->GetComponent<Everything>()->other.get());
    // Ids have to stay unique: a scene text that repeats one is refused as a duplicate.
    EXPECT_NE(copy->sceneId, a->sceneId);

    // The path is given without its extension; the file written in SetUp is prefabs/ball.json.
    auto prefab = AssetDatabase::Load<Prefab>("prefabs/ball");
    ASSERT_TRUE(prefab);
    auto b1 = Engine::Get().Instantiate(*prefab, a->transform());
    auto b2 = Engine::Get().Instantiate(*prefab);
    ASSERT_TRUE(b1 && b2);
    EXPECT_EQ(b1->transform()->parent(), a->transform());
    // Two instances of one template must not share the id that the template gives its root.
    EXPECT_NE(b1->sceneId, b2->sceneId);
    EXPECT_EQ(b2->GetComponent<Probe>()->label, "ball");
}

// SetField takes a JSON value for a named field of a live component, and applies the type checks
// that scene files get.
TEST_F(SceneDataTest, SetFieldAtRunTime) {
    Engine::Get().RegisterSceneText("Good", kGoodScene);
    ASSERT_TRUE(Engine::Get().LoadSceneNow("Good"));
    auto e = GameObject::Find("A")->GetComponent<Everything>();
    std::string error;
    // 2.5 has an exact float form, so the check below can use plain equality.
    EXPECT_TRUE(SceneData::SetField(*e, "speed", 2.5, error));
    EXPECT_EQ(e->speed, 2.5f);
    // The nested braces build the JSON object {"ref": "a"}, the same form a scene file uses. The
    // id is looked up in the running scene, and a component may refer to its own object.
    EXPECT_TRUE(SceneData::SetField(*e, "other", {{"ref", "a"}}, error)) << error;
    EXPECT_EQ(e->other->name, "A");
    EXPECT_FALSE(SceneData::SetField(*e, "speed", "x", error));
    EXPECT_NE(error.find("expected number"), std::string::npos);
    EXPECT_FALSE(SceneData::SetField(*e, "nope", 1, error));
}

}  // namespace

namespace {

// An instance changes its template's fields and adds to it; the template and its other instances stay.
TEST_F(SceneDataTest, TemplateInstancesOverrideFieldsAndAddChildren) {
    // "red" uses the ways an instance can differ: a new name, an override of an existing
    // component, an added component and an added child. "plain" changes nothing and serves as the
    // control.
    const char* scene = R"({"format": 1, "scene": "Shelf", "objects": [
      {"id": "b", "name": "B", "components": [{"type": "Probe"}]},
      {"prefab": "prefabs/ball", "id": "red", "name": "Red",
       "overrides": [{"component": "Probe", "enabled": false, "fields": {"label": "red ball"}}],
       "components": [{"type": "Everything", "fields": {"other": {"ref": "red/shine"}, "count": 2}}],
       "children": [{"id": "tag", "name": "Tag", "components": [{"type": "Probe", "fields": {"label": "tag"}}]}]},
      {"prefab": "prefabs/ball", "id": "plain"}
    ]})";
    Engine::Get().RegisterSceneText("Shelf", scene);
    ASSERT_TRUE(Engine::Get().LoadSceneNow("Shelf")) << Log::Entries().back().text;
    // The entry's id is only a prefix: the root is found as "red/ball", from the template's own id
    // "ball".
    auto red = Engine::Get().FindById("red/ball");
    ASSERT_TRUE(red);
    EXPECT_EQ(red->name, "Red");
    // The override names no "object", so it applies to the template's root.
    auto probe = red->GetComponent<Probe>();
    EXPECT_EQ(probe->label, "red ball");
    EXPECT_FALSE(probe->enabled());
    auto added = red->GetComponent<Everything>();
    ASSERT_TRUE(added);
    EXPECT_EQ(added->count, 2);
    // The added component refers to an object inside the instance by its prefixed id, so those ids
    // must be known when references are resolved.
    EXPECT_EQ(added->other.get(), Engine::Get().FindById("red/shine").get());
    // A child added by the entry keeps its id as written; only objects from the template get the
    // "red/" prefix.
    auto tag = Engine::Get().FindById("tag");
    ASSERT_TRUE(tag);
    EXPECT_EQ(tag->Parent(), red.get());
    EXPECT_EQ(tag->GetComponent<Probe>()->label, "tag");
    // Still "ball": the override for "red" must not have written into the shared template.
    EXPECT_EQ(Engine::Get().FindById("plain/ball")->GetComponent<Probe>()->label, "ball");

    // The dump has to carry the overrides and additions too, or reloading it would give a
    // different one.
    auto first = SceneData::DumpScene(Engine::Get().ActiveScene());
    Engine::Get().RegisterSceneText("Shelf", first.dump(1));
    ASSERT_TRUE(Engine::Get().LoadSceneNow("Shelf"));
    EXPECT_EQ(SceneData::DumpScene(Engine::Get().ActiveScene()), first);

    // `entry` is a single object; the loop wraps it in an otherwise valid scene.
    struct Case {
        const char* what;
        const char* entry;
        const char* expected;
    };
    // Overrides pick inner objects by template id ("shine"), while errors show the path of names
    // ("Ball/Shine"). That object exists but has no Probe, and an override must not add one.
    const Case bad[] = {
        {"no such inner object", R"({"prefab": "prefabs/ball", "id": "x", "overrides": [{"object": "moon", "component": "Probe"}]})",
         "the template has no object \"moon\""},
        {"no such component", R"({"prefab": "prefabs/ball", "id": "x", "overrides": [{"object": "shine", "component": "Probe"}]})",
         "object \"Ball/Shine\", component Probe the object has no Probe to override"},
        {"field typo", R"({"prefab": "prefabs/ball", "id": "x", "overrides": [{"component": "Probe", "fields": {"lable": "y"}}]})",
         "Probe has no field \"lable\""},
        {"unknown override key", R"({"prefab": "prefabs/ball", "id": "x", "overrides": [{"component": "Probe", "field": {}}]})",
         "unknown key \"field\" in an override"},
        {"overrides on a plain object", R"({"id": "x", "overrides": []})", "only a template instance has overrides"},
    };
    for (const auto& c : bad) {
        Log::Clear();
        // The first piece is made a std::string because two C strings cannot be joined with +.
        Engine::Get().RegisterSceneText("Bad", std::string(R"({"format": 1, "scene": "Bad", "objects": [)") + c.entry + "]}");
        EXPECT_FALSE(Engine::Get().LoadScene("Bad")) << c.what;
        // Checked before entry 0 is read, and it also catches a fault that is reported twice.
        ASSERT_EQ(Log::Entries().size(), 1u) << c.what;
        EXPECT_NE(Log::Entries()[0].text.find(c.expected), std::string::npos) << c.what << ": " << Log::Entries()[0].text;
    }
}

}  // namespace

// Loading scenes by name: at the end of the frame, old scene out first, persistent objects kept,
// background loads held back until allowed.
#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "probe.h"
#include "support/engine_fixture.h"

using namespace arbook;
using namespace arbook::testing;
using Strings = std::vector<std::string>;

namespace {

// The label becomes both the object's name and the Probe's `label` field, so
// `GameObject::Find("one")` and log entries such as "one:Awake" refer to the same object. Both
// arguments are spliced into the JSON unescaped, so they must not contain quotes or backslashes.
std::string SceneWithProbe(const std::string& scene, const std::string& label) {
    return R"({"format": 1, "scene": ")" + scene + R"(", "objects": [{"id": "p", "name": ")" + label +
           R"(", "components": [{"type": "Probe", "fields": {"label": ")" + label + R"("}}]}]})";
}

class Scenes : public EngineTest {
protected:
    // The base set-up runs first. Probe is then registered under the name that the scene text uses
    // in its "type" entry, and its `label` is exposed so that "fields" can fill it. The call log
    // is emptied last, so each test starts counting from zero.
    void SetUp() override {
        EngineTest::SetUp();
        Registry::Get().Class<Probe, Behaviour>("Probe").Field("label", &Probe::label);
        Engine::Get().RegisterSceneText("One", SceneWithProbe("One", "one"));
        Engine::Get().RegisterSceneText("Two", SceneWithProbe("Two", "two"));
        Calls().clear();
    }
    // Counts exact matches only: each comparison adds 0 or 1, so "two:Awake" is not counted for a
    // shorter or longer text.
    static int Count(const std::string& call) {
        int n = 0;
        for (auto& c : Calls()) n += c == call;
        return n;
    }
};

TEST_F(Scenes, LoadReplacesAtTheEndOfTheFrameOldSceneFirst) {
    ASSERT_TRUE(Engine::Get().LoadSceneNow("One"));
    EXPECT_EQ(Engine::Get().ActiveSceneName(), "One");
    Frames(1);
    // Drops the calls from loading One and its first frame, leaving only the frame under test in
    // the list compared below.
    Calls().clear();
    auto one = GameObject::Find("one")->GetComponent<Probe>();
    // The load is asked for in the middle of Update, so the log can show that the frame still runs
    // to its end: "one:LateUpdate" comes before "one:OnDisable".
    one->onUpdate = [](Probe&) { Engine::Get().LoadScene("Two"); };
    Frames(1);
    one->onUpdate = nullptr;
    // Two is awake and enabled within the same frame, but has no update calls yet. Those would
    // appear only if the switch happened earlier in the frame.
    EXPECT_EQ(Calls(), (Strings{"one:FixedUpdate", "one:Update", "one:LateUpdate", "one:OnDisable", "one:OnDestroy",
                                "two:Awake", "two:OnEnable"}));
    EXPECT_EQ(Engine::Get().ActiveSceneName(), "Two");
    EXPECT_FALSE(one);
    EXPECT_FALSE(GameObject::Find("one"));
    ASSERT_TRUE(Engine::Get().ReloadActiveScene());
    Frames(1);
    // The log has not been cleared since before Two was first loaded, so its Awake count is 2
    // (first load and reload), while only the first copy has been destroyed.
    EXPECT_EQ(Count("two:OnDestroy"), 1);
    EXPECT_EQ(Count("two:Awake"), 2);
}

TEST_F(Scenes, PersistentObjectsSurviveLoads) {
    ASSERT_TRUE(Engine::Get().LoadSceneNow("One"));
    auto keeper = GameObject::Create("keeper");
    auto kept = keeper->AddComponent<Probe>();
    // Probe's log entries begin with its label, so without this the zero count of
    // "keeper:OnDestroy" at the end would prove nothing.
    kept->label = "keeper";
    auto child = GameObject::Create("child", keeper->transform());
    // Only the root is marked; the child must survive through its parent.
    DontDestroyOnLoad(*keeper);
    // `LoadScene` returns true once the request is accepted. The switch itself needs the frame
    // that follows.
    ASSERT_TRUE(Engine::Get().LoadScene("Two"));
    Frames(1);
    EXPECT_TRUE(kept);
    EXPECT_TRUE(child);
    EXPECT_TRUE(GameObject::Find("keeper"));
    EXPECT_EQ(Engine::Get().FindObjectsOfType<Probe>().size(), 2u);  // keeper + two
    EXPECT_EQ(Count("keeper:OnDestroy"), 0);
}

TEST_F(Scenes, BackgroundLoadWaitsForActivation) {
    ASSERT_TRUE(Engine::Get().LoadSceneNow("One"));
    auto op = Engine::Get().LoadSceneAsync("Two");
    // Set before any frame runs, so the load has no chance to activate by itself.
    op->allowSceneActivation = false;
    Frames(5);
    // While held back, progress stays at 0.9 however many frames pass. It reaches 1.0 together
    // with `isDone`, in the frame that activates the scene.
    EXPECT_FLOAT_EQ(op->progress, 0.9f);
    EXPECT_FALSE(op->isDone);
    EXPECT_EQ(Engine::Get().ActiveSceneName(), "One");
    op->allowSceneActivation = true;
    Frames(1);
    EXPECT_TRUE(op->isDone);
    EXPECT_FLOAT_EQ(op->progress, 1.0f);
    EXPECT_EQ(Engine::Get().ActiveSceneName(), "Two");
}

TEST_F(Scenes, UnknownSceneIsOneErrorAndNoChange) {
    ASSERT_TRUE(Engine::Get().LoadSceneNow("One"));
    // The log must start empty, because the size check below expects exactly one entry for each of
    // the two refused names.
    Log::Clear();
    EXPECT_FALSE(Engine::Get().LoadScene("Nowhere"));
    EXPECT_FALSE(Engine::Get().LoadScene("../etc/passwd"));
    EXPECT_EQ(Log::Entries().size(), 2u);
    auto op = Engine::Get().LoadSceneAsync("Nowhere");
    // The failure is already known when the call returns, before any frame. The caller still gets
    // an operation to inspect, not a null.
    EXPECT_TRUE(op->failed);
    Frames(1);
    EXPECT_EQ(Engine::Get().ActiveSceneName(), "One");
}

TEST_F(Scenes, FindingObjectsAndComponents) {
    auto root = GameObject::Create("root");
    auto mid = GameObject::Create("mid", root->transform());
    auto leaf = GameObject::Create("leaf", mid->transform());
    leaf->tag = "Target";
    auto p = leaf->AddComponent<Probe>();
    // Leaf's own active flag is not touched; it becomes inactive only through its parent. That is
    // what the lookups below must notice.
    mid->SetActive(false);
    // Active only by default; inactive where asked.
    EXPECT_FALSE(GameObject::Find("leaf"));
    EXPECT_FALSE(GameObject::Find("root/mid/leaf"));
    EXPECT_FALSE(GameObject::FindWithTag("Target"));
    EXPECT_FALSE(root->GetComponentInChildren<Probe>());
    EXPECT_TRUE(root->GetComponentInChildren<Probe>(true));
    // Upwards, inactive objects are passed over: the first active one answers.
    EXPECT_EQ(leaf->GetComponentInParent<Transform>().get(), root->transform());
    EXPECT_EQ(Engine::Get().FindObjectsOfType<Probe>().size(), 0u);
    EXPECT_EQ(Engine::Get().FindObjectsOfType<Probe>(true).size(), 1u);
    // Looking up a path from a transform walks child names regardless of activity, so it reaches
    // leaf through the inactive mid where `GameObject::Find` does not.
    EXPECT_EQ(root->transform()->Find("mid/leaf"), leaf->transform());
    mid->SetActive(true);
    EXPECT_EQ(GameObject::Find("root/mid/leaf"), leaf);
    EXPECT_EQ(GameObject::Find("leaf"), leaf);
    EXPECT_EQ(GameObject::FindWithTag("Target"), leaf);
    EXPECT_EQ(root->GetComponentInChildren<Probe>(), p);
    // The search starts at the object itself, so the three are leaf, mid and root.
    EXPECT_EQ(leaf->GetComponentsInParent<Transform>().size(), 3u);
    EXPECT_EQ(leaf->Path(), "root/mid/leaf");
    // A component added at run time is found, and a destroyed one is not.
    auto q = root->AddComponent<Probe>();
    // Root counts as part of its own search: q sits on root and p on leaf, two levels down.
    EXPECT_EQ(root->GetComponentsInChildren<Probe>().size(), 2u);
    // No frame runs between this and the next query, so a destroyed component has to drop out of
    // searches at once.
    Destroy(q);
    EXPECT_EQ(root->GetComponentsInChildren<Probe>().size(), 1u);
}

}  // namespace

#pragma once
// A fresh engine with every folder registered, the repository's content folder, a temporary data folder,
// and helpers to drive the scripted tracker and the gaze.
#include <string>

#include "app/registration.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "platform/tracker/scripted_backend.h"
#include "support/engine_fixture.h"

namespace arbook::testing {

class AppTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        app::ResetAllStatics();
        Log::Clear();
        Paths::SetContent(ARBOOK_CONTENT_DIR);
        Paths::SetData(data.path());
        app::RegisterAllTypes();
    }
    void TearDown() override {
        Engine::Reset();
        app::ResetAllStatics();
        Paths::SetContent({});
        Paths::SetData({});
    }
    static void Frames(int n, float dt = 0.02f) {
        for (int i = 0; i < n; ++i) Engine::Get().Step(dt);
    }
    static void Seconds(float s, float dt = 0.02f) { Frames(static_cast<int>(s / dt + 0.5f), dt); }
    static ScriptedTrackerBackend& Pages() { return *ScriptedTrackerBackend::Current(); }
    static void Show(const std::string& page, Vec3 pos = {0, 0, 0.5f}) {
        Pages().ShowPage(page, math::TRS(pos, math::Identity(), Vec3(1)));
    }
    static void Hide(const std::string& page) { Pages().HidePage(page); }
    // An object by scene id (inactive ones too).
    static GameObject& Obj(const std::string& id) {
        auto go = Engine::Get().FindById(id);
        if (!go) throw std::runtime_error("no object " + id);
        return *go;
    }
    template <class T>
    static Ref<T> Comp(const std::string& id) {
        return Obj(id).GetComponent<T>();
    }
    TempDir data;
};

}  // namespace arbook::testing

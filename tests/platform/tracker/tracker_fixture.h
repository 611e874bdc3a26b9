#pragma once
// A fresh engine and tracker per test, content and data folders in temporary directories, page handlers
// that record their edges, and a tracking step that turns each frame's state into those edges the way the
// tracking manager does.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/paths.h"
#include "platform/device/application.h"
#include "platform/tracker/camera_background.h"
#include "platform/tracker/image_target_handler.h"
#include "platform/tracker/register_types.h"
#include "platform/tracker/scripted_backend.h"
#include "platform/tracker/tracker.h"
#include "platform/tracker/tracker_camera.h"
#include "support/engine_fixture.h"

namespace arbook::testing {

// The first present target of each state becomes the tracked page: a new page gets track success (after the
// previous page's track fail), no present target gives the tracked page track fail, no state changes nothing.
class TrackingStep : public Behaviour {
public:
    std::map<std::string, Ref<ImageTargetHandler>> handlers;
    Ref<ImageTargetHandler> current;
    Ref<CameraBackgroundBehaviour> background;
    int framesWithoutState = 0;

    void Update() override {
        auto state = Tracker::Instance().UpdateState();
        if (!state) {
            ++framesWithoutState;
            return;
        }
        if (background) background->UpdateFrame(*state);
        const TrackedTarget* t = state->result.PresentTarget();
        if (!t) {
            if (current) current->OnTrackFail();
            current = {};
            return;
        }
        if (current && current->targetName == t->name) return;
        if (current) current->OnTrackFail();
        current = handlers[t->name];
        if (current) current->OnTrackSuccess(t->id, t->name, t->pose);
    }
};

class TrackerTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ResetTrackerStatics();
        RegisterTrackerTypes(Registry::Get());
        Paths::SetContent(content_.path());
        Paths::SetData(data_.path());
        // The package these tests write into is the temporary content folder itself.
        Application::SetStreamingAssetsPath(content_.path());
    }
    void TearDown() override {
        ResetTrackerStatics();
        EngineTest::TearDown();
        Paths::SetContent({});
        Paths::SetData({});
        Application::Reset();
    }

    // Write a file below the content folder; returns its full path.
    std::string WriteContent(const std::string& rel, const std::string& text) {
        auto path = content_.path() / rel;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << text;
        return path.string();
    }

    // A tracker data file listing the given targets.
    static std::string DataFor(const std::vector<std::string>& names) {
        std::string s = R"({"format": 1, "targets": [)";
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (i) s += ", ";
            s += R"({"name": ")";
            s += names[i];
            s += R"(", "image": "images/)";
            s += names[i];
            s += R"(.png", "size": [0.21, 0.297]})";
        }
        return s + "]}";
    }

    // Tracker running with the pages loaded, camera on, and a handler per page recording its edges in `edges`.
    void StartPages(const std::vector<std::string>& names) {
        WriteContent("tracker/Pages.json", DataFor(names));
        Tracker& tracker = Tracker::Instance();
        tracker.StartTracker();
        ASSERT_TRUE(tracker.AddTrackerData("tracker/Pages.json", true));
        ASSERT_TRUE(tracker.LoadTrackerData());
        ASSERT_TRUE(TrackerCamera::Instance().Start());
        auto manager = GameObject::Create("Tracking");
        step = manager->AddComponent<TrackingStep>();
        for (const auto& name : names) {
            auto page = GameObject::Create(name);
            auto handler = page->AddComponent<ImageTargetHandler>();
            handler->targetName = name;
            handler->found.Subscribe([this, name] { edges.push_back(name + ":found"); });
            handler->lost.Subscribe([this, name] { edges.push_back(name + ":lost"); });
            step->handlers[name] = handler;
        }
    }

    static ScriptedTrackerBackend& Pages() { return *ScriptedTrackerBackend::Current(); }
    static Mat4 PoseAt(Vec3 position, Vec3 euler = Vec3(0)) {
        return math::TRS(position, math::Euler(euler), Vec3(1));
    }

    Ref<TrackingStep> step;
    std::vector<std::string> edges;

private:
    TempDir content_;
    TempDir data_;
};

}  // namespace arbook::testing

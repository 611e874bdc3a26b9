#pragma once
// Scenario tests of the AR test scene: the state (and the log) after some seconds of a content script
// run through `arbook play`, and readers of that state by scene id.
#include <gtest/gtest.h>

#include <string>

#include "support/engine_fixture.h"
#include "support/run_arbook.h"
#include "support/scene_dump.h"

namespace arbook::testing {

class ArSceneScenario : public ::testing::Test {
protected:
    // The active scene's objects after `seconds` of the script; the run's output goes to `output`.
    nlohmann::json StateAfter(const std::string& script, float seconds, std::string* output = nullptr) {
        const std::string dump = (dir_.path() / ("state-" + std::to_string(runs_++) + ".json")).string();
        auto r = PlayContentScript(dir_.path().string(), "ARTest", script, seconds, dump);
        EXPECT_EQ(r.exitCode, 0) << r.output;
        EXPECT_FALSE(r.Has("[error]")) << r.output;
        if (output) *output = r.output;
        return ReadJsonFile(dump)["active"]["objects"];
    }
    static const nlohmann::json& Obj(const nlohmann::json& objects, const std::string& id) {
        const nlohmann::json* o = FindObjectById(objects, id);
        static const nlohmann::json none = nlohmann::json::object();
        EXPECT_NE(o, nullptr) << id;
        return o ? *o : none;
    }
    static bool Active(const nlohmann::json& objects, const std::string& id) {
        return Obj(objects, id).value("active", false);
    }
    static nlohmann::json Field(const nlohmann::json& objects, const std::string& id, const std::string& type,
                                const std::string& field) {
        return Fields(Obj(objects, id), type)[field];
    }
    TempDir dir_;
    int runs_ = 0;
};

}  // namespace arbook::testing

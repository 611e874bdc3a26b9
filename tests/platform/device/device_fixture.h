#pragma once
// The render/UI/device fixture with the data and content folders in temporary folders.
#include <fstream>

#include "platform/core/script_actions.h"
#include "platform/render/render_fixture.h"

namespace arbook::testing {

class DeviceTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        Paths::SetData(data.path());
        Paths::SetContent(content.path());
    }
    void TearDown() override {
        Paths::SetContent(ARBOOK_CONTENT_DIR);
        Paths::SetData(data.path());  // the next fixture sets its own
        RenderTest::TearDown();
    }
    static void WriteFile(const std::filesystem::path& file, const std::string& text) {
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }
    static std::string ReadFile(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Check and run a script action as `arbook play` would.
    static bool RunAction(const nlohmann::json& action, std::string& error) {
        const auto* kind = ScriptActions::Find(action["do"].get<std::string>());
        if (!kind) {
            error = "no such action";
            return false;
        }
        return kind->check(action, error) && kind->run(action, error);
    }
    TempDir data;
    TempDir content;
};

}  // namespace arbook::testing

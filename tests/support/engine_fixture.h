#pragma once
// A fresh engine, log and registry for each test.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "platform/core/registry.h"

namespace arbook::testing {

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        Log::Clear();
        RegisterCoreTypes(Registry::Get());
    }
    void TearDown() override { Engine::Reset(); }

    // Run n frames of dt seconds.
    static void Frames(int n, float dt = 0.02f) {
        for (int i = 0; i < n; ++i) Engine::Get().Step(dt);
    }
};

// A temporary folder removed with the test.
class TempDir {
public:
    TempDir() {
        path_ = std::filesystem::temp_directory_path() /
                ("arbook-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
        // The owner's only, as the app keeps its data folder (it narrows one that is not, with a warning).
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    static inline int counter_ = 0;
    std::filesystem::path path_;
};

// An engine test whose content folder is a fresh temporary one; Write puts files in it.
class ContentTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Paths::SetContent(content.path());
    }
    void TearDown() override {
        Paths::SetContent(ARBOOK_CONTENT_DIR);
        EngineTest::TearDown();
    }
    void Write(const std::string& rel, const std::string& text) {
        std::filesystem::create_directories((content.path() / rel).parent_path());
        std::ofstream(content.path() / rel) << text;
    }
    TempDir content;
};

}  // namespace arbook::testing

#pragma once
// A fresh content and data folder per test, with cloud settings for a project whose passwords hash at
// the test-only cost, an embedded store in the data folder, and helpers to make parents and wait for
// tasks the way a frame would (wait, then drain the main-thread queue).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/cloud/app.h"
#include "platform/cloud/embedded_backend.h"
#include "platform/cloud/portal.h"
#include "platform/cloud/sqlite_store.h"
#include "platform/core/log.h"
#include "platform/core/main_thread.h"
#include "platform/core/paths.h"

namespace arbook::cloud::testing {

inline constexpr const char* kTestApiKey = "test-key-5f1c9a7e22d04b8b";
inline constexpr const char* kProject = "arbook-test";
inline constexpr const char* kPassword = "correct horse battery";

inline std::filesystem::path MakeTempDir() {
    std::string templ = (std::filesystem::temp_directory_path() / "arbook-cloud-XXXXXX").string();
    char* made = mkdtemp(templ.data());
    if (!made) throw std::runtime_error("mkdtemp failed");
    return made;
}

inline void WriteFile(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

inline std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// "w" + std::to_string(3) without GCC 12's false -Wrestrict warning on operator+(const char*, string&&).
inline std::string Numbered(const char* prefix, int n) {
    std::string s = prefix;
    s += std::to_string(n);
    return s;
}

inline std::string TestSettingsJson(const std::string& apiKey = kTestApiKey) {
    std::string app = R"({"ApiKey": ")" + apiKey + R"(", "AppId": "1:test:app", "ProjectId": ")" + kProject + R"("})";
    return R"({"Apps": {"[DEFAULT]": )" + app + R"(, "Secondary": )" + app +
           R"(}, "Store": {"Backend": "embedded", "File": "cloud/test.sqlite", "TestOnlyFastPasswordHashing": true}})";
}

// When set, every backend a test makes is routed through it: the same tests then reach the same store
// by another path (over HTTP through `arbook serve`'s server, in tests/platform/cloud_http/).
inline std::function<std::shared_ptr<Backend>(std::shared_ptr<Backend> direct)> RouteTestBackend;

inline std::shared_ptr<Backend> Routed(std::shared_ptr<Backend> direct) {
    return RouteTestBackend ? RouteTestBackend(std::move(direct)) : direct;
}

class CloudTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = MakeTempDir();
        Paths::SetContent(root_ / "content");
        Paths::SetData(root_ / "data");
        WriteFile(root_ / "content" / "cloud" / "settings.json", TestSettingsJson());
        MainThread::MarkMain();
        MainThread::Reset();
        Log::Clear();
    }

    void TearDown() override {
        App::DestroyAll();
        MainThread::Drain();
        MainThread::Reset();
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }

    static AppOptions Options(const std::string& key = kTestApiKey) { return {key, "1:test:app", kProject}; }
    std::filesystem::path StoreFile() const { return root_ / "data" / "cloud" / "test.sqlite"; }
    std::filesystem::path DataDir() const { return root_ / "data"; }

    // A backend on the test store; `clock` (ms) replaces the system clock when given.
    std::shared_ptr<Backend> TestBackend(std::function<std::int64_t()> clock = {}) const {
        return Routed(MakeEmbeddedBackend({StoreFile(), HashCost::TestOnly, std::move(clock)}));
    }

    std::unique_ptr<Portal> OpenPortal(HashCost cost = HashCost::TestOnly) const {
        return std::make_unique<Portal>(std::make_unique<SqliteStore>(StoreFile()), Options(), cost);
    }

    std::string CreateParent(const std::string& email, const std::string& password = kPassword) const {
        return OpenPortal()->CreateParent(email, Secret(password)).userId;
    }

    // Waits for the task as a frame would see it end: then the end-of-frame drain runs.
    template <class T>
    static Task<T> Await(Task<T> task) {
        EXPECT_TRUE(task.Wait()) << "cloud task did not finish";
        MainThread::Drain();
        return task;
    }

    // An app instance signed in as a new parent; returns the parent's user id.
    std::shared_ptr<App> SignedIn(const std::string& name, const std::string& email, std::string* userId = nullptr,
                                  std::shared_ptr<Backend> backend = nullptr) {
        std::string id = CreateParent(email);
        if (userId) *userId = id;
        auto app = App::Create(Options(), name, backend ? backend : TestBackend());
        auto t = Await(app->GetAuth().SignInWithEmailAndPasswordAsync(email, kPassword));
        EXPECT_TRUE(t.IsCompleted()) << t.Exception();
        return app;
    }

    std::filesystem::path root_;
};

}  // namespace arbook::cloud::testing

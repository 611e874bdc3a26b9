#pragma once
// The accounts fixture: the real content folder, a fresh data folder with an embedded store whose
// passwords hash at the test-only cost, the parent portal on that store, and a fault-injection
// backend under the "Secondary" app instance. Cloud calls answer within the frame, so Settle() runs
// whole chains of calls deterministically.
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "accounts/cloud_calls.h"
#include "accounts/login_manager.h"
#include "accounts/parent_data.h"
#include "accounts/progress_manager.h"
#include "accounts/register_types.h"
#include "platform/audio/register_types.h"
#include "platform/cloud/app.h"
#include "platform/cloud/fault_injection.h"
#include "platform/cloud/portal.h"
#include "platform/cloud/settings.h"
#include "platform/core/log.h"
#include "platform/core/main_thread.h"
#include "platform/core/paths.h"
#include "platform/core/prefs.h"
#include "platform/render/render_fixture.h"

namespace arbook::testing {

inline constexpr const char* kParentPassword = "a long parent password";
inline constexpr const char* kAppName = "ScienceBook";  // the app name of the content's scenes

class AccountsTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        ResetAccountsStatics();
        ResetAudioStatics();
        RegisterAudioTypes(Registry::Get());
        RegisterAccountsTypes(Registry::Get());
        Paths::SetContent(ARBOOK_CONTENT_DIR);
        Paths::SetData(data_.path());
        Prefs::Reset();
        std::filesystem::create_directories(data_.path() / "cloud");
        std::ofstream(data_.path() / "cloud" / "settings.json")
            << R"({"Store": {"File": "cloud/test.sqlite", "TestOnlyFastPasswordHashing": true}})";
        settings_ = cloud::CloudSettings::Load();
        ASSERT_TRUE(settings_.Ok()) << settings_.Error();
        portal_ = cloud::Portal::Open(settings_, "Secondary");
        AccountCloudCalls::SetAnswerWithinFrame(true);
    }
    void TearDown() override {
        cloud::App::DestroyAll();
        MainThread::Drain();
        ResetAccountsStatics();
        ResetAudioStatics();
        Prefs::Reset();
        RenderTest::TearDown();
    }

    std::string CreateParent(const std::string& email) {
        return portal_->CreateParent(email, cloud::Secret(kParentPassword)).userId;
    }
    std::string AddChild(const std::string& email, const std::string& nick) { return portal_->AddChild(email, nick).id; }
    std::vector<cloud::StoredDocument> Docs(const std::string& collection, const std::string& email) {
        return portal_->Documents(collection, email);
    }

    // The "Secondary" instance over the fault-injection backend (made once; the login manager reuses it).
    std::shared_ptr<cloud::App> Secondary() {
        if (auto app = cloud::App::GetInstance("Secondary")) return app;
        faults_ = std::make_shared<cloud::FaultInjectionBackend>(settings_.MakeBackend());
        return cloud::App::Create(*settings_.Options("Secondary"), "Secondary", faults_);
    }

    // Signs `email` in on the "Secondary" instance, as an earlier run of the app would have.
    void SignInBefore(const std::string& email) {
        auto t = Secondary()->GetAuth().SignInWithEmailAndPasswordAsync(email, kParentPassword);
        ASSERT_TRUE(t.Wait());
        ASSERT_TRUE(t.IsCompleted()) << t.Exception();
        MainThread::Drain();
    }

    // Signs in and fills the account store's handles, as the login screen does.
    void SignInToStore(const std::string& email) {
        SignInBefore(email);
        ParentData::auth = Secondary()->GetAuth();
        ParentData::db = Secondary()->GetDatabase();
        ParentData::parent = ParentData::auth.CurrentUser();
    }

    // A new run of the app on the same phone: the store, the preferences and (unless forgotten) the
    // remembered sign-in stay; the engine, the account store and the app instances start afresh.
    void Restart(bool keepSignIn) {
        if (!keepSignIn) {
            if (ParentData::auth) ParentData::auth.SignOut();
            Secondary()->GetAuth().SignOut();
        }
        cloud::App::DestroyAll();
        MainThread::Drain();
        Engine::Reset();
        ResetAccountsStatics();
        Prefs::Reset();
        faults_.reset();
        AccountCloudCalls::SetAnswerWithinFrame(true);
        Secondary();
    }

    // Frames until the account code has no cloud call in flight and nothing waits for the main thread.
    static void Settle(int maxFrames = 50) {
        for (int i = 0; i < maxFrames; ++i) {
            Frames(1);
            if (AccountCloudCalls::Pending() == 0 && MainThread::Pending() == 0) return;
        }
        ADD_FAILURE() << "the account code's cloud calls did not settle";
    }

    static int LogCount(const std::string& text, bool prefix = false) {
        return Log::Count(LogLevel::Info, text, prefix) + Log::Count(LogLevel::Warning, text, prefix);
    }

    TempDir data_;
    cloud::CloudSettings settings_;
    std::unique_ptr<cloud::Portal> portal_;
    std::shared_ptr<cloud::FaultInjectionBackend> faults_;
};

}  // namespace arbook::testing

// The browser build's store through `arbook serve`: the page (build-web/, made by ./x web) served beside the
// API, opened in headless Chromium with ?server=1 and a script that signs in and saves a step; the step is
// then in the server's own store. Skipped where the browser build or Chromium is missing.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/cloud/cloud_fixture.h"
#include "platform/cloud/portal.h"
#include "platform/cloud/settings.h"
#include "support/chromium.h"
#include "support/run_arbook.h"

using namespace arbook;
using namespace arbook::cloud;
namespace fs = std::filesystem;

namespace {

TEST(WebStore, APageSignsInAndSavesAStepInTheServersStore) {
    const fs::path web = fs::path(ARBOOK_SOURCE_DIR) / "build-web";
    if (!fs::exists(web / "arbook.html") || !fs::exists(web / "arbook.wasm"))
        GTEST_SKIP() << "no browser build in " << web.string() << " (./x web)";
    std::string why;
    auto browser = arbook::testing::Chromium::Start(why, 640, 400);
    if (!browser) GTEST_SKIP() << why;

    // The server's store has the parent the script signs in as (the page's content names the same project).
    const fs::path root = cloud::testing::MakeTempDir();
    const fs::path data = root / "data";
    const std::string email = "parent@example.com";
    std::vector<std::string> children;
    {
        auto portal = Portal::Open(CloudSettings::Load(ARBOOK_CONTENT_DIR, data), "Secondary");
        portal->CreateParent(email, Secret("demo password 1"));
        children = {portal->AddChild(email, "Mia").id, portal->AddChild(email, "Leo").id};
    }
    const std::string log = (root / "serve.log").string();
    const pid_t pid = arbook::testing::SpawnLogged({ARBOOK_BIN, "serve", "--listen", "127.0.0.1:0", "--web", web.string(),
                                                    "--content", ARBOOK_CONTENT_DIR, "--data", data.string(),
                                                    "--threads", "2"},
                                                   log);
    const std::string listening = "listening on http://127.0.0.1:";
    int port = 0;
    for (int i = 0; i < 1000 && port == 0; ++i) {
        const std::string text = cloud::testing::ReadFile(log);
        if (std::size_t at = text.find(listening); at != std::string::npos && text.find('\n', at) != std::string::npos)
            port = std::stoi(text.substr(at + listening.size()));
        else std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_NE(port, 0) << cloud::testing::ReadFile(log);

    browser->Navigate("http://127.0.0.1:" + std::to_string(port) +
                      "/arbook.html?server=1&script=scripts/accounts_demo.json");
    const bool ended = browser->WaitForConsole("arbook play ended: ", std::chrono::seconds(60));
    std::string console;
    for (const auto& m : browser->Console()) console += m.type + ": " + m.text + "\n";
    EXPECT_TRUE(ended) << console;
    EXPECT_NE(console.find("arbook play ended: 0"), std::string::npos) << console;
    EXPECT_NE(console.find("Saving the step progress"), std::string::npos) << console;
    const std::string served = cloud::testing::ReadFile(log);
    EXPECT_NE(served.find(R"("path":"/v1/sign-in","status":200)"), std::string::npos) << served;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);

    // The step the page saved is the server's: Safari's first step for the child chosen, 4% of the book.
    auto portal = Portal::Open(CloudSettings::Load(ARBOOK_CONTENT_DIR, data), "Secondary");
    const auto book = portal->Documents("AppProgress", email);
    ASSERT_EQ(book.size(), 1u) << served;
    const std::string child = book[0].fields.at("ChildId").AsString();
    EXPECT_NE(std::find(children.begin(), children.end(), child), children.end()) << child;
    EXPECT_EQ(book[0].fields.at("ScienceBook").AsInteger(), 4);
    const auto steps = portal->Documents("AppExpProgress", email);
    ASSERT_EQ(steps.size(), 1u) << served;
    EXPECT_EQ(steps[0].fields.at("ChildId").AsString(), child);
    EXPECT_NE(steps[0].fields.at("Experiments").AsString().find(R"("Safari":{"TotalExperiments":33,"ExperimentViewedList":["1"]})"),
              std::string::npos);
    std::error_code ec;
    fs::remove_all(root, ec);
}

}  // namespace

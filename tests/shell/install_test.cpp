// Installing the packaged tracker data sets into the persistent data folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/device/application.h"
#include "platform/ui/text.h"
#include "shell/split_binary_manager.h"
#include "support/app_fixture.h"

using namespace arbook;
using namespace arbook::testing;

namespace fs = std::filesystem;

namespace {

// Runs the installer against two temporary folders, one as the package and one as the persistent
// data. A test packs files, makes the installer with a list of data set names and then steps
// frames, because the copying is spread over them. For each name the .dat goes before the .xml,
// and the empty scene Next is loaded after the last file. A failure ends the run at that file, so
// the active scene and the three labels show how far it came.
class Install : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        Application::SetStreamingAssetsPath(package.path());
        Engine::Get().RegisterSceneText("Next", R"({"format": 1, "scene": "Next", "objects": []})");
    }
    // The parent folders are made first, since an ofstream does not create them. The stream is a
    // temporary, so the file is written and closed by the end of the statement.
    void Pack(const std::string& rel, const std::string& text) {
        fs::create_directories((package.path() / rel).parent_path());
        std::ofstream(package.path() / rel) << text;
    }
    Ref<SplitBinaryManager> Make(std::vector<std::string> names) {
        auto go = GameObject::Create("Installer");
        auto m = go->AddComponent<SplitBinaryManager>();
        m->dataFileName = std::move(names);
        m->sceneName = "Next";
        for (auto* label : {&m->uriText, &m->targetFilePathText, &m->errorText})
            *label = GameObject::Create("Label")->AddComponent<TextMesh>();
        return m;
    }
    fs::path Installed(const std::string& rel) const { return data.path() / rel; }
    // A file that cannot be opened reads as an empty string, so comparing with real content also
    // proves that the file exists.
    static std::string Read(const fs::path& p) {
        std::ifstream in(p);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    TempDir package;
};

TEST_F(Install, OneDataSetCopiesDatThenXmlIntoANewFolderAndLoadsTheNextScene) {
    Pack("Vuforia/Pages.dat", "dat bytes");
    Pack("Vuforia/Pages.xml", "<xml/>");
    ASSERT_FALSE(fs::exists(data.path() / "Vuforia"));
    Make({"Pages"});
    Frames(1);  // Start: the folder is made and the .dat read starts
    EXPECT_TRUE(fs::is_directory(data.path() / "Vuforia"));
    EXPECT_TRUE(Log::Contains("Application Persistent Data Path: " + data.path().string()));
    EXPECT_TRUE(Log::Contains("ANDROID"));
    Frames(1);
    EXPECT_TRUE(fs::exists(Installed("Vuforia/Pages.dat")));
    EXPECT_FALSE(fs::exists(Installed("Vuforia/Pages.xml"))) << "one file at a time, .dat first";
    // Leaves frames for the .xml and for the scene change that follows it.
    Frames(3);
    EXPECT_EQ(Read(Installed("Vuforia/Pages.dat")), "dat bytes");
    EXPECT_EQ(Read(Installed("Vuforia/Pages.xml")), "<xml/>");
    EXPECT_EQ(Engine::Get().ActiveSceneName(), "Next");
}

TEST_F(Install, AnEmptyListLoadsTheNextSceneWithoutCopying) {
    Make({});
    Frames(2);
    EXPECT_EQ(Engine::Get().ActiveSceneName(), "Next");
    EXPECT_FALSE(fs::exists(data.path() / "Vuforia"));
}

TEST_F(Install, AMissingXmlStopsThereWithTheThreeLabels) {
    // B.xml is the only file left out of two sets, so the failure comes at the fourth and last
    // copy, and the three before it must stay in place.
    for (const char* f : {"Vuforia/A.dat", "Vuforia/A.xml", "Vuforia/B.dat"}) Pack(f, f);
    auto m = Make({"A", "B"});
    Frames(10);
    for (const char* f : {"Vuforia/A.dat", "Vuforia/A.xml", "Vuforia/B.dat"}) EXPECT_TRUE(fs::exists(Installed(f))) << f;
    EXPECT_NE(Engine::Get().ActiveSceneName(), "Next") << "the next scene is not loaded";
    const std::string source = package.path().string() + "/Vuforia/B.xml";
    EXPECT_EQ(m->uriText->text, "uri: " + source);
    EXPECT_EQ(m->targetFilePathText->text, "targetFilePath: " + data.path().string() + "/Vuforia/B.xml");
    EXPECT_EQ(m->errorText->text.rfind("error: cannot read", 0), 0u) << m->errorText->text;
    EXPECT_EQ(Log::Count(LogLevel::Error, "Tracker data not installed: " + source, true), 1);
}

TEST_F(Install, ANameThatWouldLeaveTheFoldersIsRefused) {
    // Put beside the Vuforia folder, where Vuforia/../secret.dat really leads. The name is
    // therefore refused for its path and not because the file is absent.
    Pack("secret.dat", "not tracker data");
    auto m = Make({"../secret", "../../escape"});
    Frames(5);
    EXPECT_NE(Engine::Get().ActiveSceneName(), "Next");
    EXPECT_FALSE(fs::exists(data.path().parent_path() / "secret.dat"));
    EXPECT_FALSE(fs::exists(data.path() / "secret.dat"));
    EXPECT_EQ(m->errorText->text.rfind("error: ", 0), 0u);
    // The label still shows the first name, so the installer stopped there and did not go on to
    // the second.
    EXPECT_EQ(m->uriText->text, "uri: " + package.path().string() + "/Vuforia/../secret.dat");
}

}  // namespace

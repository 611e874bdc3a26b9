// Files under the data folder, packaged files read a frame later, text resources.
#include <gtest/gtest.h>

#include "device_fixture.h"
#include "platform/core/probe.h"
#include "platform/device/application.h"
#include "platform/device/data_files.h"
#include "platform/device/packaged_files.h"
#include "platform/device/resources.h"

using namespace arbook;
using namespace arbook::testing;

namespace {

using FilesTest = DeviceTest;

TEST_F(FilesTest, WritesStayInsideTheDataFolder) {
    TempDir outside;
    // The link lies inside the data folder but leads out of it, so "link/escape.txt" looks
    // harmless as text and can be refused only by resolving the link.
    std::filesystem::create_symlink(outside.path(), data.path() / "link");
    // "a/../../escape.txt" first goes down and then climbs one level too far. "." and "a/.." stay
    // inside but name the data folder itself, which is not a file to write.
    const char* refused[] = {"../escape.txt", "a/../../escape.txt", "/tmp/escape.txt", "", "link/escape.txt",
                             "~/escape.txt", "bad\nname", ".", "a/.."};
    for (const char* path : refused) {
        std::string error;
        EXPECT_FALSE(DataFiles::Write(path, {'x'}, &error)) << path;
        EXPECT_FALSE(error.empty()) << path;
    }
    // A refusal must also leave nothing on disk, neither through the link nor next to the data
    // folder.
    EXPECT_TRUE(std::filesystem::is_empty(outside.path()));
    EXPECT_FALSE(std::filesystem::exists(data.path().parent_path() / "escape.txt"));

    std::string error;
    // The "trackers" folder does not exist yet, so the write has to create it. The second write
    // then replaces the contents instead of appending.
    ASSERT_TRUE(DataFiles::WriteText("trackers/Pages.dat", "first", &error)) << error;
    ASSERT_TRUE(DataFiles::WriteText("trackers/Pages.dat", "second", &error)) << error;
    EXPECT_EQ(ReadFile(data.path() / "trackers/Pages.dat"), "second");
    EXPECT_TRUE(DataFiles::DirectoryExists("trackers"));
    EXPECT_TRUE(DataFiles::Exists("trackers/Pages.dat"));
    // Nothing but the file is left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(data.path() / "trackers"), {}), 1);
    std::vector<std::uint8_t> bytes;
    EXPECT_TRUE(DataFiles::ReadAll("trackers/Pages.dat", bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "second");
    // The name is valid and inside the data folder, but belongs to an existing folder, so it gets
    // its own error text.
    EXPECT_FALSE(DataFiles::Write("trackers", {'x'}, &error));
    EXPECT_NE(error.find("is a folder"), std::string::npos);
}

TEST_F(FilesTest, PackagedReadsFinishOnTheNextFrame) {
    WriteFile(content.path() / "streaming/trackers/Pages.xml", "<pages/>");
    auto ok = PackagedFiles::ReadAsync(Application::streamingAssetsPath() + "/trackers/Pages.xml");
    auto relative = PackagedFiles::ReadAsync("trackers/Pages.xml");
    auto url = PackagedFiles::ReadAsync("file://" + content.path().string() + "/streaming/trackers/Pages.xml");
    auto missing = PackagedFiles::ReadAsync(Application::streamingAssetsPath() + "/trackers/None.dat");
    auto web = PackagedFiles::ReadAsync("https://example.org/Pages.xml");
    // The result is held back until a frame runs, even though the file is already there, so
    // callers must wait for `isDone`.
    EXPECT_FALSE(ok->isDone());
    Frames(1);
    for (const auto& r : {ok, relative, url}) {
        EXPECT_TRUE(r->isDone()) << r->location();
        EXPECT_EQ(r->error(), "") << r->location();
        EXPECT_EQ(r->text(), "<pages/>") << r->location();
    }
    // A failed read finishes too, with an error text and no bytes. Code that waits for `isDone` is
    // therefore released in either case.
    EXPECT_TRUE(missing->isDone());
    EXPECT_EQ(missing->error(), "cannot read \"" + Application::streamingAssetsPath() +
                                    "/trackers/None.dat\": No such file or directory");
    EXPECT_TRUE(missing->bytes().empty());
    EXPECT_NE(web->error().find("only files can be read here"), std::string::npos);

    // A read started during a frame is done in the next one, not in the same.
    std::shared_ptr<FileRequest> during;
    auto probe = GameObject::Create("p")->AddComponent<Probe>();
    probe->onUpdate = [&](Probe&) {
        // Only the first Update starts a read. Without the guard, the second frame would replace
        // `during` with a new unfinished request and the last check would fail.
        if (!during) during = PackagedFiles::ReadAsync("trackers/Pages.xml");
    };
    Frames(1);
    ASSERT_TRUE(during);
    EXPECT_FALSE(during->isDone());
    Frames(1);
    EXPECT_TRUE(during->isDone());
}

TEST_F(FilesTest, TextResourcesByName) {
    // Resources are asked for without their extension: "Mars" finds Mars.txt and
    // "lists/experiments" finds experiments.json in a subfolder.
    WriteFile(content.path() / "resources/Mars.txt", "Red\tplanet");
    WriteFile(content.path() / "resources/lists/experiments.json", R"({"total": 3})");
    ASSERT_TRUE(Resources::LoadText("Mars"));
    EXPECT_EQ(Resources::LoadText("Mars")->text, "Red\tplanet");
    EXPECT_EQ(Resources::LoadText("lists/experiments")->text, R"({"total": 3})");
    EXPECT_FALSE(Resources::LoadText("Pluto"));
    EXPECT_EQ(Log::Entries().size(), 0u);  // a missing resource is not an error
    // The path leads back to the existing Mars.txt, so it is refused for its form and not because
    // the file is missing. Unlike a missing name, this logs a warning, which is why the empty log
    // is checked first.
    EXPECT_FALSE(Resources::LoadText("../resources/Mars"));
    EXPECT_EQ(Log::Count(LogLevel::Warning, "Text resource \"../resources/Mars\" refused", true), 1);
}

}  // namespace

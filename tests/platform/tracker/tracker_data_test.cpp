// Tracker data files: the format, load errors, several files, and adding the same file again.
#include "platform/core/log.h"
#include "platform/tracker/tracker_utility.h"
#include "tracker_fixture.h"

namespace arbook::testing {
namespace {

// Checks how tracker data files are parsed, queued and loaded, with the tracker and content folder
// renewed for each test. The first two tests hand text straight to ParseTrackerData, so no file is
// read. The others write files through the fixture, queue them with AddTrackerData, read them with
// LoadTrackerData, and then look at the database and the log. The log is part of the result:
// message counts show that a bad or repeated file is reported once and not again.
class TrackerData : public TrackerTest {};

TEST_F(TrackerData, MalformedFilesAreRefusedWithTheReason) {
    struct Case {
        const char* text;
        const char* reason;
    };
    const Case cases[] = {
        {"{\"format\": 1,\n \"targets\": [", "line 2"},
        {"[]", "expected an object"},
        {R"({"targets": []})", "needs \"format\": 1"},
        {R"({"format": 2, "targets": []})", "format 2 is not known"},
        {R"({"format": 1})", "needs \"targets\""},
        {R"({"format": 1, "targets": []})", "lists no target"},
        {R"({"format": 1, "targets": [{"image": "a.png", "size": [1, 1]}]})", "needs \"name\""},
        {R"({"format": 1, "targets": [{"name": "", "image": "a.png", "size": [1, 1]}]})", "needs \"name\""},
        {R"({"format": 1, "targets": [{"name": "A", "size": [1, 1]}]})", "\"A\" needs \"image\""},
        {R"({"format": 1, "targets": [{"name": "A", "image": "a.png"}]})", "\"A\" needs \"size\""},
        {R"({"format": 1, "targets": [{"name": "A", "image": "a.png", "size": [1]}]})", "needs \"size\""},
        {R"({"format": 1, "targets": [{"name": "A", "image": "a.png", "size": [0, 1]}]})", "both above 0"},
        {"{\"format\": 1, \"targets\": [\n{\"name\": \"A\", \"image\": \"a.png\", \"size\": [1, 1]},\n"
         "{\"name\": \"A\", \"image\": \"b.png\", \"size\": [1, 1]}]}",
         "line 3: target \"A\" is listed twice"},
    };
    for (const Case& c : cases) {
        // Fresh for each case, so a target or message left by one text cannot make the next one
        // pass.
        std::vector<TargetDefinition> out;
        std::string error;
        EXPECT_FALSE(ParseTrackerData(c.text, "/data", "t.json", out, error)) << c.text;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << " -> " << error;
        // A refused file hands over no targets. In the last case the first "A" is valid by itself,
        // yet it must not come out either.
        EXPECT_TRUE(out.empty());
    }
}

TEST_F(TrackerData, GoodFileGivesNamedSizedTargetsWithImagesBesideIt) {
    std::vector<TargetDefinition> out;
    std::string error;
    // The unknown key "extra" has to be accepted. The folder argument is what relative image paths
    // are joined to, while the absolute path of Page2 stays as it is.
    ASSERT_TRUE(ParseTrackerData(
        R"({"format": 1, "extra": true, "targets": [
            {"name": "Page1", "image": "images/page1.png", "size": [0.21, 0.297]},
            {"name": "Page2", "image": "/abs/page2.png", "size": [0.5, 0.5]}]})",
        "/content/tracker", "Pages.json", out, error))
        << error;
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].name, "Page1");
    EXPECT_EQ(out[0].imagePath, std::filesystem::path("/content/tracker/images/page1.png"));
    EXPECT_EQ(out[1].imagePath, std::filesystem::path("/abs/page2.png"));
    EXPECT_FLOAT_EQ(out[0].size.x, 0.21f);
    EXPECT_FLOAT_EQ(out[0].size.y, 0.297f);
    EXPECT_EQ(out[0].file, "Pages.json");
}

TEST_F(TrackerData, BadFileFailsAloneAndTheOthersLoad) {
    Tracker& tracker = Tracker::Instance();
    WriteContent("tracker/A.json", DataFor({"Page1", "Page2"}));
    const std::string broken = WriteContent("tracker/Broken.json", R"({"format": 1, "targets": [{"name": "X"}]})");
    const std::string b = WriteContent("tracker/B.json", DataFor({"Page3", "Page1"}));

    EXPECT_TRUE(tracker.AddTrackerData("tracker/A.json", true));
    EXPECT_TRUE(tracker.AddTrackerData(broken, false));
    // Adding only queues: a missing or broken file still gives true here, and its failure shows
    // when LoadTrackerData reads it.
    EXPECT_TRUE(tracker.AddTrackerData("tracker/Missing.json", true));
    EXPECT_TRUE(tracker.AddTrackerData(b, false));
    // Two of the four files fail, which makes the whole result false although the targets of A and
    // B are loaded.
    EXPECT_FALSE(tracker.LoadTrackerData());

    EXPECT_EQ(Log::Count(LogLevel::Error, "Tracker data \"" + broken + "\": line 1: target \"X\" needs \"image\"",
                         true),
              1);
    EXPECT_EQ(Log::Count(LogLevel::Error, "Tracker data \"" +
                                              (TrackerUtility::PackagedFolder() / "tracker/Missing.json").string() +
                                              "\": no such file"),
              1);
    // Page1 of B is a duplicate: the first file keeps it.
    EXPECT_EQ(Log::Count(LogLevel::Warning, "Tracker data \"" + b + "\": target \"Page1\" is already loaded", true),
              1);
    const TrackerDatabase& db = tracker.Database();
    // Page1 and Page2 come from A, and B adds just Page3. Ids follow the order of loading, and the
    // skipped duplicate uses none up, so Page3 gets 3 and not 4.
    ASSERT_EQ(db.targets().size(), 3u);
    EXPECT_EQ(db.Find("Page1")->id, 1);
    EXPECT_EQ(db.Find("Page2")->id, 2);
    EXPECT_EQ(db.Find("Page3")->id, 3);
    EXPECT_EQ(db.Find("Page1")->file, (TrackerUtility::PackagedFolder() / "tracker/A.json").string());
    EXPECT_EQ(db.Find("X"), nullptr);
}

TEST_F(TrackerData, EveryPageMayAddTheSharedFileAndItLoadsOnce) {
    Tracker& tracker = Tracker::Instance();
    const std::string path = WriteContent("tracker/Pages.json", DataFor({"Page1", "Page2"}));
    WriteContent("tracker/Broken.json", "{");
    for (int page = 0; page < 3; ++page) {
        EXPECT_TRUE(tracker.AddTrackerData("tracker/Pages.json", true));
        // Both spellings must resolve to one file. Otherwise the second add would load Page1 and
        // Page2 again and log duplicate warnings, which the count of 0 below rules out.
        EXPECT_TRUE(tracker.AddTrackerData(path, false));  // the same file by its ordinary path
        EXPECT_TRUE(tracker.LoadTrackerData());
    }
    EXPECT_EQ(tracker.Database().targets().size(), 2u);
    EXPECT_EQ(Log::Count(LogLevel::Warning, "", true), 0);
    EXPECT_EQ(Log::Count(LogLevel::Info, "Tracker data \"" + path + "\" loaded: 2 target(s) (Page1, Page2)"), 1);

    // A file that failed is reported once, not again for every page that names it.
    for (int page = 0; page < 3; ++page) {
        // The results are ignored here because the subject is the log: three rounds of adding and
        // loading must leave a single error.
        tracker.AddTrackerData("tracker/Broken.json", true);
        tracker.LoadTrackerData();
    }
    EXPECT_EQ(Log::Count(LogLevel::Error, "", true), 1);
    // Unlike the first add of a bad file, adding one that is already known to have failed returns
    // false.
    EXPECT_FALSE(tracker.AddTrackerData("tracker/Broken.json", true));

    // Destroying the tracker drops its data; adding again loads again.
    tracker.DestroyTracker();
    EXPECT_TRUE(tracker.Database().empty());
    EXPECT_TRUE(tracker.AddTrackerData("tracker/Pages.json", true));
    EXPECT_TRUE(tracker.LoadTrackerData());
    EXPECT_EQ(tracker.Database().targets().size(), 2u);
}

TEST_F(TrackerData, PackagedNamesStayInsideThePackage) {
    Tracker& tracker = Tracker::Instance();
    // The third name starts inside the package but climbs out: tracker/../../x.json comes down to
    // ../x.json. The last is absolute and would ignore the package folder.
    for (const char* name : {"", "../secret.json", "tracker/../../x.json", "/etc/passwd"}) {
        // Cleared for each name so that the count of 1 belongs to this name alone.
        Log::Clear();
        EXPECT_FALSE(tracker.AddTrackerData(name, true)) << name;
        EXPECT_EQ(Log::Count(LogLevel::Error, "Tracker data", true), 1) << name;
    }
    // An empty name is refused for ordinary paths as well as for packaged ones.
    EXPECT_FALSE(tracker.AddTrackerData("", false));
    EXPECT_TRUE(tracker.LoadTrackerData());  // nothing was queued
}

}  // namespace
}  // namespace arbook::testing

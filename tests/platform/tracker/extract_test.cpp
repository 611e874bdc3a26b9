// Copying packaged files out to ordinary files, finished on a later frame.
#include <fstream>
#include <sstream>

#include "platform/core/log.h"
#include "platform/tracker/tracker_utility.h"
#include "tracker_fixture.h"

namespace arbook::testing {
namespace {

// Follows a packaged file through ExtractAsset: the request is queued, a later frame delivers the
// path to the callback, and that path loads as tracker data like any file on disk. Nothing arrives
// until Frames runs. Failures use the same callback with an empty path and log an error, while a
// request whose owner has died is dropped without a call.
class ExtractAsset : public TrackerTest {};

// Copies the whole stream buffer at once, line breaks included. A file that cannot be opened gives
// an empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST_F(ExtractAsset, CopyArrivesOnALaterFrameAndLoadsAsAnOrdinaryFile) {
    const std::string text = DataFor({"Page1"});
    WriteContent("tracker/Pages.json", text);
    std::vector<std::string> paths;
    TrackerUtility::ExtractAsset("tracker/Pages.json", [&](const std::string& p) { paths.push_back(p); });
    EXPECT_TRUE(paths.empty());  // never at once

    Frames(1);
    ASSERT_EQ(paths.size(), 1u);
    // The folder part of the packaged name is kept below the extraction folder.
    EXPECT_EQ(std::filesystem::path(paths[0]), TrackerUtility::ExtractedFolder() / "tracker/Pages.json");
    EXPECT_EQ(ReadFile(paths[0]), text);
    EXPECT_EQ(TrackerUtility::PendingExtractions(), 0u);

    // The false says the path is an ordinary file and not a name inside the package.
    ASSERT_TRUE(Tracker::Instance().AddTrackerData(paths[0], false));
    ASSERT_TRUE(Tracker::Instance().LoadTrackerData());
    EXPECT_NE(Tracker::Instance().Database().Find("Page1"), nullptr);
}

// Asks for one extraction from its first Update and notes the frames.
class Requester : public Behaviour {
public:
    int requestedIn = 0;
    int doneIn = 0;
    void Update() override {
        // requestedIn doubles as the "already asked" flag, with 0 meaning not yet, so later
        // updates do not queue a second copy.
        if (requestedIn) return;
        requestedIn = Time::frameCount;
        // Passing this as the owner protects the callback, which writes to a member: a destroyed
        // requester is not called.
        TrackerUtility::ExtractAsset("tracker/Pages.json", [this](const std::string&) { doneIn = Time::frameCount; },
                                     this);
    }
};

TEST_F(ExtractAsset, RequestMadeDuringAFrameFinishesOnTheNextOne) {
    WriteContent("tracker/Pages.json", DataFor({"Page1"}));
    auto requester = GameObject::Create("Manager")->AddComponent<Requester>();
    // One frame to ask, one to finish and one to spare.
    Frames(3);
    ASSERT_GT(requester->requestedIn, 0);
    EXPECT_EQ(requester->doneIn, requester->requestedIn + 1);
}

TEST_F(ExtractAsset, MissingFileOrClimbingNameGivesAnEmptyPath) {
    std::vector<std::string> paths;
    TrackerUtility::ExtractAsset("tracker/None.json", [&](const std::string& p) { paths.push_back(p); });
    TrackerUtility::ExtractAsset("../outside.json", [&](const std::string& p) { paths.push_back(p); });
    Frames(1);
    EXPECT_EQ(paths, (std::vector<std::string>{"", ""}));
    EXPECT_EQ(Log::Count(LogLevel::Error, "Cannot extract packaged file \"tracker/None.json\": it is not in the package",
                         true),
              1);
    EXPECT_EQ(Log::Count(LogLevel::Error, "Cannot extract packaged file \"../outside.json\"", true), 1);
}

TEST_F(ExtractAsset, DeadOwnerGetsNoCallback) {
    WriteContent("tracker/Pages.json", DataFor({"Page1"}));
    auto owner = GameObject::Create("Manager");
    int calls = 0;
    TrackerUtility::ExtractAsset("tracker/Pages.json", [&](const std::string&) { ++calls; }, owner.get());
    // Destroyed while the request is still waiting, before any frame has run. The request must
    // also leave the queue, which the pending count of 0 shows.
    Destroy(owner);
    Frames(2);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(TrackerUtility::PendingExtractions(), 0u);
}

}  // namespace
}  // namespace arbook::testing

// `arbook play` on a disk that fills up: every write that cannot be made is said (once per cause, not once
// per step or picture) and the run's exit code says so; no picture is left cut under its own name, and a
// recording says its error when it happens.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "support/golden_image.h"
#include "support/signed_in_parent.h"
#include "support/small_disk.h"

using namespace arbook::testing;

namespace {

// The error lines of a run's output.
std::vector<std::string> Errors(const CommandResult& r) {
    std::vector<std::string> out;
    for (std::size_t at = r.output.find("[error]"); at != std::string::npos; at = r.output.find("[error]", at + 1))
        out.push_back(r.output.substr(at, r.output.find('\n', at) - at));
    return out;
}

}  // namespace

TEST(FullDisk, StepsThatCannotBeSavedAreOneErrorLineAndTheExitCode) {
    SmallDisk disk(1 << 20);
    // The parent and the store are made before the disk is filled: the limit applies to the run alone.
    SignedInParent parent(disk.path() / "data");
    ASSERT_TRUE(parent.created);
    const std::string data = parent.Data();
    // Signed in, the child chosen, then 1,500 steps, each one a save of the whole progress.
    nlohmann::json actions = nlohmann::json::array({
        {{"at", 0}, {"do", "accounts_sync"}},
        {{"at", 0.2}, {"do", "type"}, {"object", "emailField"}, {"text", "parent@example.com"}},
        {{"at", 0.2}, {"do", "type"}, {"object", "passwordField"}, {"text", "demo password 1"}},
        {{"at", 0.3}, {"do", "press"}, {"object", "loginButton"}},
        {{"at", 0.8}, {"do", "press"}, {"object", "child0"}},
        {{"at", 1.2}, {"do", "press"}, {"object", "childSelectButton"}},
        {{"at", 1.5}, {"do", "set"}, {"object", "AccountStore"}, {"component", "RecordProgress"}, {"field", "expName"},
         {"value", "Safari"}}});
    for (int i = 0; i < 1500; ++i) {
        const double at = 1.6 + i * 0.02;
        actions.push_back({{"at", at}, {"do", "set"}, {"object", "AccountStore"}, {"component", "RecordProgress"},
                           {"field", "stepNum"}, {"value", "step-" + std::to_string(i)}});
        actions.push_back({{"at", at}, {"do", "call"}, {"object", "AccountStore"}, {"component", "RecordProgressAssist"},
                           {"method", "TriggerSave"}});
    }
    const std::string script = (std::filesystem::temp_directory_path() / ("arbook-steps-" + std::to_string(getpid()) + ".json")).string();
    WriteFile(script, nlohmann::json{{"format", 1}, {"actions", actions}}.dump());
    auto r = RunArbook({"play", "--content", ARBOOK_CONTENT_DIR, "--data", data, "--scene", "Login", "--headless", "--dt",
                        "0.02", "--seconds", "32", "--script", script},
                       "", disk.Prefix());
    std::filesystem::remove(script);
    EXPECT_EQ(r.Count("[info] Saving the step progress"), 1500) << r.output.substr(0, 4000);
    EXPECT_EQ(r.exitCode, 1) << "the run says that writes were lost";
    auto errors = Errors(r);
    ASSERT_EQ(errors.size(), 1u) << "one line for the cause, not one per step:\n" << r.output.substr(r.output.size() - 3000);
    EXPECT_NE(errors[0].find("a write cannot be made"), std::string::npos) << errors[0];
    EXPECT_TRUE(r.Has("write(s) could not be made")) << r.output.substr(r.output.size() - 2000);
}

TEST(FullDisk, PicturesAreWholeOrMissingAndTheirFailureIsOneErrorLine) {
    // Room for about four pictures of the scene (a file-size limit: none fits).
    SmallDisk disk(48 << 10, 8 << 10);
    TempDir data;
    const auto shots = disk.path() / "shots";
    // umask 000: the pictures are 0644 all the same.
    auto r = RunArbook({"play", "--content", ARBOOK_CONTENT_DIR, "--scene", "ARTest", "--headless", "--frames", "30",
                        "--dt", "0.02", "--shots", shots.string(), "--shot-every", "3", "--data", data.path().string()},
                       "", disk.Prefix() + "umask 000; ");
    if (r.exitCode == 2 && r.Has("no OpenGL ES")) GTEST_SKIP() << "no OpenGL ES through EGL here";
    EXPECT_EQ(r.exitCode, 1) << r.output;
    auto errors = Errors(r);
    ASSERT_EQ(errors.size(), 1u) << r.output;
    EXPECT_NE(errors[0].find("not written"), std::string::npos) << errors[0];
    int whole = 0;
    for (const auto& f : std::filesystem::directory_iterator(shots)) {
        SCOPED_TRACE(f.path().string());
        EXPECT_EQ(f.path().extension(), ".png") << "no temporary file is left";
        Picture p;
        std::string error;
        EXPECT_TRUE(ReadPng(f.path(), p, error)) << error;
        struct stat st {};
        ASSERT_EQ(stat(f.path().c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0644u);
        ++whole;
    }
    EXPECT_LT(whole, 11) << "the disk was meant to fill up";
}

TEST(FullDisk, ARecordingSaysItsErrorWhenItHappens) {
    SmallDisk disk(16 << 10);
    TempDir data;
    // The space scene moves enough to fill 16 KB of video in about 30 of its 50 frames.
    auto r = RunArbook({"play", "--content", ARBOOK_CONTENT_DIR, "--scene", "Space", "--headless", "--dt", "0.05",
                        "--seconds", "2.5", "--stamp", "--record", (disk.path() / "v.mp4").string(), "--data",
                        data.path().string()},
                       "", disk.Prefix());
    if (r.exitCode == 2 && r.Has("no OpenGL ES")) GTEST_SKIP() << "no OpenGL ES through EGL here";
    EXPECT_EQ(r.exitCode, 1) << r.output;
    auto errors = Errors(r);
    ASSERT_EQ(errors.size(), 1u) << r.output;
    // "30 1.500 [error] Recording ... stopped: ...": the frame it happened in, before the last (50).
    const auto line = r.output.rfind('\n', r.output.find("[error]")) + 1;
    const int frame = std::stoi(r.output.substr(line));
    EXPECT_LT(frame, 45) << errors[0];
    EXPECT_NE(errors[0].find("stopped"), std::string::npos) << errors[0];
}

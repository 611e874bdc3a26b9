// Every script of content/scripts carries its own start: `arbook play --script content/scripts/NAME.json`, with
// no other flag, from the repository's folder, runs the scenario it was written for and ends well. (The
// default data folder is a temporary one here, through $ARBOOK_DATA; scripts that name accounts make their own.)
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/engine_fixture.h"
#include "support/run_arbook.h"

using namespace arbook::testing;

namespace {

std::vector<std::string> ContentScripts() {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(ARBOOK_CONTENT_DIR) / "scripts", ec))
        if (e.path().extension() == ".json") names.push_back(e.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

class ContentScript : public ::testing::TestWithParam<std::string> {};

TEST_P(ContentScript, RunsAsWrittenWithTheScriptAlone) {
    TempDir home;
    const auto root = std::filesystem::path(ARBOOK_CONTENT_DIR).parent_path();
    auto r = RunArbookIn(root.string(), {{"ARBOOK_DATA", home.path().string()}},
                         {"play", "--script", "content/scripts/" + GetParam() + ".json"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_FALSE(r.Has("[error]")) << r.output;
    EXPECT_FALSE(r.Has("arbook play:")) << r.output;  // no refusal of an argument or of the script
    // A fresh data folder made for the script's accounts goes with the run.
    const std::string fresh = "Script: a fresh data folder for its accounts, removed at the end: ";
    if (auto at = r.output.find(fresh); at != std::string::npos) {
        const auto from = at + fresh.size();
        const std::string folder = r.output.substr(from, r.output.find('\n', from) - from);
        EXPECT_FALSE(std::filesystem::exists(folder)) << folder;
        EXPECT_TRUE(r.Has("[info] Script: parent parent@example.com made with")) << r.output;
    }
}

INSTANTIATE_TEST_SUITE_P(Content, ContentScript, ::testing::ValuesIn(ContentScripts()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace

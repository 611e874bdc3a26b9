// The audio catalogue file: the shipped one, and the errors a bad one gets.
#include <gtest/gtest.h>

#include "platform/audio/audio_catalogue.h"
#include "platform/core/paths.h"
#include "platform/core/registry.h"
#include "support/engine_fixture.h"

using namespace arbook;

// Checks the real content folder against a list of names written out here, so an item that is
// renamed or dropped from the catalogue fails this test and not just a scene at run time.
TEST(AudioCatalogue, ShippedCatalogueHasTheItemsTheScenesName) {
    RegisterCoreTypes(Registry::Get());  // the content's text files are read as assets
    Paths::SetContent(ARBOOK_CONTENT_DIR);
    AudioCatalogue catalogue;
    std::string error;
    ASSERT_TRUE(AudioCatalogue::LoadFromContent(catalogue, error)) << error;
    for (const char* name : {"Vortex", "SafariMusic", "CaveMusic", "DripLoop", "DripSingle", "Space", "Pop",
                             "13_Mars_Des", "4_Moon_Des", "whistling-deploy-woosh", "Item1A", "btn", "menuMusic"}) {
        const AudioItem* item = catalogue.Find(name);
        ASSERT_NE(item, nullptr) << name;
        // front() needs at least one clip. The parser guarantees that by refusing an item with an
        // empty clip list, as the last test checks.
        EXPECT_GT(item->clips.front().length, 0) << name;
    }
    EXPECT_FLOAT_EQ(catalogue.Find("Vortex")->clips.front().length, 4.4f);
    EXPECT_TRUE(catalogue.Find("CaveMusic")->loop);
    EXPECT_FALSE(catalogue.Find("Pop")->loop);
}

TEST(AudioCatalogue, DefaultsApplyToOmittedSettings) {
    AudioCatalogue catalogue;
    std::string error;
    // Gives just the required keys, name, file and length, so the values read below can come from
    // nowhere but the defaults.
    ASSERT_TRUE(AudioCatalogue::Parse(R"({"format": 1, "items": [{"name": "A", "clips": [{"file": "a.wav", "length": 1}]}]})",
                                      "c.json", catalogue, error))
        << error;
    const AudioItem* a = catalogue.Find("A");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->volume, 1);
    EXPECT_EQ(a->pitch, 1);
    EXPECT_FALSE(a->loop);
    // Compares addresses: the lookup by file leads to the same item object as the lookup by name,
    // not to a copy.
    EXPECT_EQ(catalogue.FindByFile("a.wav", nullptr), a);
}

TEST(AudioCatalogue, BadFilesAreRefusedWithTheirLine) {
    struct Case {
        const char* text;
        const char* error;  // expected start of the message
    };
    const Case cases[] = {
        {"{\"format\": 2, \"items\": []}", "c.json:1: expected \"format\": 1"},
        {"{\"format\": 1,\n \"items\": [\n {\"name\": \"A\", \"clips\": []}]}", "c.json:3: expected a list of one or more clips"},
        {"{\"format\": 1, \"items\": [\n{\"name\": \"A\",\n \"clips\": [{\"file\": \"a\", \"length\": 0}]}]}",
         "c.json:3: expected a length in seconds above 0"},
        {"{\"format\": 1, \"items\": [\n{\"name\": \"A\", \"clips\": [{\"file\": \"a\", \"length\": 1}]},\n"
         "{\"name\": \"A\", \"clips\": [{\"file\": \"b\", \"length\": 1}]}]}",
         "c.json:3: audio item \"A\" is listed twice"},
        {"{\"format\": 1, \"items\": [\n{\"name\": \"A\", \"clips\": [{\"file\": \"a\", \"length\": 1}],\n \"looping\": true}]}",
         "c.json:3: unknown key \"looping\""},
        {"{\"format\": 1, \"items\": [\n{\"name\": \"A\", \"clips\": [{\"file\": \"a\", \"length\": 1}], \"volume\": 3}]}",
         "c.json:2: expected a volume from 0 to 1"},
        {"{\"format\": 1, \"items\": [{\"name\": ", "c.json: line 1"},
    };
    for (const auto& c : cases) {
        AudioCatalogue catalogue;
        // Put in before the parse to show that a refusal changes nothing: the catalogue must not
        // be emptied or half filled when an error turns up late in the file.
        catalogue.Add({"Kept", {{"k.wav", 1}}});
        std::string error;
        EXPECT_FALSE(AudioCatalogue::Parse(c.text, "c.json", catalogue, error)) << c.text;
        // Matches the start of the message, leaving room for more detail after it.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << "got: " << error;
        EXPECT_NE(catalogue.Find("Kept"), nullptr) << "a refused file leaves the catalogue as it was";
    }
}

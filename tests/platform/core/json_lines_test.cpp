// The line-tracking reader: lines by pointer, the depth limit, numbers it cannot hold, a list read item by item.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/json_lines.h"

using namespace arbook;

TEST(JsonLines, FindsTheLineOfEveryValueAndOfASubtree) {
    JsonWithLines doc;
    std::string error;
    ASSERT_TRUE(ParseJsonWithLines("{\"a\": [1,\n 2,\n {\"b/c\": 3}],\n \"object\": {\"x\":\n 4}}", doc, error)) << error;
    EXPECT_EQ(doc.lines.Find(""), 1);
    EXPECT_EQ(doc.lines.Find("/a/1"), 2);
    // In a JSON pointer ~1 stands for a slash inside a key, so this names the key "b/c".
    EXPECT_EQ(doc.lines.Find("/a/2/b~1c"), 3);
    EXPECT_EQ(doc.lines.Find("/a/2/missing"), 3);  // the nearest enclosing value
    EXPECT_EQ(doc.lines.Find("/object/x"), 5);
    // Paths in a subtree start at its own root, while the line numbers stay those of the whole
    // text.
    EXPECT_EQ(doc.lines.Subtree("/object").Find("/x"), 5);
    EXPECT_TRUE(doc.lines.Subtree("/nothing").empty());
}

TEST(JsonLines, RefusesDeepNestingAndNumbersBeyondADouble) {
    // Exactly at the limit, so this text must parse; the first case below adds one more level
    // around it.
    const std::string ok = std::string(kMaxJsonDepth, '[') + std::string(kMaxJsonDepth, ']');
    JsonWithLines doc;
    std::string error;
    EXPECT_TRUE(ParseJsonWithLines(ok, doc, error)) << error;
    struct Case {
        std::string text;
        const char* error;
    };
    const Case cases[] = {
        {"\n[" + ok + "]", "line 2: nested deeper than 300 levels"},
        {"{\"x\":\n 1e400}", "line 2: number overflow parsing '1e400'"},
        {"{\"x\": 1, \"x\": 2}", "line 1: duplicate key \"x\""},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(ParseJsonWithLines(c.text, doc, error));
        // Compares the whole message while reusing one string, so each failure has to replace the
        // previous text and not append to it.
        EXPECT_EQ(error, c.error);
    }
}

TEST(JsonLines, AStreamedListHandsOnItsItemsAsTheyAreReadAndKeepsOnlyTheDeclinedOnes) {
    const std::string text = R"({"format": 1, "objects": [{"n": 0}, {"objects": [7]}, 2, {"n": 3}], "after": true})";
    std::vector<std::string> seen;
    const JsonItemReader reader = [&](std::size_t i, nlohmann::json& item, const nlohmann::json& root) {
        // The members before the list are there; the ones after it are not read yet.
        seen.push_back(std::to_string(i) + ":" + item.dump() + (root.contains("format") ? "+f" : "") +
                       (root.contains("after") ? "+a" : ""));
        return i != 2;  // the third item stays in the document
    };
    JsonWithLines doc;
    std::string error;
    ASSERT_TRUE(ParseJsonStreamingList(text, "objects", reader, doc, error)) << error;
    // A nested list of the same name is read whole, inside its item.
    EXPECT_EQ(seen, (std::vector<std::string>{"0:{\"n\":0}+f", "1:{\"objects\":[7]}+f", "2:2+f", "3:{\"n\":3}+f"}));
    EXPECT_EQ(doc.root.dump(), R"({"after":true,"format":1,"objects":[2]})");
    // The reader's exception stops the parse; a syntax error after the list is still an error.
    const JsonItemReader throwing = [](std::size_t, nlohmann::json&, const nlohmann::json&) -> bool {
        throw std::runtime_error("bad item");
    };
    EXPECT_THROW(ParseJsonStreamingList(text, "objects", throwing, doc, error), std::runtime_error);
    EXPECT_FALSE(ParseJsonStreamingList(R"({"objects": [1],)", "objects", reader, doc, error));
}

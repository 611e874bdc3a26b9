// The line-tracking reader: lines by pointer, the depth limit, numbers it cannot hold.
#include <gtest/gtest.h>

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

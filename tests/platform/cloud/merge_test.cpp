#include <gtest/gtest.h>

#include <optional>

#include "cloud_fixture.h"
#include "platform/cloud/merge.h"

using namespace arbook::cloud;
using namespace arbook::cloud::testing;

namespace {

struct MergeCase {
    const char* name;
    std::optional<ValueMap> stored;  // none: the document does not exist
    ValueMap sent;
    ValueMap expected;
};

std::vector<MergeCase> MergeCases() {
    return {
        {"new document", std::nullopt, {{"a", 1}}, {{"a", 1}}},
        {"replaced field", ValueMap{{"a", 1}}, {{"a", "one"}}, {{"a", "one"}}},
        {"kept field", ValueMap{{"a", 1}, {"b", 2}}, {{"a", 3}}, {{"a", 3}, {"b", 2}}},
        {"nested map merges field by field", ValueMap{{"m", ValueMap{{"x", 1}, {"y", 2}}}},
         {{"m", ValueMap{{"y", 20}, {"z", 30}}}}, {{"m", ValueMap{{"x", 1}, {"y", 20}, {"z", 30}}}}},
        {"deeper maps merge too", ValueMap{{"m", ValueMap{{"n", ValueMap{{"x", 1}}}}}},
         {{"m", ValueMap{{"n", ValueMap{{"y", 2}}}}}}, {{"m", ValueMap{{"n", ValueMap{{"x", 1}, {"y", 2}}}}}}},
        {"list is replaced, not appended", ValueMap{{"l", ValueList{1, 2, 3}}}, {{"l", ValueList{4}}},
         {{"l", ValueList{4}}}},
        {"map replaces a scalar", ValueMap{{"a", 1}}, {{"a", ValueMap{{"x", 1}}}}, {{"a", ValueMap{{"x", 1}}}}},
        {"scalar replaces a map", ValueMap{{"a", ValueMap{{"x", 1}}}}, {{"a", 5}}, {{"a", 5}}},
        {"null is stored, nothing deleted", ValueMap{{"a", 1}, {"b", 2}}, {{"a", Value()}},
         {{"a", Value()}, {"b", 2}}},
        {"empty map sent onto a map changes nothing", ValueMap{{"m", ValueMap{{"x", 1}}}}, {{"m", ValueMap{}}},
         {{"m", ValueMap{{"x", 1}}}}},
        {"empty map sent onto a missing field is stored", ValueMap{{"a", 1}}, {{"m", ValueMap{}}},
         {{"a", 1}, {"m", ValueMap{}}}},
        {"nothing sent keeps everything", ValueMap{{"a", 1}}, {}, {{"a", 1}}},
    };
}

}  // namespace

TEST(Merge, Rules) {
    for (const auto& c : MergeCases()) {
        ValueMap doc = c.stored.value_or(ValueMap{});
        MergeFields(doc, c.sent);
        EXPECT_EQ(doc, c.expected) << c.name << ": got " << ToJson(doc);
    }
}

// The same table through the public call on the embedded store: the store merges with the same rules,
// inside its transaction, and the owner field it needs stays out of the way.
class MergeThroughStore : public CloudTest {};

TEST_F(MergeThroughStore, SetWithMergeFollowsTheRules) {
    std::string uid;
    auto app = SignedIn("Secondary", "merge@example.com", &uid);
    auto docs = app->GetDatabase().Collection("AppExpProgress");
    for (const auto& c : MergeCases()) {
        auto ref = docs.Document();
        auto withOwner = [&](ValueMap m) {
            m["ParentId"] = uid;
            return m;
        };
        if (c.stored) {
            ASSERT_TRUE(Await(ref.SetAsync(withOwner(*c.stored), SetOptions::Overwrite)).IsCompleted());
        }
        // A new document must carry its owner; an existing one keeps it.
        ValueMap sent = c.stored ? c.sent : withOwner(c.sent);
        auto set = Await(ref.SetAsync(sent, SetOptions::MergeAll));
        ASSERT_TRUE(set.IsCompleted()) << c.name << ": " << set.Exception();

        auto q = Await(docs.WhereEqualTo("ParentId", uid).GetSnapshotAsync());
        ASSERT_TRUE(q.IsCompleted()) << q.Exception();
        bool found = false;
        for (const auto& d : q.Result().Documents()) {
            if (d.Id() != ref.Id()) continue;
            found = true;
            EXPECT_EQ(d.ToDictionary(), withOwner(c.expected)) << c.name << ": got " << ToJson(d.ToDictionary());
            EXPECT_EQ(d.Reference(), ref);
        }
        EXPECT_TRUE(found) << c.name;
    }
}

TEST_F(MergeThroughStore, OverwriteReplacesTheWholeDocument) {
    std::string uid;
    auto app = SignedIn("Secondary", "overwrite@example.com", &uid);
    auto ref = app->GetDatabase().Collection("Apps").Document();
    ASSERT_TRUE(Await(ref.SetAsync({{"ParentId", uid}, {"a", 1}, {"b", 2}}, SetOptions::MergeAll)).IsCompleted());
    ASSERT_TRUE(Await(ref.SetAsync({{"ParentId", uid}, {"c", 3}}, SetOptions::Overwrite)).IsCompleted());
    auto q = Await(app->GetDatabase().Collection("Apps").WhereEqualTo("ParentId", uid).GetSnapshotAsync());
    ASSERT_EQ(q.Result().Count(), 1u);
    EXPECT_EQ(q.Result().Documents()[0].ToDictionary(), (ValueMap{{"ParentId", uid}, {"c", 3}}));
}

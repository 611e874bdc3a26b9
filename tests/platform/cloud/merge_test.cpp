/*
 * Checks the rules for merging sent fields into a stored document at three levels: on decoded
 * maps, on encoded bytes, and through SetAsync on a store. One table of cases drives all three, so
 * a rule changed in it must hold at each level. Between the byte-level and store tests, damaged
 * stored bytes are put through the merge and a field lookup, with the decoder deciding which
 * inputs count as readable. The last test covers the opposite mode, where an overwrite keeps
 * nothing of the earlier document.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "cloud_fixture.h"
#include "error_code.h"
#include "platform/cloud/error.h"
#include "platform/cloud/merge.h"
#include "platform/cloud/value_codec.h"

using namespace arbook::cloud;
using namespace arbook::cloud::testing;

namespace {

// One merge: sent applied to stored must give exactly expected, which lists the kept fields as
// well as the changed ones.
struct MergeCase {
    const char* name;
    std::optional<ValueMap> stored;  // none: the document does not exist
    ValueMap sent;
    ValueMap expected;
};

// Two maps under the same name merge recursively; any other pairing takes the sent value whole. So
// {"a": 1, "b": 2} with {"a": 3} sent gives {"a": 3, "b": 2}, while list {1, 2, 3} with {4} sent
// becomes {4}. The last case sends 0.0 over -0.0, which plain double comparison calls equal, yet
// the sent value is the one expected.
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
        {"names sent between, before and after the stored ones",
         ValueMap{{"b", 1}, {"d", ValueMap{{"x", 1}}}, {"f", ValueList{1, ValueMap{{"y", 2}}}}},
         {{"a", 0}, {"c", Value()}, {"d", ValueMap{{"w", 0}}}, {"g", "g"}},
         {{"a", 0}, {"b", 1}, {"c", Value()}, {"d", ValueMap{{"w", 0}, {"x", 1}}}, {"f", ValueList{1, ValueMap{{"y", 2}}}},
          {"g", "g"}}},
        {"values sent as they are stored, and nearly so",
         ValueMap{{"i", 7}, {"s", "same"}, {"t", "sam"}, {"n", Value()}, {"b", true}, {"z", -0.0}, {"l", ValueList{1}},
                  {"m", ValueMap{{"k", "v"}}}},
         {{"i", 7}, {"s", "same"}, {"t", "same"}, {"n", Value()}, {"b", false}, {"z", 0.0}, {"l", ValueList{1}},
          {"m", ValueMap{{"k", "v"}}}},
         {{"i", 7}, {"s", "same"}, {"t", "same"}, {"n", Value()}, {"b", false}, {"z", 0.0}, {"l", ValueList{1}},
          {"m", ValueMap{{"k", "v"}}}}},
    };
}

}  // namespace

TEST(Merge, Rules) {
    for (const auto& c : MergeCases()) {
        // A missing document merges as an empty map, so the result is just what was sent. The copy
        // is needed because MergeFields changes its first argument in place.
        ValueMap doc = c.stored.value_or(ValueMap{});
        MergeFields(doc, c.sent);
        EXPECT_EQ(doc, c.expected) << c.name << ": got " << ToJson(doc);
    }
}

// The stores merge on the encoded bytes: the result is the merged document's encoding, byte for byte.
TEST(Merge, OnTheStoredBytesWritesTheMergedDocument) {
    // Shared by all cases, so each merge has to replace what the previous one left in it rather
    // than append.
    std::string out;
    for (const auto& c : MergeCases()) {
        // Without a stored document there are no bytes to merge onto.
        if (!c.stored) continue;
        MergeEncodedFields(EncodeFields(*c.stored), c.sent, out);
        EXPECT_EQ(out, EncodeFields(c.expected)) << c.name << ": got " << ToJson(DecodeFields(out));
    }
    // What encoding refuses is refused in a merge too, also where the merged document alone breaks a limit.
    const std::string stored = EncodeFields({{"m", ValueMap{{"k", 1}}}, {"big", std::string(kMaxDocumentBytes / 2, 'a')}});
    // The loop wraps the 1 in kMaxValueDepth lists; placing that under "m" then adds further
    // nesting on top.
    Value deep = 1;
    for (int i = 0; i < kMaxValueDepth; ++i) deep = ValueList{deep};
    // Most of these sit under "m", which the stored document also has as a map, so the bad value
    // is met while merging the two maps. In the last case each half-limit string is acceptable
    // alone, but both plus their names are not.
    const std::pair<const char*, ValueMap> refused[] = {
        {"NaN in a merged map", {{"m", ValueMap{{"x", std::nan("")}}}}},
        {"bad UTF-8 name in a merged map", {{"m", ValueMap{{std::string("\xFF"), 1}}}}},
        {"empty name", {{"", 1}}},
        {"too deep in a merged map", {{"m", ValueMap{{"x", deep}}}}},
        {"too large once merged", {{"more", std::string(kMaxDocumentBytes / 2, 'b')}}},
    };
    // The stored bytes are readable here, so the fault lies in what was sent and the code is
    // InvalidArgument, not DataLoss. CodeOf gives None for a merge that is wrongly accepted, which
    // fails too.
    for (const auto& [name, sent] : refused)
        EXPECT_EQ(CodeOf([&] { MergeEncodedFields(stored, sent, out); }), ErrorCode::InvalidArgument) << name;
}

TEST(Merge, OnDamagedStoredBytesIsDataLossNeverACrash) {
    const ValueMap doc{{"ParentId", "p1"},
                       {"n", 12},
                       {"m", ValueMap{{"a", ValueList{1, "x", ValueMap{{"b", true}}}}, {"c", Value()}}},
                       {"z", 0.5}};
    // In name order "b" falls between the stored "a" and "c", and "o" between "n" and "z", so new
    // names land inside the document at both levels.
    const ValueMap sent{{"m", ValueMap{{"b", 2}}}, {"o", 1}};
    const std::string good = EncodeFields(doc);
    EXPECT_EQ(EncodedTextField(good, "ParentId"), std::optional<std::string_view>("p1"));
    EXPECT_EQ(EncodedTextField(good, "n"), std::nullopt);  // not text
    EXPECT_EQ(EncodedTextField(good, "b"), std::nullopt);  // only top-level fields count
    // Whatever the decoder refuses, the merge and the field lookup refuse as data loss; what it reads,
    // the merge merges as the rules say.
    auto check = [&](const std::string& bytes) {
        // Stays empty when the decoder refuses the bytes; both passes below must agree with that
        // verdict.
        std::optional<ValueMap> decoded;
        try {
            decoded = DecodeFields(bytes);
        } catch (const CloudError&) {
        }
        // Merge first, then lookup, each in its own try so that a refused merge does not skip the
        // lookup.
        for (int what = 0; what < 2; ++what) {
            try {
                std::string out;
                if (what == 0) {
                    MergeEncodedFields(bytes, sent, out);
                    // A failed ASSERT returns from the lambda, so the empty optional is not
                    // dereferenced below.
                    ASSERT_TRUE(decoded) << "merged damaged bytes";
                    ValueMap merged = *decoded;
                    MergeFields(merged, sent);
                    // Compared as decoded values, not byte for byte as in the test above.
                    EXPECT_EQ(DecodeFields(out), merged);
                } else {
                    // The result is dropped: only whether the call throws matters.
                    EncodedTextField(bytes, "ParentId");
                    EXPECT_TRUE(decoded) << "read a field of damaged bytes";
                }
            } catch (const CloudError& e) {
                EXPECT_FALSE(decoded) << "refused readable bytes: " << e.what();
                EXPECT_EQ(e.code(), ErrorCode::DataLoss) << e.what();
            }
        }
    };
    check(good);
    // Every proper prefix, from no bytes at all up to all but the last one.
    for (std::size_t n = 0; n < good.size(); ++n) check(good.substr(0, n));
    for (std::size_t i = 0; i < good.size(); ++i) {
        // Some replacements equal the byte already there or still decode; check then expects a
        // correct merge instead of a refusal.
        for (unsigned char b : {0x00, 0x01, 0x05, 0x06, 0x07, 0x7f, 0x80, 0xff}) {
            std::string bad = good;
            bad[i] = static_cast<char>(b);
            check(bad);
        }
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
        // Takes the map by value, so the table's own entries stay without an owner.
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

        // All cases write under the same owner, so this also returns the earlier cases' documents;
        // the loop picks out this one by id.
        auto q = Await(docs.WhereEqualTo("ParentId", uid).GetSnapshotAsync());
        ASSERT_TRUE(q.IsCompleted()) << q.Exception();
        bool found = false;
        for (const auto& d : q.Result().Documents()) {
            if (d.Id() != ref.Id()) continue;
            found = true;
            EXPECT_EQ(d.ToDictionary(), withOwner(c.expected)) << c.name << ": got " << ToJson(d.ToDictionary());
            EXPECT_EQ(d.Reference(), ref);
        }
        // Without this, a document missing from the results would pass unnoticed, as the loop
        // would compare nothing.
        EXPECT_TRUE(found) << c.name;
    }
}

TEST_F(MergeThroughStore, OverwriteReplacesTheWholeDocument) {
    std::string uid;
    auto app = SignedIn("Secondary", "overwrite@example.com", &uid);
    auto ref = app->GetDatabase().Collection("Apps").Document();
    ASSERT_TRUE(Await(ref.SetAsync({{"ParentId", uid}, {"a", 1}, {"b", 2}}, SetOptions::MergeAll)).IsCompleted());
    // The owner is sent again because an overwrite carries nothing over: "a" and "b" must be gone
    // afterwards.
    ASSERT_TRUE(Await(ref.SetAsync({{"ParentId", uid}, {"c", 3}}, SetOptions::Overwrite)).IsCompleted());
    auto q = Await(app->GetDatabase().Collection("Apps").WhereEqualTo("ParentId", uid).GetSnapshotAsync());
    // One document shows that the second write reused the first one's id; stopping here otherwise
    // also guards the index below.
    ASSERT_EQ(q.Result().Count(), 1u);
    EXPECT_EQ(q.Result().Documents()[0].ToDictionary(), (ValueMap{{"ParentId", uid}, {"c", 3}}));
}

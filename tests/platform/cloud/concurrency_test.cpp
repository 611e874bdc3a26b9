#include <gtest/gtest.h>

#include "cloud_fixture.h"

using namespace arbook;
using namespace arbook::cloud;
using namespace arbook::cloud::testing;

// Several instances (each its own worker thread and store connection) merge disjoint fields of one
// document at once; the read-merge-write of each runs in one transaction, so no update is lost.
TEST_F(CloudTest, ConcurrentMergesOfDisjointFieldsLoseNoUpdate) {
    constexpr int kWriters = 4;
    constexpr int kWritesEach = 40;
    std::string uid = CreateParent("many@example.com");
    std::vector<std::shared_ptr<App>> apps;
    for (int w = 0; w < kWriters; ++w) {
        auto app = App::Create(Options(), Numbered("Writer", w), TestBackend());
        ASSERT_TRUE(Await(app->GetAuth().SignInWithEmailAndPasswordAsync("many@example.com", kPassword)).IsCompleted());
        apps.push_back(app);
    }

    // Every writer queues all of its writes before any is waited for, so the workers run side by side.
    std::vector<Task<void>> tasks;
    for (int i = 0; i < kWritesEach; ++i) {
        for (int w = 0; w < kWriters; ++w) {
            const std::string me = Numbered("w", w);
            ValueMap fields{{"ParentId", uid},
                            {Numbered((me + "_").c_str(), i), i},
                            {"Latest", ValueMap{{me, i}}},
                            {"Nested", ValueMap{{me, ValueMap{{Numbered("n", i), true}}}}}};
            tasks.push_back(apps[w]->GetDatabase().Collection("Shared").Document("one").SetAsync(fields,
                                                                                                 SetOptions::MergeAll));
        }
    }
    for (auto& t : tasks) {
        ASSERT_TRUE(t.Wait());
        ASSERT_TRUE(t.IsCompleted()) << t.Exception();
    }

    auto q = Await(apps[0]->GetDatabase().Collection("Shared").WhereEqualTo("ParentId", uid).GetSnapshotAsync());
    ASSERT_EQ(q.Result().Count(), 1u);
    const ValueMap& doc = q.Result().Documents()[0].ToDictionary();
    EXPECT_EQ(doc.size(), 3u + kWriters * kWritesEach);
    for (int w = 0; w < kWriters; ++w) {
        const std::string me = Numbered("w", w);
        for (int i = 0; i < kWritesEach; ++i)
            EXPECT_EQ(doc.count(Numbered((me + "_").c_str(), i)), 1u) << "lost " << me << "_" << i;
        // Each writer's own writes land in its order.
        EXPECT_EQ(doc.at("Latest").AsMap().at(me), Value(kWritesEach - 1));
        EXPECT_EQ(doc.at("Nested").AsMap().at(me).AsMap().size(), static_cast<std::size_t>(kWritesEach));
    }
}

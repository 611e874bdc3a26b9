#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "error_code.h"
#include "postgres_fixture.h"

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

// Sixteen writers (each its own connection) merge disjoint fields of one document that does not exist
// yet, on each store. None may fail with "busy": a write waits its turn, for a bounded time, and no
// update is lost. The worst wait is printed for the record.
namespace {

struct BackendKind {
    const char* name;
    bool server;
};

class SixteenWriters : public PostgresCloudTest, public ::testing::WithParamInterface<BackendKind> {
protected:
    void SetUp() override {
        if (GetParam().server) return PostgresCloudTest::SetUp();
        CloudTest::SetUp();
    }
    void TearDown() override {
        if (GetParam().server) return PostgresCloudTest::TearDown();
        CloudTest::TearDown();
    }
};

}  // namespace

TEST_P(SixteenWriters, NeverFailBusyAndLoseNothing) {
    constexpr int kWriters = 16;
    constexpr int kWritesEach = 25;
    const bool server = GetParam().server;
    const std::string uid = server ? PgParent("sixteen@example.com") : CreateParent("sixteen@example.com");
    auto backend = server ? PgBackend() : TestBackend();

    std::vector<std::thread> threads;
    std::vector<double> worstMs(kWriters, 0);
    std::vector<std::string> failures(kWriters);
    for (int w = 0; w < kWriters; ++w) {
        threads.emplace_back([&, w] {
            try {
                auto service = backend->Connect(Options());
                auto token = service->SignIn("sixteen@example.com", Secret(kPassword)).token;
                for (int i = 0; i < kWritesEach; ++i) {
                    ValueMap fields{{"ParentId", uid}, {Numbered(Numbered("w", w).append("_").c_str(), i), i}};
                    auto start = std::chrono::steady_clock::now();
                    service->Set(token, "Shared", "one", fields, true, "");
                    std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
                    worstMs[w] = std::max(worstMs[w], took.count());
                }
            } catch (const std::exception& e) {
                failures[w] = e.what();
            }
        });
    }
    for (auto& t : threads) t.join();
    for (int w = 0; w < kWriters; ++w) EXPECT_EQ(failures[w], "") << "writer " << w;

    auto reader = backend->Connect(Options());
    auto token = reader->SignIn("sixteen@example.com", Secret(kPassword)).token;
    auto docs = reader->Query(token, "Shared", {{"ParentId", uid}});
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(docs[0].fields.size(), 1u + kWriters * kWritesEach) << "a merge was lost";
    double worst = *std::max_element(worstMs.begin(), worstMs.end());
    std::printf("[ worst wait ] %s, %d writers: %.1f ms for one merge write\n", GetParam().name, kWriters, worst);
    RecordProperty("worst_wait_ms", static_cast<int>(worst + 0.5));
}

INSTANTIATE_TEST_SUITE_P(Stores, SixteenWriters, ::testing::Values(BackendKind{"sqlite", false}, BackendKind{"postgres", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A connection merges onto what it wrote last in one conditional write; a change made meanwhile by
// another connection is never written over, and a session ended meanwhile fails the write at once.
TEST_P(SixteenWriters, AMergeOntoItsOwnLastWriteKeepsOthersChangesAndEndsWithTheSession) {
    const bool server = GetParam().server;
    const std::string email = "known@example.com";
    const std::string uid = server ? PgParent(email) : CreateParent(email);
    auto backend = server ? PgBackend() : TestBackend();
    auto a = backend->Connect(Options());
    auto b = backend->Connect(Options());
    const std::string tokenA = a->SignIn(email, Secret(kPassword)).token;
    const std::string tokenB = b->SignIn(email, Secret(kPassword)).token;
    auto merge = [&](Service& s, const std::string& token, ValueMap fields, const std::string& writeId) {
        fields["ParentId"] = uid;
        s.Set(token, "Shared", "doc", fields, true, writeId);
    };
    auto stored = [&] {
        auto docs = b->Query(tokenB, "Shared", {{"ParentId", uid}});
        return docs.size() == 1 ? docs[0].fields : ValueMap{};
    };

    merge(*a, tokenA, {{"a", 1}}, "w1");
    merge(*a, tokenA, {{"a", 2}, {"m", ValueMap{{"x", 1}}}}, "w2");
    merge(*b, tokenB, {{"b", 1}, {"m", ValueMap{{"y", 1}}}}, "w3");
    merge(*a, tokenA, {{"a", 3}, {"m", ValueMap{{"z", 1}}}}, "w4");
    merge(*a, tokenA, {{"a", 4}}, "w4");  // sent again (its answer lost): not applied twice
    EXPECT_EQ(stored(), (ValueMap{{"ParentId", uid}, {"a", 3}, {"b", 1}, {"m", ValueMap{{"x", 1}, {"y", 1}, {"z", 1}}}}));

    if (server)
        PgPortal()->ResetPassword(email, Secret("a brand new password"));
    else
        OpenPortal()->ResetPassword(email, Secret("a brand new password"));
    EXPECT_EQ(CodeOf([&] { merge(*a, tokenA, {{"a", 5}}, "w5"); }), ErrorCode::Unauthenticated)
        << "a write of an ended session";
    auto reader = backend->Connect(Options());
    auto token = reader->SignIn(email, Secret("a brand new password")).token;
    auto docs = reader->Query(token, "Shared", {{"ParentId", uid}});
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(docs[0].fields.at("a"), Value(3));
}

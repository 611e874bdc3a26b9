// The embedded cloud store: merge writes of a 1 KB document and field-equals queries per second,
// next to plain SQLite upserts of a 1 KB text with the same durability (WAL, synchronous=FULL,
// one commit per write), measured in the same run. The merge benchmarks report "vs_plain_upsert",
// their rate over the plain one (goal: 0.8 or more).
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>

#include "platform/cloud/app.h"
#include "platform/cloud/cloud_service.h"
#include "platform/cloud/embedded_backend.h"
#include "platform/cloud/portal.h"
#include "platform/cloud/sqlite_store.h"
#include "platform/core/main_thread.h"
#include "platform/core/paths.h"

using namespace arbook;
using namespace arbook::cloud;

namespace {

const AppOptions kOptions{"bench-key", "1:bench:app", "arbook-bench"};
constexpr const char* kPassword = "bench password";
constexpr int kDocuments = 100;

std::filesystem::path Dir() {
    static const std::filesystem::path dir = [] {
        std::string t = (std::filesystem::temp_directory_path() / "arbook-bench-XXXXXX").string();
        return std::filesystem::path(mkdtemp(t.data()));
    }();
    return dir;
}

// A progress document of about 1 KB, as the app writes them.
ValueMap ProgressDocument(const std::string& uid, int child, std::int64_t n) {
    std::string experiments = R"({"Experiments":{)";
    for (int e = 0; e < 12; ++e) {
        if (e) experiments += ",";
        experiments += "\"Experiment" + std::to_string(e) + R"(":{"TotalExperiments":50,"ExperimentViewedList":["1","2","3"]})";
    }
    experiments += R"(},"TotalProgress":12,"CurrentTotalCount":)" + std::to_string(n) + "}";
    return {{"ParentId", uid},
            {"ChildId", "child" + std::to_string(child)},
            {"AppId", "Science"},
            {"Experiments", experiments},
            {"Saved", n}};
}

std::string Body1K() { return std::string(1024, 'x'); }

// The documents each write sends, built once (the plain upsert's body is built once too); only a
// counter changes between writes.
std::vector<ValueMap> Documents(const std::string& uid) {
    std::vector<ValueMap> docs;
    for (int d = 0; d < kDocuments; ++d) docs.push_back(ProgressDocument(uid, d, 0));
    return docs;
}

double g_plainRate = 0;

double RateOf(std::chrono::steady_clock::time_point start, std::int64_t n) {
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return s > 0 ? static_cast<double>(n) / s : 0;
}

void ReportAgainstPlain(benchmark::State& state, double rate) {
    if (g_plainRate > 0) state.counters["vs_plain_upsert"] = rate / g_plainRate;
}

// A signed-in service connection on its own store file, with one parent.
struct Fixture {
    std::unique_ptr<CloudService> service;
    std::string uid, token;
    explicit Fixture(const std::string& file) {
        auto path = Dir() / file;
        Portal portal(std::make_unique<SqliteStore>(path), kOptions, HashCost::TestOnly);
        uid = portal.CreateParent("bench-" + file + "@example.com", Secret(kPassword)).userId;
        service = std::make_unique<CloudService>(std::make_unique<SqliteStore>(path), kOptions,
                                                 ServiceConfig{HashCost::TestOnly, {}});
        token = service->SignIn("bench-" + file + "@example.com", Secret(kPassword)).token;
    }
};

// A plain SQLite table of 1 KB texts with the store's durability (WAL, synchronous=FULL, a commit per write).
struct PlainUpsert {
    sqlite3* db = nullptr;
    sqlite3_stmt* upsert = nullptr;
    std::string body = Body1K();
    explicit PlainUpsert(const std::string& file) {
        auto path = Dir() / file;
        sqlite3_open(path.c_str(), &db);
        sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
                         "CREATE TABLE IF NOT EXISTS docs(id TEXT PRIMARY KEY, body TEXT NOT NULL);",
                     nullptr, nullptr, nullptr);
        sqlite3_prepare_v2(db, "INSERT INTO docs(id, body) VALUES(?1, ?2) ON CONFLICT(id) DO UPDATE SET body = excluded.body",
                           -1, &upsert, nullptr);
    }
    ~PlainUpsert() {
        sqlite3_finalize(upsert);
        sqlite3_close(db);
    }
    bool Write(const std::string& id, std::int64_t i) {
        body[0] = static_cast<char>('a' + i % 26);
        sqlite3_bind_text(upsert, 1, id.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(upsert, 2, body.data(), static_cast<int>(body.size()), SQLITE_STATIC);
        const bool ok = sqlite3_step(upsert) == SQLITE_DONE;
        sqlite3_reset(upsert);
        return ok;
    }
};

void BM_PlainSqliteUpsert1KB(benchmark::State& state) {
    PlainUpsert plain("plain.sqlite");
    std::int64_t i = 0;
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        if (!plain.Write("doc" + std::to_string(i % kDocuments), i)) state.SkipWithError("upsert failed");
        ++i;
    }
    g_plainRate = RateOf(start, i);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlainSqliteUpsert1KB)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The store's own path: read, merge, write and commit in one transaction, with the access rule.
void BM_MergeWrite1KB(benchmark::State& state) {
    static Fixture f("merge.sqlite");
    auto docs = Documents(f.uid);
    std::int64_t i = 0;
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        auto& doc = docs[i % kDocuments];
        doc["Saved"] = i;
        f.service->Set(f.token, "AppExpProgress", "doc" + std::to_string(i % kDocuments), doc, true, "");
        ++i;
    }
    ReportAgainstPlain(state, RateOf(start, i));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MergeWrite1KB)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The plain upsert and the merge write one after the other in every iteration, each timed on its own, so
// that the state of the disk (or tmpfs: run with TMPDIR=/dev/shm) weighs on both alike. "merge_vs_plain" is
// the merge write's rate over the plain upsert's (goal: 0.8 or more).
void BM_MergeVsPlainInterleaved(benchmark::State& state) {
    static Fixture f("interleaved.sqlite");
    auto docs = Documents(f.uid);
    PlainUpsert upsert("interleaved-plain.sqlite");
    std::int64_t i = 0;
    std::chrono::steady_clock::duration plain{}, merge{};
    for (auto _ : state) {
        std::string id = "doc" + std::to_string(i % kDocuments);
        auto t0 = std::chrono::steady_clock::now();
        if (!upsert.Write(id, i)) state.SkipWithError("upsert failed");
        auto t1 = std::chrono::steady_clock::now();
        auto& doc = docs[i % kDocuments];
        doc["Saved"] = i;
        f.service->Set(f.token, "AppExpProgress", id, doc, true, "");
        auto t2 = std::chrono::steady_clock::now();
        plain += t1 - t0;
        merge += t2 - t1;
        ++i;
    }
    const double n = static_cast<double>(i > 0 ? i : 1);
    state.counters["plain_us"] = std::chrono::duration<double, std::micro>(plain).count() / n;
    state.counters["merge_us"] = std::chrono::duration<double, std::micro>(merge).count() / n;
    if (merge.count() > 0) state.counters["merge_vs_plain"] = std::chrono::duration<double>(plain).count() /
                                                              std::chrono::duration<double>(merge).count();
}
BENCHMARK(BM_MergeVsPlainInterleaved)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(2.0);

// The same through the public call: queued to the instance's worker, waited for, continuation drained.
void BM_MergeWrite1KBThroughTask(benchmark::State& state) {
    static std::shared_ptr<App> app = [] {
        Paths::SetData(Dir() / "data");
        Portal portal(std::make_unique<SqliteStore>(Dir() / "task.sqlite"), kOptions, HashCost::TestOnly);
        portal.CreateParent("task@example.com", Secret(kPassword));
        auto a = App::Create(kOptions, "Bench", MakeEmbeddedBackend({Dir() / "task.sqlite", HashCost::TestOnly, {}}));
        auto t = a->GetAuth().SignInWithEmailAndPasswordAsync("task@example.com", kPassword);
        t.Wait();
        return a;
    }();
    const std::string uid = app->GetAuth().CurrentUser()->UserId;
    auto collection = app->GetDatabase().Collection("AppExpProgress");
    auto docs = Documents(uid);
    std::int64_t i = 0;
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        auto& doc = docs[i % kDocuments];
        doc["Saved"] = i;
        auto t = collection.Document("doc" + std::to_string(i % kDocuments)).SetAsync(doc, SetOptions::MergeAll);
        t.Wait();
        if (!t.IsCompleted()) state.SkipWithError(t.Exception().c_str());
        MainThread::Drain();
        ++i;
    }
    ReportAgainstPlain(state, RateOf(start, i));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MergeWrite1KBThroughTask)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Three field-equals conditions among 1000 documents of 100 parents (10 each), one match.
void BM_FieldEqualsQuery(benchmark::State& state) {
    static Fixture f("query.sqlite");
    static bool filled = [] {
        auto& store = f.service->Store();
        InWriteTransaction(store, [&] {
            for (int p = 0; p < 100; ++p) {
                std::string owner = p == 0 ? f.uid : "parent" + std::to_string(p);
                for (int c = 0; c < 10; ++c)
                    store.PutDocument("AppExpProgress", owner + "-" + std::to_string(c), owner,
                                      ProgressDocument(owner, c, c));
            }
        });
        return true;
    }();
    (void)filled;
    std::int64_t i = 0;
    for (auto _ : state) {
        auto docs = f.service->Query(f.token, "AppExpProgress",
                                     {{"ParentId", f.uid}, {"ChildId", "child" + std::to_string(i % 10)}, {"AppId", "Science"}});
        if (docs.size() != 1) state.SkipWithError("wrong result");
        benchmark::DoNotOptimize(docs);
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FieldEqualsQuery)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    MainThread::MarkMain();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    App::DestroyAll();
    MainThread::Drain();
    std::error_code ec;
    std::filesystem::remove_all(Dir(), ec);
    return 0;
}

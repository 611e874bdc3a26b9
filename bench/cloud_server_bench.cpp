// The server store under load, on loopback TCP to a throwaway PostgreSQL server of its own (fsync and
// synchronous commits on): N simulated children, each an app instance with its own connection,
// complete steps through the real client (a merge write of a ~1 KB progress document, waited for),
// at 1, 8 and 32 clients. Raw jsonb upserts of the same document, one commit each, run in the same
// process at the same client counts first; each client benchmark reports "vs_raw_jsonb", its rate
// over the raw one (goal: 0.8 or more at 8 clients). At the end every child's document and write
// ids are checked: no step lost, none applied twice.
#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>

#include "platform/cloud/app.h"
#include "platform/cloud/ids.h"
#include "platform/cloud/portal.h"
#include "platform/cloud/postgres_backend.h"
#include "platform/core/main_thread.h"
#include "platform/core/paths.h"
#include "support/postgres_server.h"

using namespace arbook;
using namespace arbook::cloud;
using namespace arbook::cloud::testing;

namespace {

const AppOptions kOptions{"bench-key", "1:bench:app", "arbook-bench"};
constexpr const char* kPassword = "bench password";
constexpr int kMaxClients = 32;

ValueMap ProgressDocument(const std::string& uid, int child, std::int64_t step) {
    std::string experiments = R"({"Experiments":{)";
    for (int e = 0; e < 12; ++e) {
        if (e) experiments += ",";
        experiments += "\"Experiment" + std::to_string(e) + R"(":{"TotalExperiments":50,"ExperimentViewedList":["1","2","3"]})";
    }
    experiments += R"(},"TotalProgress":12})";
    return {{"ParentId", uid},
            {"ChildId", "child" + std::to_string(child)},
            {"AppId", "Science"},
            {"Experiments", experiments},
            {"Step", step}};
}

struct Fixture {
    PostgresTestServer* server = nullptr;
    std::string schema;
    std::vector<std::shared_ptr<App>> apps;
    std::vector<std::string> uids;
    std::vector<std::int64_t> steps;  // steps each child has completed
    std::vector<PGconn*> raw;
    std::string rawDocument;
};

Fixture* Setup() {
    static Fixture* fixture = [] {
        auto* f = new Fixture;
        f->server = PostgresTestServer::Shared(/*durable=*/true);
        if (!f->server) return f;
        f->schema = f->server->NewSchema();
        char data[] = "/tmp/arbook-server-bench-XXXXXX";
        Paths::SetData(mkdtemp(data));
        MainThread::MarkMain();
        Portal portal(std::make_unique<PostgresStore>(f->server->Owner(f->schema), PostgresAccess::Portal), kOptions,
                      HashCost::TestOnly);
        auto backend = MakePostgresBackend({f->server->App(f->schema), HashCost::TestOnly, {}});
        for (int c = 0; c < kMaxClients; ++c) {
            std::string email = "child" + std::to_string(c) + "@example.com";
            f->uids.push_back(portal.CreateParent(email, Secret(kPassword)).userId);
            auto app = App::Create(kOptions, "Child" + std::to_string(c), backend);
            auto t = app->GetAuth().SignInWithEmailAndPasswordAsync(email, kPassword);
            t.Wait();
            if (!t.IsCompleted()) std::fprintf(stderr, "sign-in failed: %s\n", t.Exception().c_str());
            f->apps.push_back(app);
            f->steps.push_back(0);
        }
        // The raw side: the same document as jsonb, one upsert and commit per write, as the app's role.
        f->server->AsSuperuser("CREATE TABLE " + f->schema + ".raw(id text PRIMARY KEY, body jsonb NOT NULL); GRANT ALL ON " +
                               f->schema + ".raw TO arbook_app");
        f->rawDocument = ToJson(ProgressDocument(f->uids[0], 0, 0));
        for (int c = 0; c < kMaxClients; ++c) {
            auto conn = f->server->App(f->schema);
            const char* keys[] = {"dbname", "password", nullptr};
            const char* values[] = {conn.conninfo.c_str(), conn.password.c_str(), nullptr};
            PGconn* pg = PQconnectdbParams(keys, values, 1);
            PQclear(PQprepare(pg, "upsert",
                              "INSERT INTO raw(id, body) VALUES($1, $2::jsonb) ON CONFLICT(id) DO UPDATE SET body = excluded.body",
                              2, nullptr));
            f->raw.push_back(pg);
        }
        return f;
    }();
    return fixture;
}

std::mutex ratesMutex;
std::map<int, double> rawRates;  // writes per second by client count

// Called by thread 0 around its loop: the aggregate rate of all threads.
struct Clock {
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    double Rate(const benchmark::State& state) const {
        std::chrono::duration<double> s = std::chrono::steady_clock::now() - start;
        return static_cast<double>(state.iterations()) * state.threads() / s.count();
    }
};

void BM_RawJsonbUpsert(benchmark::State& state) {
    Fixture* f = Setup();
    if (!f->server) return state.SkipWithError(PostgresTestServer::SkipReason().c_str());
    PGconn* pg = f->raw[static_cast<std::size_t>(state.thread_index())];
    std::string id = "child" + std::to_string(state.thread_index());
    Clock clock;
    for (auto _ : state) {
        const char* values[] = {id.c_str(), f->rawDocument.c_str()};
        PGresult* r = PQexecPrepared(pg, "upsert", 2, values, nullptr, nullptr, 0);
        if (PQresultStatus(r) != PGRES_COMMAND_OK) state.SkipWithError(PQerrorMessage(pg));
        PQclear(r);
    }
    if (state.thread_index() == 0) {
        std::lock_guard lock(ratesMutex);
        rawRates[state.threads()] = clock.Rate(state);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_ChildStepsThroughTheClient(benchmark::State& state) {
    Fixture* f = Setup();
    if (!f->server) return state.SkipWithError(PostgresTestServer::SkipReason().c_str());
    auto c = static_cast<std::size_t>(state.thread_index());
    auto progress = f->apps[c]->GetDatabase().Collection("AppExpProgress").Document("progress" + std::to_string(c));
    ValueMap doc = ProgressDocument(f->uids[c], static_cast<int>(c), 0);
    Clock clock;
    for (auto _ : state) {
        doc["Step"] = ++f->steps[c];
        auto t = progress.SetAsync(doc, SetOptions::MergeAll);
        t.Wait();
        if (!t.IsCompleted()) state.SkipWithError(t.Exception().c_str());
    }
    if (state.thread_index() == 0) {
        std::lock_guard lock(ratesMutex);
        if (rawRates.count(state.threads())) state.counters["vs_raw_jsonb"] = clock.Rate(state) / rawRates[state.threads()];
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_RawJsonbUpsert)->Threads(1)->Threads(8)->Threads(32)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_ChildStepsThroughTheClient)->Threads(1)->Threads(8)->Threads(32)->UseRealTime()->MinTime(2.0);

// Every child's document holds its last step, and the store applied exactly as many writes as were made.
int CheckNothingLostOrDoubled() {
    Fixture* f = Setup();
    if (!f->server) return 0;
    std::int64_t made = 0;
    int bad = 0;
    for (std::size_t c = 0; c < f->apps.size(); ++c) {
        made += f->steps[c];
        if (f->steps[c] == 0) continue;
        auto t = f->apps[c]->GetDatabase().Collection("AppExpProgress").WhereEqualTo("ParentId", f->uids[c]).GetSnapshotAsync();
        t.Wait();
        if (!t.IsCompleted() || t.Result().Count() != 1 ||
            t.Result().Documents()[0].ToDictionary().at("Step") != Value(f->steps[c]))
            ++bad;
    }
    auto applied = f->server->Column("SELECT count(*) FROM " + f->schema + ".applied_writes");
    auto distinct = f->server->Column("SELECT count(DISTINCT write_id) FROM " + f->schema + ".applied_writes");
    std::printf("steps made %lld, writes applied %s (distinct %s), children with a wrong last step: %d\n",
                static_cast<long long>(made), applied[0].c_str(), distinct[0].c_str(), bad);
    return (bad == 0 && applied[0] == std::to_string(made) && distinct[0] == applied[0]) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    int rc = CheckNothingLostOrDoubled();
    App::DestroyAll();
    return rc;
}

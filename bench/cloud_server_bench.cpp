// The server store under load, on loopback TCP to a throwaway PostgreSQL server of its own (fsync and
// synchronous commits on): N simulated children, each an app instance with its own connection,
// complete steps through the real client (a merge write of a ~1 KB progress document, waited for),
// at 1, 8 and 32 clients. Raw jsonb upserts of the same document (one statement and commit each, into
// a table with a GIN index like the store's) take turns with them in the same run; "vs_raw_jsonb" is
// the client's rate over the raw one (goal: 0.8 or more at 8 clients). At the end every child's
// document and the store's write ids are checked: no step lost, none applied twice. The cost of the
// hop through the app's worker alone is measured too.
#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

#include "platform/cloud/app.h"
#include "platform/cloud/ids.h"
#include "platform/cloud/portal.h"
#include "platform/cloud/postgres_backend.h"
#include "platform/core/main_thread.h"
#include "platform/core/paths.h"
#include "platform/core/worker.h"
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
    // The same steps through the service on the calling thread (no app worker): where the time goes.
    std::vector<std::unique_ptr<Service>> services;
    std::vector<std::string> tokens;
    std::atomic<std::int64_t> serviceWrites{0};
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
        Portal portal(std::make_unique<PostgresStore>(f->server->Owner(f->schema), PostgresAccess::Portal, "arbook_app"),
                      kOptions, HashCost::TestOnly);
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
            f->services.push_back(backend->Connect(kOptions));
            f->tokens.push_back(f->services.back()->SignIn(email, Secret(kPassword)).token);
        }
        // The raw side: the same document as jsonb, one upsert and commit per write, as the app's role,
        // into a table indexed for field-equals queries as the store's is (a GIN index on the body).
        f->server->AsSuperuser("CREATE TABLE " + f->schema + ".raw(id text PRIMARY KEY, body jsonb NOT NULL); CREATE INDEX ON " +
                               f->schema + ".raw USING gin(body jsonb_path_ops); GRANT ALL ON " + f->schema +
                               ".raw TO arbook_app");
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

// Clients run side by side until the deadline; returns the writes completed per second, together.
template <class Step>
double Phase(int clients, std::chrono::milliseconds length, Step step, std::string& error) {
    std::vector<std::thread> threads;
    std::vector<std::int64_t> done(static_cast<std::size_t>(clients), 0);
    std::mutex errorMutex;
    auto start = std::chrono::steady_clock::now();
    auto end = start + length;
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            while (std::chrono::steady_clock::now() < end) {
                std::string why = step(c);
                if (!why.empty()) {
                    std::lock_guard lock(errorMutex);
                    error = why;
                    return;
                }
                ++done[static_cast<std::size_t>(c)];
            }
        });
    }
    for (auto& t : threads) t.join();
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::int64_t total = 0;
    for (auto d : done) total += d;
    return static_cast<double>(total) / took.count();
}

// Raw upserts and the client's steps take turns in short phases, so that the load of the rest of the
// machine falls on both alike; the rates are the means over the phases.
void BM_ChildStepsVsRawJsonb(benchmark::State& state) {
    Fixture* f = Setup();
    if (!f->server) return state.SkipWithError(PostgresTestServer::SkipReason().c_str());
    const int clients = static_cast<int>(state.range(0));
    constexpr int kRounds = 6;
    constexpr std::chrono::milliseconds kPhase(400);
    std::vector<ValueMap> docs;
    std::vector<DocumentReference> refs;
    for (int c = 0; c < clients; ++c) {
        docs.push_back(ProgressDocument(f->uids[static_cast<std::size_t>(c)], c, 0));
        refs.push_back(f->apps[static_cast<std::size_t>(c)]->GetDatabase().Collection("AppExpProgress").Document(
            "progress" + std::to_string(c)));
    }
    // Each raw write sends the document with its own step, as the client does: a body that changes.
    std::vector<std::int64_t> rawSteps(static_cast<std::size_t>(clients), 0);
    auto raw = [&](int c) -> std::string {
        auto i = static_cast<std::size_t>(c);
        std::string id = "child" + std::to_string(c);
        ValueMap doc = docs[i];
        doc["Step"] = ++rawSteps[i];
        std::string body = ToJson(doc);
        const char* values[] = {id.c_str(), body.c_str()};
        PGresult* r = PQexecPrepared(f->raw[static_cast<std::size_t>(c)], "upsert", 2, values, nullptr, nullptr, 0);
        std::string why = PQresultStatus(r) == PGRES_COMMAND_OK ? "" : PQresultErrorMessage(r);
        PQclear(r);
        return why;
    };
    auto client = [&](int c) -> std::string {
        auto i = static_cast<std::size_t>(c);
        docs[i]["Step"] = ++f->steps[i];
        auto t = refs[i].SetAsync(docs[i], SetOptions::MergeAll);
        t.Wait();
        return t.IsCompleted() ? "" : t.Exception();
    };
    // A body that changes with each step here too, so that its update is no cheaper than the client's.
    std::vector<std::int64_t> serviceSteps(static_cast<std::size_t>(clients), 0);
    auto service = [&](int c) -> std::string {
        auto i = static_cast<std::size_t>(c);
        ValueMap doc = docs[i];
        doc["Step"] = ++serviceSteps[i];
        try {
            f->services[i]->Set(f->tokens[i], "AppExpProgress", "service" + std::to_string(c), doc, true, GenerateId());
            ++f->serviceWrites;
        } catch (const std::exception& e) {
            return e.what();
        }
        return "";
    };
    for (auto _ : state) {
        double rawRate = 0, clientRate = 0, serviceRate = 0;
        std::string error;
        for (int r = 0; r < kRounds && error.empty(); ++r) {
            if (r % 2 == 0) {
                rawRate += Phase(clients, kPhase, raw, error);
                clientRate += Phase(clients, kPhase, client, error);
                serviceRate += Phase(clients, kPhase, service, error);
            } else {
                serviceRate += Phase(clients, kPhase, service, error);
                clientRate += Phase(clients, kPhase, client, error);
                rawRate += Phase(clients, kPhase, raw, error);
            }
        }
        if (!error.empty()) return state.SkipWithError(error.c_str());
        state.counters["raw_jsonb_per_s"] = rawRate / kRounds;
        state.counters["client_steps_per_s"] = clientRate / kRounds;
        state.counters["service_steps_per_s"] = serviceRate / kRounds;
        state.counters["vs_raw_jsonb"] = clientRate / rawRate;
    }
}

BENCHMARK(BM_ChildStepsVsRawJsonb)->Arg(1)->Arg(8)->Arg(32)->Iterations(1)->Unit(benchmark::kMillisecond);

// A child's progress read back through the real client: a field-equals query on its own document,
// waited for (its round trips to the server are most of it).
void BM_ChildProgressQuery(benchmark::State& state) {
    Fixture* f = Setup();
    if (!f->server) return state.SkipWithError(PostgresTestServer::SkipReason().c_str());
    // The document the steps above wrote, if they ran (the query costs the same without it).
    auto db = f->apps[0]->GetDatabase();
    auto query = db.Collection("AppExpProgress").WhereEqualTo("ParentId", f->uids[0]).WhereEqualTo("ChildId", "child0");
    for (auto _ : state) {
        auto t = query.GetSnapshotAsync();
        t.Wait();
        if (!t.IsCompleted()) return state.SkipWithError(t.Exception().c_str());
        benchmark::DoNotOptimize(t.Result().Count());
    }
}

BENCHMARK(BM_ChildProgressQuery)->Unit(benchmark::kMicrosecond);

// What a call through an app instance's worker costs beyond its work: a job of no work posted to a
// worker, and its task waited for (two thread wake-ups), beside each step above.
void BM_WorkerHop(benchmark::State& state) {
    Worker worker("bench hop");
    for (auto _ : state) {
        TaskSource<void> source;
        Task<void> task = source.GetTask();
        worker.Post([source]() mutable { source.SetResult(); });
        task.Wait();
    }
}

BENCHMARK(BM_WorkerHop)->Unit(benchmark::kMicrosecond);

// Every child's document holds its last step, and the store applied exactly as many writes as were made.
int CheckNothingLostOrDoubled() {
    Fixture* f = Setup();
    if (!f->server) return 0;
    std::int64_t made = 0;
    int bad = 0;
    for (std::size_t c = 0; c < f->apps.size(); ++c) {
        made += f->steps[c];
        if (f->steps[c] == 0) continue;
        auto t = f->apps[c]->GetDatabase()
                     .Collection("AppExpProgress")
                     .WhereEqualTo("ParentId", f->uids[c])
                     .WhereEqualTo("ChildId", "child" + std::to_string(c))
                     .GetSnapshotAsync();
        t.Wait();
        bool ok = t.IsCompleted();
        if (ok) {
            ok = false;
            for (const auto& d : t.Result().Documents())
                if (d.Id() == "progress" + std::to_string(c)) ok = d.ToDictionary().at("Step") == Value(f->steps[c]);
        }
        bad += ok ? 0 : 1;
    }
    auto applied = f->server->Column("SELECT count(*) FROM " + f->schema + ".applied_writes");
    auto distinct = f->server->Column("SELECT count(DISTINCT write_id) FROM " + f->schema + ".applied_writes");
    made += f->serviceWrites;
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
    if (Setup()->server) {
        std::error_code ec;
        std::filesystem::remove_all(Paths::Data(), ec);  // the session files of the children
    }
    return rc;
}
